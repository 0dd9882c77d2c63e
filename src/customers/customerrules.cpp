/*
 * Derives customer codes, finds documents already in use and supplies the starting values of a
 * record. Codes are either cut from the CPF or CNPJ or counted up from those in table cp, where
 * nextOtherCode falls back on the gap rule. The functions keep no state and only read from the
 * database.
 */
#include "customers/customerrules.h"

#include "customers/documents.h"

namespace fv::customers {

namespace {

constexpr int kCodeWidth = 10;

QString padded(qlonglong number)
{
    // Pads to the width but never cuts: a number of more than ten digits keeps them all.
    return QString::number(number).rightJustified(kCodeWidth, u'0');
}

} // namespace

QString codeFromDocument(const QString &tipoPessoa, const QString &document)
{
    QString digits = document;
    digits.remove(u'.').remove(u'-').remove(u'/');
    if (digits.trimmed().isEmpty())
        return {};
    if (tipoPessoa == u"F")
        return digits.left(9) + u'1';
    // 12.345.678/0001-95 becomes 12345678000195 without its punctuation; the first eight digits
    // and the two at offset 10 give 1234567801.
    if (tipoPessoa == u"J")
        return digits.left(8) + digits.mid(10, 2);
    return {};
}

QString codeAfterFirstGap(const QStringList &sortedCodes)
{
    // Codes 1, 2, 5 give 0000000003. Equal neighbours open no gap, and numbers below the first
    // code are not considered.
    for (qsizetype i = 0; i + 1 < sortedCodes.size(); ++i)
        if (sortedCodes.at(i + 1).toLongLong() > sortedCodes.at(i).toLongLong() + 1)
            return padded(sortedCodes.at(i).toLongLong() + 1);
    return padded(sortedCodes.isEmpty() ? 1 : sortedCodes.last().toLongLong() + 1);
}

QString nextOtherCode(store::Database &db)
{
    const QString candidate = padded(db.scalar(u"Select max(Codigo) from cp where TipoPessoa = 'O'").toLongLong() + 1);
    // Checks against customers of every person type, since the maximum above looked only at type
    // "O".
    if (db.query(u"SELECT codigo FROM cp where Codigo = ?", {candidate}).size() == 0)
        return candidate;
    QStringList codes;
    // In numeric order: codes of other widths ("000078" beside "0000000006")
    // sorted as text would put a taken number after the last.
    const store::RowSet all = db.query(u"SELECT codigo FROM cp order by CAST(Codigo AS INTEGER), Codigo");
    for (int r = 0; r < all.size(); ++r)
        codes.append(all.value(r, 0).toString());
    return codeAfterFirstGap(codes);
}

std::optional<QString> duplicateDocument(store::Database &db, const QString &document, const QString &ownCodigo)
{
    const DocumentKind kind = documentKind(document);
    if (kind == DocumentKind::Other)
        return std::nullopt;
    // IS NOT also compares with NULL: without an own code the condition holds for every row that
    // has a code, where <> would match none.
    const store::RowSet found = db.query(u"select codigo, nome, cnpj from cp where cnpj = ? and codigo IS NOT ?",
                                         {document, ownCodigo.isEmpty() ? QVariant() : QVariant(ownCodigo)});
    if (found.size() == 0)
        return std::nullopt;
    return QStringLiteral("%1 já utilizado no Registro : \r\nCódigo : %2 \r\nRazão Social : %3 \r\nCNPJ : %4 ")
        .arg(kind == DocumentKind::Cnpj ? QStringLiteral("CNPJ") : QStringLiteral("CPF"), found.value(0, 0).toString(),
             found.value(0, 1).toString(), found.value(0, 2).toString());
}

QString montaEndereco(const QString &tipologr, const QString &logradouro, const QString &logrnumero)
{
    // The separators stay even when a part is empty.
    return tipologr + u' ' + logradouro + QStringLiteral(", ") + logrnumero;
}

QList<std::pair<QString, QVariant>> newCustomerValues(const QString &companyUf, const QDateTime &now)
{
    const QString nao = QStringLiteral("Não");
    return {{"IsencaoPisCofins", nao}, {"SuspensaoIPI", nao},
            {"ReterISS", nao},         {"CPSimplesNacional", nao},
            {"CondicaoEspecial", nao}, {"cliente", "True"},
            {"ativo", "True"},         {"TipoPessoa", "J"},
            {"Categoria", "C"},        {"tp_cliente", "R"},
            {"limitecredito", 0.0},    {"debitopendente", 0.0},
            {"saldoatual", 0.0},       {"desconto", 0.0},
            {"uf", companyUf},         {"datacadastro", now.date().toString(u"yyyy-MM-dd")}};
}

} // namespace fv::customers
