#pragma once

#include "ctl/dbcommands.h"

namespace fv::ctl {

// fvctl db query SQL: the rows of one read-only statement, as JSON.
int queryDatabase(const CommandContext &context, const QStringList &args);

} // namespace fv::ctl
