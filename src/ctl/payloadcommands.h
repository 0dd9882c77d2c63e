#pragma once

#include "ctl/dbcommands.h"

namespace fv::ctl {

int dumpPayload(const CommandContext &context, const QStringList &args);   // fvctl payload dump FILE
int recodePayload(const CommandContext &context, const QStringList &args); // fvctl payload recode IN OUT
int encodePayload(const CommandContext &context, const QStringList &args); // fvctl payload encode JSON OUT

} // namespace fv::ctl
