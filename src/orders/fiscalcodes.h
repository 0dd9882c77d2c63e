#pragma once

#include "orders/materialline.h"

#include <QString>
#include <QStringList>

#include <optional>

namespace fv::store {
class Database;
}

namespace fv::orders {

// The fiscal codes of a material line the user may correct in the items grid.
enum class FiscalCode { Local, Cfop, Origem, CodigoTributario, CstIpi, CstPis, CstCofins };

QString fiscalCodeValue(const MaterialLine &line, FiscalCode code);
// The code alone into the line; the rules that follow a change are the caller's.
void setFiscalCodeValue(MaterialLine &line, FiscalCode code, const QString &value);
QString fiscalCodeCaption(FiscalCode code); // the grid column's caption

// Whether `value` is one of the codes the column's look-up offers for an
// order of direction `tipo` ("S"/"E"). A look-up whose table has not come
// from the server yet, or came empty, offers nothing to choose from and so
// refuses nothing.
bool offeredByLookup(store::Database &db, FiscalCode code, const QString &value, const QString &tipo);

// What the column's look-up offers, as "code - description", in code order.
QStringList lookupChoices(store::Database &db, FiscalCode code, const QString &tipo);
// The code of a choice as picked ("5102 - Venda" → "5102"), or the text as typed.
QString codeOfChoice(const QString &text);

} // namespace fv::orders
