/*
 * Checks how downloaded rows are written to a table: in groups of limited size, with bound values,
 * and with quoted names. A helper builds numbered rows, and the fixture gives each test a new
 * database with an empty product table whose primary key makes duplicates visible.
 */
#include "store/sqlerror.h"
#include "support/testhome.h"
#include "sync/batchwriter.h"

#include <gtest/gtest.h>

using namespace fv;
using sync::BatchWriter;

namespace {

// Codes are padded to five digits, so row 1 is 00001. The apostrophe in the description would
// break a statement built by joining text, and odd rows have a null date: row 1 has none, row 2
// has one.
store::RowSet rowsOf(int count)
{
    auto columns = std::make_shared<store::ColumnSet>(
        QList<store::Column>{{"codigo", {}}, {"descricao", {}}, {"DataCadastro", {}}});
    store::RowSet rows(columns);
    for (int i = 0; i < count; ++i)
        rows.append({QString::number(i).rightJustified(5, u'0'), QString("Produto d'água %1").arg(i),
                     i % 2 ? QVariant() : QVariant("2026-12-01 08:00:00")});
    return rows;
}

} // namespace

struct BatchWriterTest : testing::Test {
    test::TestHome home;
    std::unique_ptr<store::Database> db = home.createDatabase();

    void SetUp() override
    {
        db->execute(u"CREATE TABLE produto (codigo VARCHAR(5) PRIMARY KEY, descricao VARCHAR(60), DataCadastro DATETIME)");
    }
    int count() { return db->scalar(u"SELECT count(*) FROM produto").toInt(); }
};

// Rows go in executions of at most 200.
TEST_F(BatchWriterTest, RowsGoInExecutionsOfAtMost200)
{
    const struct {
        int rows;
        QList<int> executions;
    } cases[] = {{450, {200, 200, 50}}, {199, {199}}, {200, {200}}, {401, {200, 200, 1}}, {0, {}}};
    for (const auto &c : cases) {
        // Each case numbers its rows from 00000 again, so rows left from the last case would clash
        // on the primary key.
        db->execute(u"DELETE FROM produto");
        BatchWriter writer(*db, "produto", sync::WriteMode::Insert);
        QList<int> progress;
        writer.write(rowsOf(c.rows), [&](int written) { progress.append(written); });
        EXPECT_EQ(writer.executions(), c.executions) << c.rows;
        EXPECT_EQ(count(), c.rows);
        // Without rows the callback need not have been called, and last() on an empty list is not
        // allowed.
        if (!c.executions.isEmpty()) {
            EXPECT_EQ(progress.last(), c.rows);
        }
    }
}

TEST_F(BatchWriterTest, ValuesAreBoundAndNullsStayNull)
{
    BatchWriter(*db, "produto", sync::WriteMode::Insert).write(rowsOf(3));
    EXPECT_EQ(db->scalar(u"SELECT descricao FROM produto WHERE codigo = '00001'"), "Produto d'água 1");
    EXPECT_TRUE(db->scalar(u"SELECT DataCadastro FROM produto WHERE codigo = '00001'").isNull());
    EXPECT_EQ(db->scalar(u"SELECT DataCadastro FROM produto WHERE codigo = '00002'"), "2026-12-01 08:00:00");
}

// An incremental download replaces the rows of the same key and adds the others.
TEST_F(BatchWriterTest, InsertOrReplaceReplacesRowsOfTheSameKey)
{
    BatchWriter(*db, "produto", sync::WriteMode::Insert).write(rowsOf(3));
    auto columns = std::make_shared<store::ColumnSet>(QList<store::Column>{{"codigo", {}}, {"descricao", {}}});
    store::RowSet changed(columns);
    // 00001 already exists and is replaced, 00009 is new, so 3 rows become 4 and not 5.
    changed.append({"00001", "Novo nome"});
    changed.append({"00009", "Novo produto"});
    BatchWriter(*db, "produto", sync::WriteMode::InsertOrReplace).write(changed);
    EXPECT_EQ(count(), 4);
    EXPECT_EQ(db->scalar(u"SELECT descricao FROM produto WHERE codigo = '00001'"), "Novo nome");
    // The same rows written in plain insert mode hit the existing keys and throw, which shows that
    // the replacing comes from the mode.
    EXPECT_THROW(BatchWriter(*db, "produto", sync::WriteMode::Insert).write(changed), store::SqlError);
}

// Names from the server are identifiers, never SQL.
TEST_F(BatchWriterTest, ServerNamesCannotChangeTheStatement)
{
    // Pasted in unquoted form, this name would end the column list, supply its own value and
    // comment out the rest. Treated as a name, it is just a column that the table does not have,
    // and the write throws.
    auto columns = std::make_shared<store::ColumnSet>(QList<store::Column>{{"codigo\") VALUES ('x'); --", {}}});
    store::RowSet rows(columns);
    rows.append({"1"});
    EXPECT_THROW(BatchWriter(*db, "produto", sync::WriteMode::Insert).write(rows), store::SqlError);
    EXPECT_THROW(BatchWriter(*db, "produto; DROP TABLE produto", sync::WriteMode::Insert).write(rowsOf(1)), store::SqlError);
    EXPECT_TRUE(db->tableExists(u"produto"));
    EXPECT_EQ(count(), 0);
}
