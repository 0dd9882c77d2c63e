#pragma once

#include "ctl/dbcommands.h"

namespace fv::ctl {

// The customer registration form without a screen: the same presenter, its
// boxes printed. `show` prints a customer with its contacts and dependants;
// `new` and `edit` type the values given in order and save (exit 0 only when
// saved); `delete` removes a customer as "Excluir" does; `sheet` writes the
// customer sheet as a PDF.
int customersShow(const CommandContext &context, const QStringList &args);
int customersNew(const CommandContext &context, const QStringList &args);
int customersEdit(const CommandContext &context, const QStringList &args);
int customersDelete(const CommandContext &context, const QStringList &args);
int customersSheet(const CommandContext &context, const QStringList &args);

} // namespace fv::ctl
