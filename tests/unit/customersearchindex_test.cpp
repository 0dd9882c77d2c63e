#include "customers/customersearch.h"
#include "customers/customersearchindex.h"
#include "support/customerfixture.h"
#include "support/testhome.h"

#include <gtest/gtest.h>

using namespace fv;

namespace {

class CustomerSearchIndexTest : public testing::Test {
protected:
    void SetUp() override
    {
        test::seedCustomers(*db);
        db->execute(u"INSERT INTO cp (codigo, nome, apelido, cidade, uf, cnpj, ativo) VALUES "
                    u"('00006', 'AÇÃO SOCIAL', 'Ação', 'Crato', 'CE', '\"aspas\"', 'True')");
        // Two characters in three UTF-16 units: too short for a trigram.
        db->execute(u"INSERT INTO cp (codigo, nome, cidade, ativo) VALUES ('00009', 'Bar 😀Alegria', 'Iguatu', 'True')");
    }
    QStringList found(const customers::BoundStatement &statement)
    {
        QStringList codes;
        const store::RowSet rows = db->query(statement.sql, statement.params);
        for (int row = 0; row < rows.size(); ++row)
            codes << rows.value(row, u"codigo").toString();
        return codes;
    }
    // The same rows with the index as without it, for every text, on both screens.
    void expectSameRows(const char *stage)
    {
        const QString texts[] = {"ana",        "ANA",    "Maria", "/0001-",    "0000", "D'Ouro", "50%",
                                 "a_B",        "ção",    "AÇÃ",   "\"aspas\"", "an",   "x",      "Belo Horizonte",
                                 "nada disso", "riaPad", "😀A",    "😀Al"};
        const customers::ContextFields all;
        for (const QString &text : texts) {
            EXPECT_EQ(found(customers::listContextSearch(all, text, true)),
                      found(customers::listContextSearch(all, text, false)))
                << stage << ": " << text.toStdString();
            EXPECT_EQ(found(customers::dialogContextSearch(text, true, true)),
                      found(customers::dialogContextSearch(text, true, false)))
                << stage << ": " << text.toStdString();
        }
    }

    test::TestHome home;
    std::unique_ptr<store::Database> db = home.createDatabaseWithTables(test::customerFixtureTables());
};

} // namespace

TEST_F(CustomerSearchIndexTest, IndexedSearchesFindTheSameRows)
{
    ASSERT_TRUE(customers::prepareCustomerSearches(*db));
    expectSameRows("built");
    EXPECT_EQ(found(customers::listContextSearch({}, "Maria", true)), QStringList{"00001"});
    EXPECT_NE(customers::listContextSearch({}, "Maria", true).sql, customers::listContextSearch({}, "Maria").sql);
    EXPECT_EQ(customers::listContextSearch({}, "an", true).sql,
              customers::listContextSearch({}, "an").sql); // too short
    EXPECT_EQ(customers::listContextSearch({}, "😀A", true).sql, customers::listContextSearch({}, "😀A").sql);
    EXPECT_EQ(found(customers::listContextSearch({}, "😀A", true)), QStringList{"00009"});
    EXPECT_EQ(found(customers::dialogContextSearch("😀Al", true, true)), QStringList{"00009"});

    // Kept current by the triggers.
    db->execute(u"UPDATE cp SET nome = 'Mercearia Nova' WHERE codigo = '00001'");
    db->execute(u"DELETE FROM cp WHERE codigo = '00002'");
    db->execute(u"INSERT INTO cp (codigo, nome, cidade) VALUES ('00007', 'Ana Paula Riachuelo', 'Sobral')");
    db->execute(u"INSERT OR REPLACE INTO cp (codigo, nome, cidade) VALUES ('00005', 'Central Mariana', 'Santana')");
    expectSameRows("changed");
    EXPECT_EQ(found(customers::listContextSearch({}, "Riachuelo", true)), QStringList{"00007"});
}

