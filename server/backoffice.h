#pragma once

#include "common/result.h"

#include <QStringList>

namespace fv::appserver {

class ServerDatabase;

// What the company's staff do on the server between synchronisations, so that
// incremental updates have something to bring: advance an order's situation,
// change a price or a balance, register a customer, bump a table's version,
// add a column to a table of the dictionary.
// Every changed row of company data gets a new DHUA. Returns what was done,
// for the operator.
Result<QString> runBackOffice(ServerDatabase &database, const QStringList &command);

QString backOfficeUsage();

} // namespace fv::appserver
