#include "common/scriptedmessageservice.h"
#include "presentation/querymodel.h"
#include "store/database.h"
#include "store/sqlerror.h"
#include "support/testhome.h"
#include "support/warninglog.h"

#include <QCoreApplication>
#include <QSignalSpy>

#include <gtest/gtest.h>

using namespace fv;
using presentation::QueryModel;

namespace {

// Must stay even, since a test expects the last even id to be kRows itself. The texts "NOME 01234"
// and "1.234.617,00" and the id 1234 further down are written out for this value.
constexpr int kRows = 1234; // several chunks and a partial one

class QueryModelTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        db = home.createDatabase();
        db->executeScript(u"CREATE TABLE t (id INTEGER, nome TEXT, quando TEXT, valor DOUBLE, dado BLOB);");
        // n counts from 1 up to the bound value. Row 1234 gets the name NOME 01234 and valor 1234
        // * 1000.5 = 1234617, while dado stays NULL throughout.
        db->execute(u"WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < ?) "
                    u"INSERT INTO t SELECT i, printf('NOME %05d', i), '2026-12-31', i * 1000.5, NULL FROM n",
                    {kRows});
    }

    // Declared before db, so db is destroyed first, while its home still exists.
    test::TestHome home;
    std::unique_ptr<store::Database> db;
};

// Ends only because canFetchMore turns false once the result is used up.
void fetchAll(QueryModel &model)
{
    while (model.canFetchMore({}))
        model.fetchMore({});
}

} // namespace

TEST_F(QueryModelTest, ReadsTheRowsLazilyInOrder)
{
    QueryModel model;
    QSignalSpy inserted(&model, &QueryModel::rowsInserted);
    model.run(*db, "SELECT id, nome FROM t WHERE id > ? ORDER BY id", {0});
    EXPECT_TRUE(model.isOpen());
    EXPECT_EQ(model.columnCount(), 2);
    EXPECT_GT(model.rowCount(), 0);
    EXPECT_LT(model.rowCount(), kRows); // only a screenful so far
    EXPECT_TRUE(model.canFetchMore({}));

    fetchAll(model);
    EXPECT_EQ(model.rowCount(), kRows);
    EXPECT_FALSE(model.canFetchMore({}));
    EXPECT_GT(inserted.count(), 0);
    // ASSERT stops at the first wrong row instead of reporting up to 1234 failures.
    for (int i = 0; i < kRows; ++i)
        ASSERT_EQ(model.data(model.index(i, 0), Qt::EditRole).toInt(), i + 1);
    EXPECT_EQ(model.value(kRows - 1, u"NOME").toString(), "NOME 01234");
}

TEST_F(QueryModelTest, TotalRowsAndRowsBeyondTheScreen)
{
    QueryModel model;
    // The trailing semicolon must not upset the count made by totalRows.
    model.run(*db, "SELECT id FROM t WHERE id % 2 = 0 ORDER BY id;");
    const int screen = model.rowCount();
    EXPECT_EQ(model.totalRows(), kRows / 2);
    EXPECT_EQ(model.rowCount(), screen); // counting reads no rows into the model
    // Index 616 is the last of the 617 even ids and holds 1234. row() reads on as far as the index
    // asked for, so rowCount then covers the whole result.
    EXPECT_EQ(model.row(kRows / 2 - 1).value(0).toInt(), kRows);
    EXPECT_EQ(model.rowCount(), kRows / 2);
    EXPECT_EQ(model.totalRows(), kRows / 2);
    EXPECT_THROW(model.row(kRows / 2), std::out_of_range);

    model.run(*db, "SELECT id FROM t WHERE id < 0");
    // Open means that a statement ran, not that it gave rows.
    EXPECT_TRUE(model.isOpen());
    EXPECT_TRUE(model.isEmpty());
    EXPECT_EQ(model.totalRows(), 0);
}

