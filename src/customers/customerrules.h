#pragma once

#include "store/database.h"

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <optional>

namespace fv::customers {

// The code of a new customer numbered automatically: the CPF root and "1" for
// a person, the CNPJ root and the branch's last two digits for a company;
// empty when neither applies (the code stays as it is).
QString codeFromDocument(const QString &tipoPessoa, const QString &document);

// An "O" customer's code: after the highest such code, or, when that one is
// taken, in the first gap of all the codes in order (after the last when none).
QString nextOtherCode(store::Database &db);
// The gap rule on codes already sorted.
QString codeAfterFirstGap(const QStringList &sortedCodes);

// "CNPJ/CPF já utilizado no Registro ..." when another customer holds the
// document; the customer being edited (its stored code) does not count.
std::optional<QString> duplicateDocument(store::Database &db, const QString &document, const QString &ownCodigo = {});

// tipologr + " " + logradouro + ", " + logrnumero.
QString montaEndereco(const QString &tipologr, const QString &logradouro, const QString &logrnumero);

// The values of a new customer record, by column.
QList<std::pair<QString, QVariant>> newCustomerValues(const QString &companyUf, const QDateTime &now);

} // namespace fv::customers
