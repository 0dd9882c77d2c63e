/*
 * Checks the grouped view of a query result, from the model up to the user's choice of column.
 * QueryModel runs the SQL, GroupedResult turns that result into a two-level tree of groups and
 * rows, and ResultGrouping keeps the chosen column across new results. Groups know their counts
 * from the start, but their rows must be fetched before they can be indexed. Expected rows come
 * from direct SQL on the same table, so the tree is compared with an independent reading.
 */
#include "presentation/groupedresult.h"
#include "presentation/querymodel.h"
#include "presentation/resultgrouping.h"
#include "store/database.h"
#include "support/testhome.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

using namespace fv;
using presentation::GroupedResult;
using presentation::QueryModel;
using presentation::ResultGrouping;

namespace {

// Not a multiple of four, so the groups differ in size: 1234 = 4 * 308 + 2 gives 308 rows each to
// CE and D'X and 309 each to PI and the nulls.
constexpr int kRows = 1234;

// Four states in turn, one of them empty and one with a quote.
class GroupedResultTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        db = home.createDatabase();
        db->executeScript(u"CREATE TABLE t (id INTEGER, nome TEXT, uf TEXT, valor DOUBLE);");
        // nome falls as id rises, so ordering by nome reverses the ids: id 1 gets NOME 01233 and
        // id 1234 gets NOME 00000. Rows that came back in insertion order would therefore be
        // noticed.
        db->execute(u"WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < ?) "
                    u"INSERT INTO t SELECT i, printf('NOME %05d', ?2 - i), "
                    u"CASE i % 4 WHEN 0 THEN 'CE' WHEN 1 THEN 'PI' WHEN 2 THEN NULL ELSE 'D''X' END, i * 1.5 FROM n",
                    {kRows, kRows});
        source.setCaption("uf", "UF");
    }
    // The rows of a group, every one read.
    QList<int> idsOf(GroupedResult &grouped, int group)
    {
        // Fetches batch after batch until the group is complete. Column 0 of the query must be id,
        // and EditRole gives the raw value instead of the formatted text.
        const QModelIndex parent = grouped.index(group, 0);
        while (grouped.canFetchMore(parent))
            grouped.fetchMore(parent);
        QList<int> ids;
        for (int row = 0; row < grouped.rowCount(parent); ++row)
            ids << grouped.index(row, 0, parent).data(Qt::EditRole).toInt();
        return ids;
    }
    // Uses the same ORDER BY nome as the grouped queries, so the lists can be compared in order
    // and not just by content.
    QList<int> idsWhere(const QString &condition, const QVariantList &params)
    {
        const store::RowSet rows = db->query(QString("SELECT id FROM t WHERE " + condition + " ORDER BY nome"), params);
        QList<int> ids;
        for (int row = 0; row < rows.size(); ++row)
            ids << rows.value(row, 0).toInt();
        return ids;
    }

    // Declared so that source and db are destroyed before the home that holds the file.
    test::TestHome home;
    std::unique_ptr<store::Database> db;
    QueryModel source;
};

} // namespace

// The groups and their rows show flags and codes as the flat grid does.
TEST_F(GroupedResultTest, GroupsShowFlagsAndCodesAsTheGridDoes)
{
    source.setValueTexts("uf", {{"CE", "Ceará"}});
    source.run(*db, "SELECT id, CASE WHEN id % 2 = 0 THEN 'True' ELSE 'False' END AS ativo, uf FROM t "
                    "WHERE uf = 'CE' ORDER BY id");
    GroupedResult grouped;
    grouped.group(source, source.columnIndex(u"ativo"));
    ASSERT_EQ(grouped.groupCount(), 1); // every CE id is a multiple of 4
    // The ids 4, 8 and so on up to 1232 make 308 rows, and the raw 'True' reads as Sim in the
    // heading too.
    EXPECT_EQ(grouped.index(0, 0).data().toString(), "ativo: Sim (308)");
    // Called for its fetching: the child indexes used below do not exist until the group has been
    // read.
    idsOf(grouped, 0);
    const QModelIndex row = grouped.index(0, 1, grouped.index(0, 0));
    EXPECT_EQ(row.data().toString(), "Sim");
    // Only the display changes; the raw value stays available to code that needs it.
    EXPECT_EQ(row.data(Qt::EditRole).toString(), "True");
    EXPECT_EQ(grouped.index(0, 2, grouped.index(0, 0)).data().toString(), "Ceará");
}