// The footer's count read between events: the same figure as counted at
// once, and none arriving for a result already replaced.
TEST_F(QueryModelTest, CountsInSlicesBetweenEvents)
{
    QueryModel model;
    QSignalSpy counted(&model, &QueryModel::counted);
    const struct {
        const char *sql;
        int rows;
    } cases[] = {
        {"SELECT id FROM t WHERE id % 2 = 0 ORDER BY id;", kRows / 2},
        {"SELECT id FROM t", kRows},
        {"SELECT id FROM t WHERE id <= 3", 3}, // every row read already: at once
        {"SELECT id FROM t WHERE id < 0", 0},
    };
    for (const auto &c : cases) {
        counted.clear();
        model.run(*db, c.sql);
        const int screen = model.rowCount();
        model.countInSlices(std::chrono::nanoseconds(1)); // a slice of a few rows
        if (screen == c.rows) {
            EXPECT_EQ(counted.count(), 1) << c.sql;
        } else {
            EXPECT_EQ(counted.count(), 0) << c.sql; // not before the event loop
            EXPECT_TRUE(counted.wait(5000)) << c.sql;
        }
        ASSERT_EQ(counted.count(), 1) << c.sql;
        EXPECT_EQ(counted.at(0).at(0).toInt(), c.rows) << c.sql;
        EXPECT_EQ(model.totalRows(), c.rows) << c.sql;
        EXPECT_EQ(model.rowCount(), screen) << c.sql; // counting reads no rows into the model
    }

    // A new result drops the count of the one before.
    counted.clear();
    model.run(*db, "SELECT id FROM t");
    model.countInSlices(std::chrono::nanoseconds(1));
    model.run(*db, "SELECT id FROM t WHERE id % 3 = 0");
    model.countInSlices(std::chrono::nanoseconds(1));
    EXPECT_TRUE(counted.wait(5000));
    EXPECT_FALSE(counted.wait(200));
    ASSERT_EQ(counted.count(), 1);
    EXPECT_EQ(counted.at(0).at(0).toInt(), kRows / 3);
}

// Work that needs the connection without readers (VACUUM) runs while a
// result has rows unread and its count goes on: the result reads on after it,
// and starts over only when the work changed the rows already shown.
TEST_F(QueryModelTest, LetsGoOfItsStatementsForWorkWithoutReaders)
{
    const struct {
        const char *what;
        const char16_t *work;
        int first;
        int rows;
        bool startedOver;
    } cases[] = {
        {"rows unchanged", u"VACUUM", 1, kRows, false},
        {"a row shown goes", u"DELETE FROM t WHERE id = 1; VACUUM", 2, kRows - 1, true},
    };
    for (const auto &c : cases) {
        QueryModel model;
        QSignalSpy changed(&model, &QueryModel::resultChanged);
        QSignalSpy counted(&model, &QueryModel::counted);
        model.run(*db, "SELECT id FROM t ORDER BY id");
        const int screen = model.rowCount();
        model.countInSlices(std::chrono::nanoseconds(1));
        QCoreApplication::processEvents(); // the count's first slice
        ASSERT_TRUE(counted.isEmpty()) << c.what;
        changed.clear();

        EXPECT_NO_THROW(db->pendingReads().whileReleased([&] { db->executeScript(c.work); })) << c.what;
        EXPECT_EQ(changed.count(), c.startedOver ? 1 : 0) << c.what;
        EXPECT_EQ(model.rowCount(), screen) << c.what;
        if (c.startedOver)
            model.countInSlices(std::chrono::nanoseconds(1)); // as the screens do for a new result
        EXPECT_TRUE(counted.wait(5000)) << c.what;
        EXPECT_EQ(counted.count(), 1) << c.what;
        EXPECT_EQ(counted.value(0).value(0).toInt(), c.rows) << c.what;
        fetchAll(model);
        ASSERT_EQ(model.rowCount(), c.rows) << c.what;
        for (int i = 0; i < c.rows; ++i)
            ASSERT_EQ(model.data(model.index(i, 0), Qt::EditRole).toInt(), c.first + i) << c.what;
    }
}

TEST_F(QueryModelTest, WritesOnTheSameConnectionWhileRowsRemain)
{
    QueryModel model;
    model.run(*db, "SELECT id FROM t ORDER BY id");
    // Without rows left to read, the writes below would not overlap an open SELECT.
    ASSERT_TRUE(model.canFetchMore({}));
    EXPECT_EQ(db->execute(u"UPDATE t SET nome = 'X' WHERE id = 1"), 1);
    db->execute(u"INSERT INTO t (id) VALUES (?)", {kRows + 1});
    fetchAll(model);
    // Row 1235 went in while the SELECT was under way, so the count may or may not include it.
    EXPECT_GE(model.rowCount(), kRows);
    // Once every row is read the statement is finished: the table can even be dropped.
    EXPECT_NO_THROW(db->executeScript(u"DROP TABLE t;"));
}

TEST_F(QueryModelTest, RerunClearAndFailure)
{
    QueryModel model;
    QSignalSpy changed(&model, &QueryModel::resultChanged);
    model.rerun(); // nothing ran yet
    EXPECT_FALSE(model.isOpen());
    EXPECT_EQ(changed.count(), 0);

    model.run(*db, "SELECT id FROM t WHERE id <= ?", {3});
    EXPECT_EQ(model.rowCount(), 3);
    db->execute(u"DELETE FROM t WHERE id = 2");
    model.rerun();
    EXPECT_EQ(model.rowCount(), 2); // the same statement and values, read again
    // One signal for the run and one for the rerun; the early rerun gave none.
    EXPECT_EQ(changed.count(), 2);

    model.clear();
    EXPECT_FALSE(model.isOpen());
    EXPECT_EQ(model.rowCount(), 0);
    EXPECT_EQ(model.columnCount(), 0);
    // clear also forgets the statement, so there is nothing left to run again.
    model.rerun();
    EXPECT_FALSE(model.isOpen());

    model.run(*db, "SELECT id FROM t");
    EXPECT_THROW(model.run(*db, "SELECT nothing FROM t"), store::SqlError);
    // A failed run does not leave the previous result showing.
    EXPECT_FALSE(model.isOpen());
    EXPECT_EQ(model.rowCount(), 0);
}

