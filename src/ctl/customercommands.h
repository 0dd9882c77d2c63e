#pragma once

#include "ctl/dbcommands.h"

namespace fv::ctl {

// fvctl customers search TEXT [--json]: the customer list's search by free text.
int customersSearch(const CommandContext &context, const QStringList &args);

} // namespace fv::ctl