// A full reload drops the triggers and a VACUUM renumbers the rows: the next
// preparation builds the index again, so it never hides a customer.
TEST_F(CustomerSearchIndexTest, AStaleIndexIsRebuilt)
{
    ASSERT_TRUE(customers::prepareCustomerSearches(*db));
    // Without the insert trigger 00008 reaches cp but not the index; the second preparation has to
    // notice.
    db->execute(u"DROP TRIGGER cp_busca_ai");
    db->execute(u"INSERT INTO cp (codigo, nome) VALUES ('00008', 'Armazém Sem Índice')");
    ASSERT_TRUE(customers::prepareCustomerSearches(*db));
    EXPECT_EQ(found(customers::listContextSearch({}, "Sem Índice", true)), QStringList{"00008"});

    customers::forgetCustomerSearchIndex(*db);
    EXPECT_FALSE(db->tableExists(u"cp_busca"));
    // Deleting 00001 and 00002 leaves a gap in the row numbers, which VACUUM may close.
    db->executeScript(u"DELETE FROM cp WHERE codigo < '00003'; VACUUM");
    ASSERT_TRUE(customers::prepareCustomerSearches(*db));
    expectSameRows("after vacuum");

    // A negative cache_size counts KiB, so 8 MiB would read -8192; a larger cache is more negative
    // and passes too.
    EXPECT_LE(db->scalar(u"PRAGMA cache_size").toLongLong(), -customers::kCustomerSearchCacheMiB * 1024);
}

TEST(CustomerSearchIndex, NoCustomerTableNoIndex)
{
    test::TestHome home;
    auto db = home.createDatabase();
    EXPECT_FALSE(customers::prepareCustomerSearches(*db));
    EXPECT_FALSE(db->tableExists(u"cp_busca"));
}

// The incremental load writes cp with INSERT OR REPLACE, which fires no delete
// trigger for the row it replaces; the replaced row's number may come back
// with a later insert.
TEST_F(CustomerSearchIndexTest, ReplacedRowsLeaveNothingBehind)
{
    ASSERT_TRUE(customers::prepareCustomerSearches(*db));
    auto search = [&](const QString &text) { return found(customers::listContextSearch({}, text, true)); };
    db->execute(u"INSERT OR REPLACE INTO cp (codigo, nome, cidade) VALUES ('00003', 'Quitanda Trocada', 'Iguatu')");
    EXPECT_TRUE(search("Desconto").isEmpty()); // the old name
    EXPECT_EQ(search("Quitanda"), QStringList{"00003"});
    expectSameRows("replaced");

    const auto last = [&] { return db->scalar(u"SELECT codigo FROM cp ORDER BY rowid DESC LIMIT 1").toString(); };
    const QString code = last(); // the row just replaced took the next number
    EXPECT_EQ(code, "00003");
    db->execute(u"INSERT OR REPLACE INTO cp (codigo, nome, cidade) VALUES (?, 'Empório Substituto', 'Crato')", {code});
    EXPECT_EQ(search("Substituto"), QStringList{code});
    db->execute(u"DELETE FROM cp WHERE codigo = ?", {code});
    db->execute(u"INSERT INTO cp (codigo, nome, cidade) VALUES ('00010', 'Mercadinho Reinserido', 'Crato')");
    EXPECT_EQ(last(), "00010");
    EXPECT_EQ(search("Reinserido"), QStringList{"00010"});
    EXPECT_TRUE(search("Substituto").isEmpty());
    expectSameRows("reinserted");

    // Nothing is left in the index of the names 00003 had, nor of any row no longer in cp.
    EXPECT_EQ(db->scalar(u"SELECT count(*) FROM cp_busca WHERE cp_busca MATCH '\"Trocada\" OR \"Desconto\"'").toInt(),
              0);
    EXPECT_EQ(db->scalar(u"SELECT count(*) FROM cp_busca WHERE rowid NOT IN (SELECT rowid FROM cp)").toInt(), 0);
}
