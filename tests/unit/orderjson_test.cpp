/*
 * Checks how database rows become JSON text. Each test creates its own TestHome and database,
 * fills tables by SQL and converts the stored rows, either a single row through rowJson or a whole
 * order through orderJson. Full results are compared as bytes, so member order, quoting and
 * decimals count, and a column type without a known form must raise an exception.
 */
#include "orders/orderjson.h"
#include "support/testhome.h"
#include "wire/jsonwriter.h"

#include <gtest/gtest.h>

using namespace fv;

namespace {

// Writes row 0 alone, so the select must return at least one row.
QByteArray rowJson(store::Database &db, const QString &select)
{
    wire::JsonWriter out(wire::JsonWriter::Style::Utf8);
    orders::writeRow(out, db.query(select).row(0));
    return out.text();
}

} // namespace

// Each declared type in the form the server reads, member names in lower case.
TEST(OrderJsonTest, ValuesTakeTheFormOfTheirColumnType)
{
    test::TestHome home;
    auto db = home.createDatabaseWithTables({});
    db->executeScript(uR"(
CREATE TABLE forms (Nome VARCHAR(10), Obs TEXT, Qtde INT, Item SMALLINT, Valor DOUBLE, Preco CURRENCY, Dia DATE,
                    Hora TIME, Momento DATETIME, Ativo BOOLEAN, Dados BLOB, Codigo VARCHAR(5), Nada DOUBLE);
INSERT INTO forms VALUES ('Ação', 'a/b', '7', 3, 12.5, 10.1, '2026-12-14', '2026-12-14 08:05:09', '2026-12-14 08:05:09',
                          'True', X'0102FF', 42, NULL);
)");
    // The declared type decides the form, not the literal: 42 in a VARCHAR is quoted, the TIME
    // column keeps just the time of its timestamp, and the blob bytes 01 02 FF become AQL/ in
    // base64.
    EXPECT_EQ(rowJson(*db, "SELECT * FROM forms"),
              QByteArray(R"({"nome":"Ação","obs":"a/b","qtde":7,"item":3,"valor":12.5,"preco":"10.10",)"
                         R"("dia":"2026-12-14","hora":"08:05:09","momento":"2026-12-14 08:05:09","ativo":true,)"
                         R"("dados":"AQL/","codigo":"42","nada":null})"));

    // An integer column holding a text that is no number keeps the text.
    db->execute(u"UPDATE forms SET Qtde = 'C01'");
    EXPECT_TRUE(rowJson(*db, "SELECT Qtde FROM forms").contains(R"("qtde":"C01")"));

    // Currency keeps two decimals at least and four at most.
    db->execute(u"UPDATE forms SET Preco = 1.23456");
    // Rounded rather than cut: cutting 1.23456 at the fourth decimal would give 1.2345.
    EXPECT_TRUE(rowJson(*db, "SELECT Preco FROM forms").contains(R"("preco":"1.2346")"));
}

TEST(OrderJsonTest, AColumnOfAnUnknownTypeStopsTheConversion)
{
    test::TestHome home;
    auto db = home.createDatabaseWithTables({});
    db->executeScript(u"CREATE TABLE odd (Nome VARCHAR(5), Forma GEOMETRY); INSERT INTO odd VALUES ('a', 'b');");
    // Caught by hand because the message must name the column; FAIL reports a conversion that went
    // through.
    try {
        rowJson(*db, "SELECT * FROM odd");
        FAIL() << "converted a GEOMETRY column";
    } catch (const orders::UnknownColumnType &error) {
        EXPECT_STREQ(error.what(), "Cannot find type for field \"Forma\"");
    }
}

// An order without installments sends them as null; the customer comes along.
TEST(OrderJsonTest, AnOrderWithoutInstallmentsSendsNull)
{
    test::TestHome home;
    auto db = home.createDatabaseWithTables({"movim", "movimmater", "movimdupls", "cp"});
    db->executeScript(uR"(
INSERT INTO cp (codigo, nome) VALUES ('00001', 'Mercearia Ana');
INSERT INTO movim (xref, CP, Emissao, EntradaSaida, DataLancamento, DataAlteracao, Hora, Total) VALUES ('00000007', '00001', '2026-12-14', '2026-12-14', '2026-12-14', '2026-12-14', '10:00:00', 20);
)");
    const orders::OrderJson order = orders::orderJson(*db, "00000007", true);
    EXPECT_TRUE(order.movim.startsWith(R"({"xref":"00000007",)"));
    EXPECT_TRUE(order.cliente.contains(R"("nome":"Mercearia Ana")"));
    // The JSON word null as text, not an empty string; the order has no material lines either.
    EXPECT_EQ(order.movimmater, "null");
    EXPECT_EQ(order.movimdupls, "null");
}
