#pragma once

#include "ctl/dbcommands.h"

namespace fv::ctl {

// fvctl orders cart XREF [--add PRODUTO[:QTDE]]... [--qtde PRODUTO:QTDE]...
// [--remove PRODUTO]... [--table TABELA] [--installments] [--json]: the
// stored order's materials changed through the catalogue's cart, sent back
// and saved (with `--installments`, after "Criar Parcelas" as the user would).
int ordersCart(const CommandContext &context, const QStringList &args);

} // namespace fv::ctl
