/*
 * Compares the SQL that tableStatement() builds for a number of downloads, mostly by the end of
 * the text, where the filters stand. The result depends on the table, one parameter string and a
 * context holding the segments and the login. No statement is run; the text is compared character
 * by character, so odd spacing is part of what is expected.
 */
#include "remote/tabledownload.h"
#include "support/qtprinters.h"

#include <gtest/gtest.h>

using namespace fv;
using namespace fv::remote;

TEST(TableDownload, SegmentsChooseTheManufacturers)
{
    struct Case {
        const char *segments;
        const char *products; // what the product statement ends with
        const char *classes;
    };
    // Segment 1 selects manufacturer 152 and segment 2 selects 151; both together list 151 first.
    // With a third segment, or with none, there is no manufacturer filter at the end.
    for (const Case &c : {Case{"\"1\"", "AND p.fabricante in (\"152\")", "AND p.fabricante in (\"152\") GROUP BY p.Classe"},
                          Case{"\"2\"", "AND p.fabricante in (\"151\")", "AND p.fabricante in (\"151\") GROUP BY p.Classe"},
                          Case{"\"1\", \"2\"", "AND p.fabricante in (\"151\",\"152\")",
                               "AND p.fabricante in (\"151\",\"152\")      GROUP BY p.Classe"},
                          Case{"\"1\", \"2\", \"3\"", "AND p.Ativo = 'Sim'", "p.DisponivelRemoto = 'Sim' GROUP BY p.Classe"},
                          Case{"", "AND p.Ativo = 'Sim'", "p.DisponivelRemoto = 'Sim' GROUP BY p.Classe"}}) {
        const DownloadContext context{QString::fromUtf8(c.segments), {}};
        EXPECT_TRUE(tableStatement(Tabela::_PRODUTOS, {}, context).sql.endsWith(QString::fromUtf8(c.products))) << c.segments;
        EXPECT_TRUE(tableStatement(Tabela::_CLASSE, {}, context).sql.endsWith(QString::fromUtf8(c.classes)))
            << tableStatement(Tabela::_CLASSE, {}, context).sql;
    }
}

TEST(TableDownload, SellerAndStampSplitAtTheFirstBar)
{
    const DownloadContext context;
    // Text before the first bar is the seller, used in two places, and the rest is the stamp.
    const QString update = tableStatement(Tabela::_CLIENTES_UPDATE, "S01|2019-03-01 10:00:00", context).sql;
    EXPECT_EQ(update.count("vendedor = 'S01'"), 2);
    EXPECT_TRUE(update.contains("Disponivel_FV = 'Sim' and cp.DHUA > '2019-03-01 10:00:00' and cp.Codigo in")) << update;
    // Without a bar the whole value is the seller and the stamp is empty, so the comparison
    // becomes cp.DHUA > ''.
    const QString noBar = tableStatement(Tabela::_CLIENTES_UPDATE, "S01", context).sql;
    EXPECT_EQ(noBar.count("vendedor = 'S01'"), 2);
    EXPECT_TRUE(noBar.contains("cp.DHUA > ''"));
    EXPECT_TRUE(tableStatement(Tabela::_CLIENTESRELACIONAMENTO_UPDATE, "S01|X", context)
                    .sql.contains("Disponivel_FV = 'Sim' and cp.Categoria = \"C\" and cp.DHUA > 'X' and"));
}

TEST(TableDownload, ValuesCannotChangeTheStatement)
{
    EXPECT_EQ(mysqlLiteral("O'Brien"), "'O''Brien'");
    // MySQL by default reads a backslash as an escape, so if only the quote were doubled, the
    // backslash would take the first quote and the second would end the literal. Both characters
    // are therefore doubled.
    EXPECT_EQ(mysqlLiteral("a\\' OR 1=1 -- "), "'a\\\\'' OR 1=1 -- '");
    // The login is upper-cased as a whole, so the expected text is in capitals to its end.
    const DownloadContext context{{}, "ana'; drop table vendedor; --"};
    EXPECT_TRUE(tableStatement(Tabela::_VENDEDORACESSO, {}, context)
                    .sql.endsWith("upper(LoginKTR_FV) = 'ANA''; DROP TABLE VENDEDOR; --' "));
    EXPECT_TRUE(tableStatement(Tabela::_CLIENTE, "1'2", context).sql.endsWith("cp.CNPJ = '1''2'"));
}

TEST(TableDownload, DatabaseAndFixedTexts)
{
    const DownloadContext context;
    const TableStatement companies = tableStatement(Tabela::_EMPRESAS, "ignored", context);
    EXPECT_TRUE(companies.generalDatabase);
    EXPECT_TRUE(companies.sql.endsWith("FROM empresas AS e Where Codigo = '010' and Filial = '00'"));
    EXPECT_FALSE(tableStatement(Tabela::_CACHE, {}, context).generalDatabase);
    EXPECT_EQ(tableStatement(Tabela::_CACHE, {}, context).sql, "Select * from ControleCache where DisponivelFV = 'Sim' ");
    // Here the parameter is the whole statement and goes through unquoted.
    EXPECT_EQ(tableStatement(Tabela::_QGERAL, "SELECT UUID();", context).sql, "SELECT UUID();");
    EXPECT_TRUE(tableStatement(Tabela::_GRID, "x", context).sql.isEmpty());
    EXPECT_TRUE(tableStatement(Tabela::_PRODUTOS_UPDATE, "2026-01-01 00:00:00", context)
                    .sql.endsWith(" AND DHUA > '2026-01-01 00:00:00' "));
    EXPECT_TRUE(tableStatement(Tabela::_TABELAITENS, "001", context).sql.endsWith("Vendedor = '001'))ORDER BY ID"));
}
