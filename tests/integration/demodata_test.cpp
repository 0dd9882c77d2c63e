#include "appserver.h"
#include "demodata.h"
#include "support/qtprinters.h"
#include "wire/datasetlist.h"
#include "wire/decoding.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <httplib.h>

using namespace fv;
using namespace fv::appserver;

namespace {

// The demo company served on loopback; statements travel as the client sends them.
class DemoServer : public testing::Test {
protected:
    static void SetUpTestSuite()
    {
        s_dir = new QTemporaryDir;
        auto database = ServerDatabase::open(s_dir->filePath("demo.db"), true).value();
        const Result<void> seeded = seedDatabase(*database, Scale::Demo);
        ASSERT_TRUE(seeded) << seeded.error();
        ServerConfig config;
        config.port = 0;
        config.sessionPort = 0;
        s_server = new AppServer(config, std::move(database));
        ASSERT_TRUE(s_server->start());
    }
    static void TearDownTestSuite()
    {
        s_server->stop();
        delete s_server;
        delete s_dir;
    }

    static wire::FdTable select(const QString &statement, bool general = false)
    {
        httplib::Client client("127.0.0.1", s_server->port());
        client.set_basic_auth(wire::builtin::dataSnapUser.toStdString(), wire::builtin::dataSnapPassword.toStdString());
        const auto path = wire::buildRequest({"TdmLookUps", "GetTabela", wire::Verb::Get, {statement, general}}, {}).path;
        const auto answer = client.Get(path.toStdString());
        EXPECT_EQ(answer->status, 200) << answer->body << "\n" << statement;
        const QJsonObject body = QJsonDocument::fromJson(QByteArray::fromStdString(answer->body)).object();
        const auto datasets = wire::readDataSetList(body.value("result").toArray().at(0));
        if (!datasets)
            return {};
        return wire::tablesOfPayload(datasets.value().value(0).payload).value().value(0);
    }
    static QVariantList column(const wire::FdTable &table, const QString &name)
    {
        QVariantList values;
        const auto at = std::find_if(table.columns.begin(), table.columns.end(),
                                     [&](const wire::FdColumn &c) { return c.name.compare(name, Qt::CaseInsensitive) == 0; });
        for (const QVariantList &row : table.rows)
            values.append(row.value(int(at - table.columns.begin())));
        return values;
    }

    static QString customerScope(const QString &seller)
    {
        return QStringLiteral("WHERE cp.uf IN (Select uf from vendedoruf where vendedor = '%1' ) and Disponivel_FV = 'Sim' "
                              "and cp.Codigo in (select Cliente from cpsegmentos where ID_Segmento in ( SELECT ID_Segmento "
                              "from vendedorsegmento where vendedor = '%1' ))")
            .arg(seller);
    }

    static inline QTemporaryDir *s_dir = nullptr;
    static inline AppServer *s_server = nullptr;
};

} // namespace

TEST(DemoDocuments, CnpjAndCpfCarryValidCheckDigits)
{
    EXPECT_EQ(cnpjFor(11222333), "11.222.333/0001-81");
    EXPECT_EQ(cpfFor(111444777), "111.444.777-35");
    EXPECT_TRUE(QRegularExpression(R"(^\d{2}\.\d{3}\.\d{3}/0001-\d{2}$)").match(cnpjFor(7)).hasMatch());
}

TEST_F(DemoServer, CustomerScopeKeepsTheSellersStatesAndSegments)
{
    const wire::FdTable customers = select("SELECT cp.codigo, cp.nome, cp.uf, cp.cnpj, cp.limitecredito, cp.DHUA FROM cp "
                                           + customerScope("001"));
    ASSERT_GT(customers.rows.size(), 10);
    for (const QVariant &uf : column(customers, "uf"))
        EXPECT_EQ(uf, QVariant("MG"));
    EXPECT_EQ(customers.columns.at(4).type, wire::FdDataType::FmtBCD);
    EXPECT_EQ(customers.columns.at(5).type, wire::FdDataType::DateTime);
    const wire::FdTable wider = select("SELECT cp.codigo FROM cp " + customerScope("002"));
    EXPECT_GT(wider.rows.size(), customers.rows.size()); // two states and two segments
    const wire::FdTable updated = select("SELECT cp.codigo FROM cp " + QString(customerScope("002")).replace(
        "Disponivel_FV = 'Sim'", "Disponivel_FV = 'Sim' and cp.DHUA > '2026-12-01 09:00:00'"));
    EXPECT_TRUE(updated.rows.isEmpty());
}

