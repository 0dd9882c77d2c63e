#pragma once

#include "ctl/dbcommands.h"

namespace fv::ctl {

int firstAccess(const CommandContext &context, const QStringList &args);    // fvctl first-access
int syncRun(const CommandContext &context, const QStringList &args);        // fvctl sync [MODO]
int syncStructure(const CommandContext &context, const QStringList &args);  // fvctl sync structure
int cacheCheck(const CommandContext &context, const QStringList &args);    // fvctl cache check
int cacheList(const CommandContext &context, const QStringList &args);      // fvctl cache list
int cacheSet(const CommandContext &context, const QStringList &args);       // fvctl cache set KEY ID

} // namespace fv::ctl
