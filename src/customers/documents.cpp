/*
 * Verifies the check digits of Brazilian CPF and CNPJ numbers. documentRefusal() sorts a
 * punctuated document by its length, documentDigits() reduces it to the digits, and validaCpf() or
 * validaCnpj() compares the last two with those that checkDigit() computes from the digits before
 * them.
 */
#include "customers/documents.h"

#include <optional>

namespace fv::customers {

namespace {

// 11 - (weighted sum mod 11), 0 when that is 10 or 11.
int checkDigit(const QString &digits, int count, const int *weights)
{
    // A sum of 162 leaves 8 and gives 11 - 8 = 3; a sum of 154 leaves 0, gives 11 and so becomes
    // 0.
    int sum = 0;
    for (int i = 0; i < count; ++i)
        sum += (digits.at(i).unicode() - u'0') * weights[i];
    const int digit = 11 - sum % 11;
    return digit >= 10 ? 0 : digit;
}

bool allDigits(const QString &text, int length)
{
    if (text.size() != length)
        return false;
    for (const QChar c : text)
        if (c < u'0' || c > u'9')
            return false;
    return true;
}

bool checksOut(const QString &digits, int length, const int *first, const int *second)
{
    // This must pass first: checkDigit() indexes by position and turns characters into numbers
    // without checking them.
    if (!allDigits(digits, length))
        return false;
    const int k1 = checkDigit(digits, length - 2, first);
    // The second digit is computed over one more position, the first check digit as it stands in
    // the text.
    const int k2 = checkDigit(digits, length - 1, second);
    return digits.at(length - 2).unicode() - u'0' == k1 && digits.at(length - 1).unicode() - u'0' == k2;
}

} // namespace

bool validaCpf(const QString &digits)
{
    static const int first[] = {10, 9, 8, 7, 6, 5, 4, 3, 2};
    static const int second[] = {11, 10, 9, 8, 7, 6, 5, 4, 3, 2};
    return checksOut(digits, 11, first, second);
}

bool validaCnpj(const QString &digits)
{
    static const int first[] = {5, 4, 3, 2, 9, 8, 7, 6, 5, 4, 3, 2};
    static const int second[] = {6, 5, 4, 3, 2, 9, 8, 7, 6, 5, 4, 3, 2};
    return checksOut(digits, 14, first, second);
}

DocumentKind documentKind(const QString &document)
{
    // 18 and 14 are the full lengths with punctuation; the characters themselves are not looked at
    // here.
    if (document.size() == 18)
        return DocumentKind::Cnpj;
    if (document.size() == 14)
        return DocumentKind::Cpf;
    return DocumentKind::Other;
}

QString documentDigits(const QString &document)
{
    // The positions the masks give the digits, 0-based.
    QString digits;
    // Both ends of a range count, hence the + 1: the CPF ranges turn 123.456.789-01 into
    // 12345678901. Characters are taken by position, so a letter in a digit's place is kept and
    // then fails in allDigits().
    auto take = [&](std::initializer_list<std::pair<int, int>> ranges) {
        for (const auto &[from, to] : ranges)
            digits += document.mid(from, to - from + 1);
    };
    switch (documentKind(document)) {
    case DocumentKind::Cnpj:
        take({{0, 1}, {3, 5}, {7, 9}, {11, 14}, {16, 17}});
        break;
    case DocumentKind::Cpf:
        take({{0, 2}, {4, 6}, {8, 10}, {12, 13}});
        break;
    case DocumentKind::Other:
        for (const QChar c : document)
            if (c.isDigit())
                digits += c;
        break;
    }
    return digits;
}

std::optional<QString> documentRefusal(const QString &document)
{
    switch (documentKind(document)) {
    case DocumentKind::Cnpj:
        if (!validaCnpj(documentDigits(document)))
            return QStringLiteral("CNPJ incorreto, %1 verifique!").arg(document);
        break;
    case DocumentKind::Cpf:
        if (!validaCpf(documentDigits(document)))
            return QStringLiteral("CPF incorreto, %1 verifique!").arg(document);
        break;
    // A document of another length is never refused.
    case DocumentKind::Other:
        break;
    }
    return std::nullopt;
}

} // namespace fv::customers
