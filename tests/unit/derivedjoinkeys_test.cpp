/*
 * Checks the rewriting of a derived table joined on a computed key, first as text and then by its
 * answers. One statement is rewritten and inspected for the moved key, a list of others must come
 * back character for character, and finally the original and the rewritten form run on the same
 * small table and must give equal rows. The last step is what shows that the rewriting changes the
 * form of a statement and not its meaning.
 */
#include "derivedjoinkeys.h"
#include "serverdatabase.h"
#include "support/testhome.h"

#include <gtest/gtest.h>

using fv::appserver::keyDerivedTableJoins;

namespace {

// The join condition computes left(a.codigo,5) from the inner table's own codigo column, which is
// the pattern the rewriting looks for. Both sides group by the five-character prefix.
const QString kBalances = QStringLiteral(
    "select left(s.codigo,5)AS Codigo, a.Saldo_atual, a.DHUA from saldos s left join ( Select sum(Saldo_atual) AS "
    "Saldo_atual, DHUA, filial, codigo from saldos where filial = '00' GROUP BY left(codigo,5) ) as A on s.Filial = "
    "a.Filial and left(s.codigo,5) = left(a.codigo,5) where s.filial = '00' GROUP BY left(s.codigo, 5) ORDER by "
    "left(s.codigo, 5)");

// Flattens each row to one string, so that whole answers compare with a single equality. Row order
// counts too, and a null reads the same as an empty text.
QStringList rowsOf(fv::store::Database &db, const QString &statement)
{
    QStringList rows;
    const fv::store::RowSet set = db.query(statement);
    for (int r = 0; r < set.size(); ++r) {
        QStringList values;
        for (int c = 0; c < set.columns().size(); ++c)
            values << set.value(r, c).toString();
        rows << values.join(u'|');
    }
    return rows;
}

} // namespace

TEST(DerivedJoinKeys, ADerivedTableJoinedOnAComputedKeyGetsTheKeyAsAColumn)
{
    const QString keyed = keyDerivedTableJoins(kBalances);
    // The key is computed inside the derived table under a new name, and the outer condition then
    // compares with that plain column instead of calling left() on a.codigo.
    EXPECT_TRUE(keyed.contains(u"codigo, left(codigo,5) AS fv_key_codigo_5 from saldos")) << keyed.toStdString();
    EXPECT_TRUE(keyed.contains(u"left(s.codigo,5) = A.fv_key_codigo_5 where")) << keyed.toStdString();
    EXPECT_FALSE(keyed.contains(u"left(a.codigo")) << keyed.toStdString();
}

TEST(DerivedJoinKeys, StatementsWithNothingToMoveStayAsTheyAre)
{
    // Each text lacks one condition for the rewriting, so equality with the input is the whole
    // check.
    const QString cases[] = {
        // no derived table
        QStringLiteral("select left(s.codigo,5) from saldos s where left(s.codigo,5) = '10001'"),
        // the derived table's rows reach the answer whole
        QStringLiteral("select a.* from saldos s join (select codigo from saldos) a on left(s.codigo,5) = left(a.codigo,5)"),
        // the key's column is not one the derived table selects
        QStringLiteral("select s.codigo from saldos s join (select sum(x) as x, filial from saldos group by filial) a "
                       "on left(s.codigo,5) = left(a.codigo,5)"),
        // an unbalanced text is not touched
        QStringLiteral("select * from (select codigo from saldos a on left(a.codigo,5) = '1'"),
        // a parenthesis inside quotes does not end the derived table
        QStringLiteral("select s.codigo from saldos s join (select codigo from saldos where x = ')') as b on s.codigo = b.codigo"),
    };
    for (const QString &statement : cases)
        EXPECT_EQ(keyDerivedTableJoins(statement), statement) << statement.toStdString();
}

TEST(DerivedJoinKeys, TheKeyedStatementAnswersTheSameRows)
{
    fv::test::TestHome home;
    auto db = home.createDatabase();
    // The statements call left(), which SQLite does not provide itself, so the functions must be
    // registered before either form runs.
    fv::appserver::registerMySqlFunctions(*db);
    db->executeScript(u"CREATE TABLE saldos (filial TEXT, codigo TEXT, Saldo_atual REAL, DHUA TEXT);"
                      u"INSERT INTO saldos VALUES ('00', '10001-01', 2, '2026-12-01'), ('00', '10001-02', 3, '2026-12-02'),"
                      u" ('00', '10002-01', 5, '2026-12-03'), ('01', '10002-01', 7, '2026-12-04'),"
                      u" ('00', '10003', NULL, NULL), ('00', 'çãoAB-1', 1, '2026-12-05'), ('00', 'çãoAB-2', 4, '2026-12-06');");
    const QString keyed = keyDerivedTableJoins(kBalances);
    // Without this the test could compare the original statement with itself and pass.
    ASSERT_NE(keyed, kBalances);
    const QStringList expected = rowsOf(*db, kBalances);
    // Filial '00' has the prefixes 10001, 10002, 10003 and çãoAB, hence four rows; the '01' row is
    // filtered out. The null balance and the accented codes check that the key treats both the
    // same way in either form.
    EXPECT_EQ(expected.size(), 4);
    EXPECT_EQ(rowsOf(*db, keyed), expected);
}
