#pragma once

#include <QString>

#include <optional>

namespace fv::customers {

// Receita Federal check digits of a CPF (11 digits) and a CNPJ (14 digits);
// any other character or length fails.
bool validaCpf(const QString &digits);
bool validaCnpj(const QString &digits);

// The digits of a document as stored with its punctuation
// ("000.000.000-00", "00.000.000/0000-00"), in order.
QString documentDigits(const QString &document);

// What a stored document is, by its length.
enum class DocumentKind { Cnpj, Cpf, Other };
DocumentKind documentKind(const QString &document);

// The refusal text of a document whose check digits fail, if any.
std::optional<QString> documentRefusal(const QString &document);

} // namespace fv::customers
