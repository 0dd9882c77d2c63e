/*
 * Checks the dictionary of the local database: that it names the tables on a fixed list, that
 * SQLite stores its statements unchanged, and that the parser reads annotations properly. The
 * middle test runs the schema's statements in list order on a new file and reads each one back
 * from SQLite's catalogue. The parser test uses a small text of its own, so it does not depend on
 * the real schema.
 */
#include "store/database.h"
#include "store/localschema.h"
#include "support/testhome.h"

#include <gtest/gtest.h>

using namespace fv::store;

TEST(LocalSchema, HoldsEveryLocalTableTheProgramUses)
{
    QStringList tables;
    // Lower case on both sides, because SQLite does not distinguish table names by case; two names
    // differing only in case would be the same table and must count as a duplicate below.
    for (const SchemaObject &object : localSchema())
        if (object.kind == u"table")
            tables.append(object.name.toLower());
    const char *expected[] = {
        "controlecache", "versao", "empresas", "parametros", "parametros_email", "usuarios", "acessos", "email",
        "auxgrid2", "vendedor", "vendedoruf", "vendedorcodigos", "vendedorsegmento", "vendedorclientes",
        "vendedoracesso", "cp", "contatos", "relacionamentocp", "produto", "saldos", "tabelaprecos",
        "tabelaprecositens", "tabelaprecosvendedor", "movim", "movimmater", "movimdupls", "movimocorrencia",
        "movimpedido", "auxmovim", "bancos", "basepiscofins", "basepiscofins_itens", "basepiscofinstipo", "basereduz",
        "basereduzitem", "basereduztipo", "categorias", "ccustos", "cfop", "classe", "classfiscal",
        "codigonaturezareceita", "codigotributario", "codigotributarioipi", "codigotributarioiss",
        "codigotributarioorigem", "codigotributariopiscofins", "colecoes", "con", "condicaopagto",
        "condicaopagtoitens", "contas", "cores", "corretores", "executores", "fabricante", "formapagto",
        "generosprodprim", "grupoclifor", "gruposfiscais", "gruposubgrupo", "historico", "locais", "motoristas",
        "municipios", "nfefinalidade", "nfeindpresenca", "nfetipoambiente", "nfetipoemissao", "nfseitemservico",
        "observacoes", "portador", "requerentes", "rota", "rota_itens", "segmento", "serie", "situacaolancamento",
        "situacoes", "tamanhos", "tecidos", "tipocliente", "tipoconta", "tipofrete", "tipolancamento",
        "tipoocorrencia", "tipooperacao", "transportadora", "ua", "uf", "unidade", "veiculos"};
    // Checks in one direction only: a table in the schema that is missing from the list does not
    // fail the test. A new table should be added to the list by hand.
    for (const char *table : expected)
        EXPECT_TRUE(tables.contains(QString::fromLatin1(table))) << table;
    QStringList distinct = tables;
    distinct.removeDuplicates();
    EXPECT_EQ(tables.size(), distinct.size()) << "a table is defined twice";
}

TEST(LocalSchema, SqliteKeepsEveryStatementExactlyAsWritten)
{
    // The structure update rebuilds a table whose stored statement differs from
    // the dictionary's by a single character, so they must come out equal.
    fv::test::TestHome home;
    auto db = Database::open({home.path("plain.db"), {}, JournalMode::Delete, true}).value();
    // The list order matters, since an index can only be created after its table.
    for (const SchemaObject &object : localSchema()) {
        ASSERT_NO_THROW(db->execute(object.sql)) << object.sql.toStdString();
        // SQLite keeps the text of the CREATE statement, inner line breaks included, so a plain
        // string comparison is possible.
        EXPECT_EQ(db->scalar(u"SELECT sql FROM sqlite_master WHERE name = ?", {object.name}).toString(), object.sql)
            << object.name.toStdString();
    }
}

TEST(LocalSchema, AnnotationsAndStatementsAreParsed)
{
    // Holds a comment without meaning, two annotations for the table, an index with none, and a
    // table under another annotation.
    const QList<SchemaObject> objects = parseSchema(
        "-- a comment\n-- base\n-- aTabela: _UF\nCREATE TABLE uf (UF TEXT,\n  Nome TEXT);\n\n"
        "CREATE UNIQUE INDEX uf_nome ON uf (Nome);\n-- server\nCREATE TABLE x (a INT);\n");
    ASSERT_EQ(objects.size(), 3);
    EXPECT_EQ(objects[0].name, "uf");
    EXPECT_EQ(objects[0].kind, "table");
    // The comment lines and the closing semicolon are left out, while the line break and
    // indentation inside the statement stay.
    EXPECT_EQ(objects[0].sql, "CREATE TABLE uf (UF TEXT,\n  Nome TEXT)");
    EXPECT_EQ(objects[0].cacheKey, "_UF");
    EXPECT_TRUE(objects[0].base);
    EXPECT_FALSE(objects[0].server);
    EXPECT_EQ(objects[1].kind, "index");
    EXPECT_EQ(objects[1].table, "uf");
    // Annotations apply to the next statement only: neither the cache key nor the base mark of uf
    // carries over to its index.
    EXPECT_TRUE(objects[1].cacheKey.isEmpty());
    EXPECT_FALSE(objects[1].base);
    EXPECT_TRUE(objects[2].server);
}
