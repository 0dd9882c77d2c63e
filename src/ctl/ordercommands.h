#pragma once

#include "ctl/dbcommands.h"

namespace fv::ctl {

// fvctl orders new --customer CODE --item PRODUCT:QTY[:DISCOUNT%] ...: an order entered as the screen would.
int ordersNew(const CommandContext &context, const QStringList &args);
// fvctl orders show XREF --json: the order's rows in the forms the transmission sends.
int ordersShow(const CommandContext &context, const QStringList &args);
// fvctl orders list [--json]: the local orders.
int ordersList(const CommandContext &context, const QStringList &args);
// fvctl orders transmit XREF...|--all [--json]: the orders sent to the server as the transmission dialog sends them.
int ordersTransmit(const CommandContext &context, const QStringList &args);

} // namespace fv::ctl
