#pragma once

#include "ctl/dbcommands.h"

namespace fv::ctl {

// fvctl orders occurrence XREF [--type N] [--subject TEXTO] [--contact NOME]
// [--phone TEL] [--email EMAIL] [--obs TEXTO]: an occurrence recorded on a
// stored order as the "Ocorrências" panel records it ("Nova", the fields
// typed), then stored with the order's own "&Gravar".
int ordersOccurrence(const CommandContext &context, const QStringList &args);

} // namespace fv::ctl
