/*
 * Rewrites a SELECT so that prefixes such as left(p.codigo,5), taken from a derived table, are
 * computed inside that table and read outside as a plain column. keyDerivedTableJoins finds the
 * derived tables, has one rewritten, and starts again on the new text until nothing changes. The
 * work is done on text with patterns, not by a parser, and a table that does not fit the patterns
 * is left as it was.
 */
#include "derivedjoinkeys.h"

#include <QRegularExpression>
#include <QSet>

namespace fv::appserver {

namespace {

constexpr auto CaseInsensitive = QRegularExpression::CaseInsensitiveOption;

struct DerivedTable {
    qsizetype open = -1;  // its "("
    qsizetype close = -1; // its ")"
    QString alias;
};

// The ")" that closes the "(" at `open`, skipping quoted text; -1 when unbalanced.
qsizetype closingParenthesis(const QString &text, qsizetype open)
{
    int depth = 0;
    QChar quote;
    for (qsizetype i = open; i < text.size(); ++i) {
        const QChar c = text.at(i);
        // A doubled quote, as in 'a''b', closes the text and opens it again at once, so the scan
        // needs no special case for it.
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
        } else if (c == u'\'' || c == u'"' || c == u'`') {
            quote = c;
        } else if (c == u'(') {
            ++depth;
        } else if (c == u')' && --depth == 0) {
            return i;
        }
    }
    return -1;
}

QList<DerivedTable> derivedTables(const QString &statement)
{
    static const QRegularExpression subquery(QStringLiteral(R"(\(\s*select\s)"), CaseInsensitive);
    static const QRegularExpression aliasAfter(QStringLiteral(R"(^\s*(?:as\s+)?([A-Za-z_]\w*))"), CaseInsensitive);
    QList<DerivedTable> tables;
    // The search goes on just after each opening "(select", so derived tables nested in another
    // one are found too.
    for (auto it = subquery.globalMatch(statement); it.hasNext();) {
        const qsizetype open = it.next().capturedStart();
        const qsizetype close = closingParenthesis(statement, open);
        if (close < 0)
            continue;
        const auto alias = aliasAfter.match(QStringView(statement).mid(close + 1));
        const QString name = alias.captured(1);
        // An ON or WHERE right after the parenthesis means that the subquery has no alias.
        if (alias.hasMatch() && name.compare(u"on", Qt::CaseInsensitive) != 0 && name.compare(u"where", Qt::CaseInsensitive) != 0)
            tables.append({open, close, name});
    }
    return tables;
}

// Where the derived select's own FROM starts (outside nested parentheses), or -1.
qsizetype topLevelFrom(const QString &select)
{
    static const QRegularExpression from(QStringLiteral(R"(\sfrom\s)"), CaseInsensitive);
    for (auto it = from.globalMatch(select); it.hasNext();) {
        const qsizetype at = it.next().capturedStart();
        // In "(select a, (select max(x) from t) from c" the first FROM has three "(" and one ")"
        // before it and is passed over; the second has three and two, and is taken.
        if (select.left(at).count(u'(') == select.left(at).count(u')') + 1) // inside the derived table's own "("
            return at;
    }
    return -1;
}

// The column must stand alone as a list item: "codigo, nome" has nome, but "p.nome" or "x AS nome"
// does not count, as the bare name may not be usable inside the select.
bool selectsColumn(const QString &selectList, const QString &column)
{
    const QRegularExpression bare(QStringLiteral(R"((?:^|,)\s*%1\s*(?:,|$))").arg(QRegularExpression::escape(column)),
                                  CaseInsensitive);
    return bare.match(selectList).hasMatch();
}

// Moves the keys of one derived table; returns the statement unchanged when
// nothing about it qualifies.
QString keyOneTable(const QString &statement, const DerivedTable &table)
{
    const QString alias = QRegularExpression::escape(table.alias);
    // With alias.* the added columns would show up in the statement's result.
    if (QRegularExpression(QStringLiteral(R"(\b%1\s*\.\s*\*)").arg(alias), CaseInsensitive).match(statement).hasMatch())
        return statement;
    const QString select = statement.mid(table.open, table.close - table.open);
    const qsizetype from = topLevelFrom(select);
    static const QRegularExpression selectKeyword(QStringLiteral(R"(^\(\s*select\s)"), CaseInsensitive);
    const auto keyword = selectKeyword.match(select);
    if (from < 0 || !keyword.hasMatch())
        return statement;
    const QString selectList = select.mid(keyword.capturedLength(), from - keyword.capturedLength());

    const QRegularExpression key(QStringLiteral(R"(\bleft\s*\(\s*%1\s*\.\s*(\w+)\s*,\s*(\d+)\s*\))").arg(alias), CaseInsensitive);
    // A placeholder stands for the derived select, so only keys outside it are matched and
    // replaced. Its closing parenthesis stays in the outer text.
    QString outer = statement.left(table.open) + QStringLiteral("\x01") + statement.mid(table.close);
    QStringList addedColumns;
    QSet<QString> added;
    QString rewritten;
    qsizetype done = 0;
    for (auto it = key.globalMatch(outer); it.hasNext();) {
        const auto match = it.next();
        const QString column = match.captured(1);
        if (!selectsColumn(selectList, column))
            continue;
        // The name holds column and length, so a repeated key shares one column, while lengths 5
        // and 7 of codigo give fv_key_codigo_5 and fv_key_codigo_7.
        const QString name = QStringLiteral("fv_key_%1_%2").arg(column.toLower(), match.captured(2));
        if (!added.contains(name)) {
            added.insert(name);
            addedColumns << QStringLiteral(", left(%1,%2) AS %3").arg(column, match.captured(2), name);
        }
        rewritten += outer.mid(done, match.capturedStart() - done) + table.alias + u'.' + name;
        done = match.capturedEnd();
    }
    if (addedColumns.isEmpty())
        return statement;
    rewritten += outer.mid(done);
    // The new columns go right before the select's own FROM: "(select codigo from produto" becomes
    // "(select codigo, left(codigo,5) AS fv_key_codigo_5 from produto".
    const QString keyedSelect = select.left(from) + addedColumns.join(QString()) + select.mid(from);
    return rewritten.replace(QStringLiteral("\x01"), keyedSelect);
}

} // namespace

QString keyDerivedTableJoins(const QString &statement)
{
    QString result = statement;
    QSet<QString> seen;
    // Each rewrite shifts positions, so the derived tables are found again after it.
    for (bool changed = true; changed;) {
        changed = false;
        for (const DerivedTable &table : derivedTables(result)) {
            if (seen.contains(table.alias.toLower()))
                continue;
            // Marked before the attempt, so each alias is tried once and the loop must end.
            seen.insert(table.alias.toLower());
            const QString keyed = keyOneTable(result, table);
            if (keyed != result) {
                result = keyed;
                changed = true;
                break;
            }
        }
    }
    return result;
}

} // namespace fv::appserver