// One group per value with its count, the values bound into the group's own
// read, and a group's rows read only when it is opened, in the result's order.
TEST_F(GroupedResultTest, GroupsTheBoundResultAndReadsAGroupWhenOpened)
{
    // Leaving out ids 1 to 100 takes 25 rows from each group, so 308 becomes 283 and 309 becomes
    // 284, the counts expected below.
    source.run(*db, "SELECT id, nome, uf, valor FROM t WHERE id > ? ORDER BY nome", {100});
    GroupedResult grouped;
    grouped.group(source, source.columnIndex(u"uf"));
    EXPECT_EQ(grouped.groupColumn(), 2);
    EXPECT_EQ(grouped.columnCount(), 4);
    EXPECT_EQ(grouped.headerData(2, Qt::Horizontal).toString(), "UF");

    // Listed in the order the groups must appear: by value with the null first, whatever the ORDER
    // BY of the query.
    const struct {
        QVariant value;
        QString condition;
        QString text;
    } cases[] = {
        {QVariant(), "uf IS NULL", "UF: (vazio) (284)"},
        {"CE", "uf = 'CE'", "UF: CE (283)"},
        {"D'X", "uf = 'D''X'", "UF: D'X (283)"},
        {"PI", "uf = 'PI'", "UF: PI (284)"},
    };
    ASSERT_EQ(grouped.groupCount(), int(std::size(cases)));
    for (int group = 0; group < grouped.groupCount(); ++group) {
        const auto &c = cases[group];
        const QModelIndex index = grouped.index(group, 0);
        EXPECT_TRUE(grouped.isGroup(index));
        EXPECT_EQ(grouped.groupValue(group), c.value) << group;
        EXPECT_EQ(index.data().toString(), c.text);
        EXPECT_FALSE(grouped.index(group, 1).data().isValid());
        // Nothing read before it is opened.
        EXPECT_TRUE(grouped.hasChildren(index));
        // hasChildren is true while rowCount is still 0, so a view can offer to open the group
        // before any of its rows are read.
        EXPECT_EQ(grouped.rowCount(index), 0);
        EXPECT_TRUE(grouped.canFetchMore(index));
        const QList<int> expected = idsWhere("id > 100 AND " + c.condition, {});
        // The count is right before the first fetch, which idsOf does on the next line.
        EXPECT_EQ(grouped.groupRows(group), expected.size());
        EXPECT_EQ(idsOf(grouped, group), expected) << c.text.toStdString();
        EXPECT_FALSE(grouped.isGroup(grouped.index(0, 0, index)));
        // The parent is the group's index in column 0, even when asked from a cell in another
        // column.
        EXPECT_EQ(grouped.parent(grouped.index(0, 1, index)), index);
    }
    // The rows show as the grid shows them.
    const QModelIndex ce = grouped.index(1, 0);
    // The first CE row by nome has the highest id, 1232, so the value is 1848 and Brazilian
    // formatting gives 1.848,00.
    EXPECT_EQ(grouped.index(0, 3, ce).data().toString(),
              QLocale(QLocale::Portuguese, QLocale::Brazil)
                  .toString(idsWhere("uf = 'CE' AND id > 100", {}).first() * 1.5, 'f', 2));
}

TEST_F(GroupedResultTest, AGroupIsReadAScreenAtATime)
{
    source.run(*db, "SELECT id, nome, uf FROM t ORDER BY nome");
    GroupedResult grouped;
    QSignalSpy inserted(&grouped, &GroupedResult::rowsInserted);
    grouped.group(source, source.columnIndex(u"uf"));
    const QModelIndex ce = grouped.index(1, 0);
    grouped.fetchMore(ce);
    EXPECT_GT(grouped.rowCount(ce), 0);
    EXPECT_LT(grouped.rowCount(ce), grouped.groupRows(1)); // a first screen only
    // The spy was attached before group(), so this also shows that grouping inserts no rows
    // itself: one fetch, one signal.
    EXPECT_EQ(inserted.count(), 1);
    EXPECT_EQ(grouped.rowCount(grouped.index(0, 0)), 0); // other groups stay unread
    // Integer division: 1234 / 4 is 308, the size of the CE group.
    EXPECT_EQ(idsOf(grouped, 1).size(), kRows / 4);
    EXPECT_GT(inserted.count(), 1);
    EXPECT_FALSE(grouped.canFetchMore(ce));
}

// The bar's choice follows new results and goes back to the flat grid when a
// result lacks its column.
TEST_F(GroupedResultTest, TheChoiceFollowsNewResults)
{
    // Built before any query has run; it must pick up each result from source by itself.
    ResultGrouping grouping(source);
    QSignalSpy changed(&grouping, &ResultGrouping::changed);
    source.run(*db, "SELECT id, nome, uf FROM t WHERE id <= ? ORDER BY nome", {8});
    EXPECT_EQ(grouping.choices(), (QList<ResultGrouping::Choice>{{"id", "id"}, {"nome", "nome"}, {"uf", "UF"}}));
    EXPECT_FALSE(grouping.isGrouped());
    EXPECT_EQ(grouping.model()->groupCount(), 0);

    grouping.choose("uf");
    EXPECT_TRUE(grouping.isGrouped());
    EXPECT_EQ(grouping.model()->groupCount(), 4);
    // Ids 1 to 8 put two rows in each group; group 1 is CE, with ids 4 and 8.
    EXPECT_EQ(grouping.model()->groupRows(1), 2);

    // The comparison with a null uf is not true in SQL, so this condition drops the nulls along
    // with PI. Of the first 20 ids, CE keeps 4, 8, 12, 16 and 20.
    source.run(*db, "SELECT id, nome, uf FROM t WHERE id <= ? AND uf <> 'PI' ORDER BY nome", {20});
    EXPECT_EQ(grouping.chosen(), "uf");
    EXPECT_EQ(grouping.model()->groupCount(), 2); // the nulls and PI are out
    EXPECT_EQ(grouping.model()->groupRows(0), 5);

    grouping.choose("nome");
    // Every nome is different, so each of the 10 remaining rows becomes a group of its own.
    EXPECT_EQ(grouping.model()->groupCount(), 10);
    // An empty name is the choice for no grouping.
    grouping.choose({});
    EXPECT_FALSE(grouping.isGrouped());
    EXPECT_EQ(grouping.model()->groupCount(), 0);

    grouping.choose("uf");
    // The chosen uf is missing from this result, so the view has to fall back to the flat grid
    // without being told.
    source.run(*db, "SELECT id, nome FROM t");
    EXPECT_FALSE(grouping.isGrouped());
    EXPECT_EQ(grouping.model()->groupCount(), 0);
    // A lower bound, so extra signals do no harm; the test makes seven runs and choices in all.
    EXPECT_GE(changed.count(), 6);
}