TEST_F(DemoServer, BalancesAreSummedPerProductForOneBranchAndPlace)
{
    const QString balances =
        "select left(s.codigo,5)AS Codigo, a.Saldo_atual, a.Saldo_Reservado, a.DHUA from saldos s left join produto p on "
        "s.codigo = p.codigo left join ( Select sum(Saldo_atual) AS Saldo_atual, sum(Saldo_Reservado) as Saldo_Reservado, "
        "DHUA, filial, local, codigo from saldos where filial = '00' and local = '01' GROUP BY left(codigo,5) ) as A on "
        "s.Filial = a.Filial and s.Local = a.local and left(s.codigo,5) = left(a.codigo,5) where s.filial = '00' and "
        "s.local = '01' AND p.Ativo = 'Sim' AND s.Codigo not like '9%' AND p.fabricante in (\"152\") "
        "GROUP BY left(s.codigo, 5) ORDER by left(s.codigo, 5)";
    const wire::FdTable rows = select(balances);
    ASSERT_GT(rows.rows.size(), 50);
    const QVariantList codes = column(rows, "Codigo");
    for (const QVariant &code : codes) {
        EXPECT_EQ(code.toString().size(), 5);
        EXPECT_FALSE(code.toString().startsWith(u'9'));
        EXPECT_EQ(code.toString().toInt() % 2, 0) << code.toString().toStdString(); // manufacturer 152: even codes
    }
    QStringList distinct;
    for (const QVariant &code : codes)
        distinct.append(code.toString());
    distinct.removeDuplicates();
    EXPECT_EQ(distinct.size(), codes.size()); // one row per product
}

TEST_F(DemoServer, SellerPriceAndCompanyStatements)
{
    const wire::FdTable sellers = select("Select * from vendedor where codigo in ( SELECT VendedorExterno from "
                                         "vendedorCodigos where Vendedor = '001' ) or Codigo in ( SELECT VendedorInterno "
                                         "from vendedorCodigos where Vendedor = '001' )");
    EXPECT_EQ(column(sellers, "Codigo"), (QVariantList{"001", "901"}));

    const wire::FdTable items = select("Select * from tabelaprecositens Where Codigo in ( SELECT codigo from "
                                       "tabelaprecosvendedor where vendedor IN ( SELECT vendedorexterno from "
                                       "vendedorcodigos where Vendedor = '002'))ORDER BY ID");
    EXPECT_EQ(items.rows.size(), 400); // both tables of seller 002, 200 products each

    const wire::FdTable access = select("Select Codigo, nome, LoginKTR_FV, SenhaKTR_FV, PermiteAcessoKTR_FV, Ativo, "
                                        "SyncObrigatoria from vendedor where upper(LoginKTR_FV) = 'ANA@VESMARINO.COM.BR' ");
    EXPECT_EQ(column(access, "Codigo"), QVariantList{"001"});

    const wire::FdTable company = select("SELECT e.Codigo, e.Empresa, e.apelido, e.filial, e.cnpj, e.logonfeleft, "
                                         "e.logonfetop FROM empresas AS e Where Codigo = '010' and Filial = '00'",
                                         true);
    ASSERT_EQ(company.rows.size(), 1);
    EXPECT_EQ(company.rows[0][2], QVariant("Vesmarino"));

    const wire::FdTable cache = select("Select * from ControleCache where DisponivelFV = 'Sim' ");
    EXPECT_EQ(cache.rows.size(), 8);
}
