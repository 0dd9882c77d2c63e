#pragma once

#include "ctl/dbcommands.h"

namespace fv::ctl {

// fvctl orders pdf XREF [--model 07|08|09|10] [--out FILE]: the order's PDF
// as the print dialog exports it; prints the file's name.
int ordersPdf(const CommandContext &context, const QStringList &args);

} // namespace fv::ctl