TEST_F(QueryModelTest, CaptionsAndDisplayFormats)
{
    QueryModel model;
    // Set before the run and in another case than the column nome, yet it still applies.
    model.setCaption("NOME", "Nome / Razão Social");
    model.run(*db, "SELECT id, nome, quando, valor, dado, '2026-12-31 08:05:09' AS hora, 'A-B-C-D-EF' AS codigo, "
                   "-0.5 AS negativo FROM t WHERE id IN (1, 1234) ORDER BY id");
    EXPECT_EQ(model.headerData(1, Qt::Horizontal).toString(), "Nome / Razão Social");
    EXPECT_EQ(model.headerData(0, Qt::Horizontal).toString(), "id");
    EXPECT_EQ(model.columnIndex(u"Quando"), 2);
    EXPECT_EQ(model.columnIndex(u"absent"), -1);

    struct Case {
        int row, column;
        QVariant display, raw;
    };
    // Row 0 is id 1 and row 1 is id 1234. The codigo text has ten characters and hyphens, like a
    // date, and must still be shown unchanged.
    const Case cases[] = {
        {0, 0, "1", 1LL},
        {1, 0, "1234", 1234LL}, // integers without grouping: codes and row numbers
        {0, 2, "31/12/2026", "2026-12-31"},
        {0, 3, "1.000,50", 1000.5},
        {1, 3, "1.234.617,00", 1234617.0},
        {0, 4, {}, {}},
        {0, 5, "31/12/2026 08:05:09", "2026-12-31 08:05:09"},
        {0, 6, "A-B-C-D-EF", "A-B-C-D-EF"},
        {0, 7, "-0,50", -0.5},
    };
    for (const Case &c : cases) {
        const QModelIndex index = model.index(c.row, c.column);
        EXPECT_EQ(model.data(index), c.display) << c.row << "," << c.column;
        EXPECT_EQ(model.data(index, Qt::EditRole), c.raw) << c.row << "," << c.column;
        EXPECT_EQ(model.data(index, Qt::UserRole), c.raw) << c.row << "," << c.column;
    }
}

// Stored flags show as "Sim"/"Não" and a column's codes as their words, in
// the grid only: the stored value stays what the rules read.
TEST_F(QueryModelTest, FlagsAndCodesShowAsWords)
{
    QueryModel model;
    model.setValueTexts("TipoPessoa", {{"F", "Física"}, {"J", "Jurídica"}});
    model.run(*db, "SELECT 'True' AS ativo, 'False' AS cliente, 'F' AS tipopessoa, 'X' AS TipoPessoa2, "
                   "'J' AS outra, 'Truest' AS nome FROM t WHERE id = 1");
    const struct {
        int column;
        QString shown, stored;
    } cases[] = {
        {0, "Sim", "True"}, {1, "Não", "False"}, {2, "Física", "F"},
        {3, "X", "X"},      {4, "J", "J"},       {5, "Truest", "Truest"},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(model.data(model.index(0, c.column)).toString(), c.shown) << c.column;
        EXPECT_EQ(model.data(model.index(0, c.column), Qt::EditRole).toString(), c.stored) << c.column;
    }
    model.setValueTexts("outra", {{"J", "Jurídica"}}); // later, on the rows already read
    EXPECT_EQ(model.data(model.index(0, 4)).toString(), "Jurídica");
}

// A screen's search the database refuses: the box says so in the user's words,
// the engine's text goes to the log, and the grid is left empty.
TEST_F(QueryModelTest, ARefusedSearchIsShownWithoutTheEnginesText)
{
    QueryModel model;
    ScriptedMessageService messages;
    test::WarningLog log;
    ASSERT_TRUE(presentation::runShown(model, *db, "SELECT id FROM t WHERE id < ?", {3}, messages));
    db->execute(u"ALTER TABLE t RENAME TO t_antiga");
    EXPECT_FALSE(presentation::rerunShown(model, messages));
    EXPECT_FALSE(presentation::runShown(model, *db, "SELECT nada FROM t_antiga", {}, messages));
    EXPECT_EQ(messages.texts(), QStringList(2, "Não foi possível consultar o Banco de Dados."));
    EXPECT_FALSE(model.isOpen());
    const QString logged = log.lines().join(u'\n');
    EXPECT_TRUE(logged.contains(u"no such table: t") && logged.contains(u"no such column: nada"))
        << logged.toStdString();
}
