#pragma once

#include "ctl/dbcommands.h"

namespace fv::ctl {

// fvctl db query [--timeout SECONDS] SQL: the rows of one read-only statement,
// as JSON, written as they come; a statement still running after the time
// limit (5 s unless given) is interrupted.
int queryDatabase(const CommandContext &context, const QStringList &args);

} // namespace fv::ctl
