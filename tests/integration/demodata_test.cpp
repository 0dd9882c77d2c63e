/*
 * Checks that the demo company's server answers what a client sends it, and that its data is
 * enough to work with. The first part sends statements and calls over loopback HTTP and decodes
 * the answers back into tables, including orders received, repeated, cancelled and refused. The
 * second part runs back-office commands on a second connection to the server's file and looks for
 * their effect through the server. The last part loads a device from the demo company and enters
 * an order on it, with prices, services, installments and e-mail templates.
 */
#include "appserver.h"
#include "common/sessionsettings.h"
#include "mail/mailtext.h"
#include "orders/orderentrypresenter.h"
#include "orders/orderheaderrules.h"
#include "orders/orderinstallmentspresenter.h"
#include "orders/orderitemspresenter.h"
#include "orders/orderservicespresenter.h"
#include "store/audit.h"
#include "support/demoserversuite.h"
#include "support/orderfixture.h"
#include "support/tableupdaterig.h"
#include "support/loopbackserver.h"
#include "backoffice.h"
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
class DemoServer : public test::DemoServerSuite {
protected:
    // Sends one SQL statement as the input of GetTabela and unwraps the answer in layers: the
    // first element of "result" is a dataset list, its first dataset holds a payload, and the
    // payload's first table is returned. A status other than 200 is reported with the statement
    // but does not stop the test.
    static wire::FdTable select(const QString &statement, bool general = false)
    {
        httplib::Client client("127.0.0.1", s_server->port());
        client.set_basic_auth(wire::builtin::dataSnapUser.toStdString(), wire::builtin::dataSnapPassword.toStdString());
        const auto path = wire::buildRequest({"TdmLookUps", "GetTabela", wire::Verb::Get, {statement, general}}, {}).path;
        const auto answer = client.Get(path.toStdString());
        EXPECT_EQ(answer->status, 200) << answer->body << "\n" << statement;
        const QJsonObject body = QJsonDocument::fromJson(QByteArray::fromStdString(answer->body)).object();
        const auto datasets = wire::readDataSetList(body.value("result").toArray().at(0));
        // An answer that holds no dataset list gives a table without rows or columns, so a caller
        // should check the size before it indexes a row.
        if (!datasets)
            return {};
        return wire::tablesOfPayload(datasets.value().value(0).payload).value().value(0);
    }
    // Runs any server method and returns the whole "result" array, in which the output values come
    // before the method's own result: GetSituacaoPedido gives [2, true], for example. It expects
    // status 200, so a call that should fail with another status has to be sent by hand.
    static QJsonArray call(const wire::RestCall &call)
    {
        httplib::Client client("127.0.0.1", s_server->port());
        client.set_basic_auth(wire::builtin::dataSnapUser.toStdString(), wire::builtin::dataSnapPassword.toStdString());
        const wire::HttpRequest request = wire::buildRequest(call, {});
        // The verb comes from the built request, not from the caller: orders travel as a POST with
        // their body, the short queries as a GET with the inputs in the path.
        const auto answer = request.method == "POST"
                                ? client.Post(request.path.toStdString(), request.body.toStdString(), "text/plain;charset=UTF-8")
                                : client.Get(request.path.toStdString());
        EXPECT_EQ(answer->status, 200) << answer->body;
        return QJsonDocument::fromJson(QByteArray::fromStdString(answer->body)).object().value("result").toArray();
    }
    // Takes one column out of a table by name, whatever its case, because the statements and the
    // tests spell the same column differently.
    static QVariantList column(const wire::FdTable &table, const QString &name)
    {
        QVariantList values;
        // For an unknown name the search ends one past the last column, and value() then gives an
        // invalid QVariant for each row. A misspelt name therefore shows up as wrong values rather
        // than as a crash.
        const auto at = std::find_if(table.columns.begin(), table.columns.end(),
                                     [&](const wire::FdColumn &c) { return c.name.compare(name, Qt::CaseInsensitive) == 0; });
        for (const QVariantList &row : table.rows)
            values.append(row.value(int(at - table.columns.begin())));
        return values;
    }

    // The condition that limits customers to a seller: states from vendedoruf, the Disponivel_FV
    // flag, and segments shared with vendedorsegmento. arg() fills both places of %1 with the same
    // seller. Tests extend the clause by replacing the text of its Disponivel_FV part, so that
    // wording must stay as it is.
    static QString customerScope(const QString &seller)
    {
        return QStringLiteral("WHERE cp.uf IN (Select uf from vendedoruf where vendedor = '%1' ) and Disponivel_FV = 'Sim' "
                              "and cp.Codigo in (select Cliente from cpsegmentos where ID_Segmento in ( SELECT ID_Segmento "
                              "from vendedorsegmento where vendedor = '%1' ))")
            .arg(seller);
    }

};

} // namespace

// Both documents end in two modulo 11 check digits. For 11222333 with branch 0001 the weighted sum
// is 102, which leaves 3 and gives 11 - 3 = 8; with the 8 added the sum is 120, which leaves 10
// and gives 1, hence 81. For 111444777 the sums 162 and 204 leave 8 and 6, hence 35.
TEST(DemoDocuments, CnpjAndCpfCarryValidCheckDigits)
{
    EXPECT_EQ(cnpjFor(11222333), "11.222.333/0001-81");
    EXPECT_EQ(cpfFor(111444777), "111.444.777-35");
    // A number with fewer than eight digits must still fill the whole mask, with zeros in front.
    EXPECT_TRUE(QRegularExpression(R"(^\d{2}\.\d{3}\.\d{3}/0001-\d{2}$)").match(cnpjFor(7)).hasMatch());
}

TEST_F(DemoServer, CustomerScopeKeepsTheSellersStatesAndSegments)
{
    const wire::FdTable customers = select("SELECT cp.codigo, cp.nome, cp.uf, cp.cnpj, cp.limitecredito, cp.DHUA FROM cp "
                                           + customerScope("001"));
    ASSERT_GT(customers.rows.size(), 10);
    for (const QVariant &uf : column(customers, "uf"))
        EXPECT_EQ(uf, QVariant("MG"));
    // Columns 4 and 5 are limitecredito and DHUA in the order of the statement. Their wire types
    // are checked, not just their values: money has to arrive as a decimal and the stamp as a date
    // with time.
    EXPECT_EQ(customers.columns.at(4).type, wire::FdDataType::FmtBCD);
    EXPECT_EQ(customers.columns.at(5).type, wire::FdDataType::DateTime);
    const wire::FdTable wider = select("SELECT cp.codigo FROM cp " + customerScope("002"));
    EXPECT_GT(wider.rows.size(), customers.rows.size()); // two states and two segments
    // The clause is copied and given a lower limit on DHUA, as an update asks just for changed
    // customers. No customer in this scope is stamped after 2026-12-01 09:00:00, so the answer is
    // empty.
    const wire::FdTable updated = select("SELECT cp.codigo FROM cp " + QString(customerScope("002")).replace(
        "Disponivel_FV = 'Sim'", "Disponivel_FV = 'Sim' and cp.DHUA > '2026-12-01 09:00:00'"));
    EXPECT_TRUE(updated.rows.isEmpty());
}

// The balance statement joins each stock row with a subquery that sums branch 00 and place 01 by
// the first five characters of the code. The server has to accept it as written, with left() and
// with "152" in double quotes as a text.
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
        // Codes beginning with 9 are excluded by the statement itself.
        EXPECT_FALSE(code.toString().startsWith(u'9'));
        EXPECT_EQ(code.toString().toInt() % 2, 0) << code.toString().toStdString(); // manufacturer 152: even codes
    }
    // removeDuplicates works in place, so the codes are copied; if the copy keeps its size, no
    // product came twice out of the grouping.
    QStringList distinct;
    for (const QVariant &code : codes)
        distinct.append(code.toString());
    distinct.removeDuplicates();
    EXPECT_EQ(distinct.size(), codes.size()); // one row per product
}

// Sends the statements that tie a seller to its codes, price tables, login and company, then the
// list of cache counters.
TEST_F(DemoServer, SellerPriceAndCompanyStatements)
{
    const wire::FdTable sellers = select("Select * from vendedor where codigo in ( SELECT VendedorExterno from "
                                         "vendedorCodigos where Vendedor = '001' ) or Codigo in ( SELECT VendedorInterno "
                                         "from vendedorCodigos where Vendedor = '001' )");
    // Seller 001 brings its external code 001 and its internal code 901, found through either half
    // of the OR. The statement has no ORDER BY, yet the list is compared in order, so this also
    // rests on the order in which the server returns the rows.
    EXPECT_EQ(column(sellers, "Codigo"), (QVariantList{"001", "901"}));

    const wire::FdTable items = select("Select * from tabelaprecositens Where Codigo in ( SELECT codigo from "
                                       "tabelaprecosvendedor where vendedor IN ( SELECT vendedorexterno from "
                                       "vendedorcodigos where Vendedor = '002'))ORDER BY ID");
    EXPECT_EQ(items.rows.size(), 4); // both tables of seller 002, a discount item per class each

    // The statement puts the stored login in capitals, so the text to compare must be in capitals
    // too.
    const wire::FdTable access = select("Select Codigo, nome, LoginKTR_FV, SenhaKTR_FV, PermiteAcessoKTR_FV, Ativo, "
                                        "SyncObrigatoria from vendedor where upper(LoginKTR_FV) = 'ANA@VESMARINO.COM.BR' ");
    EXPECT_EQ(column(access, "Codigo"), QVariantList{"001"});

    // Sent with the second input of GetTabela set to true, unlike the other statements of this
    // test. Index 2 in the check below is apelido, the third column selected.
    const wire::FdTable company = select("SELECT e.Codigo, e.Empresa, e.apelido, e.filial, e.cnpj, e.logonfeleft, "
                                         "e.logonfetop FROM empresas AS e Where Codigo = '010' and Filial = '00'",
                                         true);
    ASSERT_EQ(company.rows.size(), 1);
    EXPECT_EQ(company.rows[0][2], QVariant("Vesmarino"));

    // A counter per key the client loads; a table that loads with another key's group has none.
    const wire::FdTable cache = select("Select Tabela from ControleCache where DisponivelFV = 'Sim' ");
    // An exact count, so a counter added to or removed from the demo company has to be matched
    // here.
    EXPECT_EQ(cache.rows.size(), 39);
    QStringList keys;
    for (const QVariantList &row : cache.rows)
        keys.append(row[0].toString());
    for (const char *key : {"_CLIENTES", "_PRODUTOS", "_VENDEDOR", "_PARAMETROS", "_DEF_BC", "_TABELA", "_CFOP"})
        EXPECT_TRUE(keys.contains(QString::fromLatin1(key))) << key;
    for (const char *key : {"_CLIENTESCONTATO", "_TABELAITENS", "_VENDEDORUFS", "_VENDEDORACESSO"})
        EXPECT_FALSE(keys.contains(QString::fromLatin1(key))) << key;
}

namespace {
// Builds the IncluiPedido call for one small order. The provisional key goes into the header
// alone; the items and the installment carry 00000007 whatever key is passed. Tests replace single
// inputs by position: 0 is the header, 1 the customer, 2 the items, 3 the installments, followed
// by the platform and the device.
wire::RestCall orderCall(const QString &provisional, const QString &device)
{
    // The last field names a column the server's table does not have. The order is still accepted
    // in the tests below, so an unknown field must not make the insert fail.
    const QByteArray movim = QStringLiteral(R"({"xref":"%1","filial":"00","tipomov":"010","cp":"900001","vendedor":"001",)"
                                            R"("emissao":"2026-12-14","entradasaida":"2026-12-20","datalancamento":"2026-12-14",)"
                                            R"("dataalteracao":"2026-12-14","hora":"10:00:00","total":150.5,"id_situacao":1,)"
                                            R"("id_tipolancamento":1,"obs_new":null,"coluna_que_o_servidor_nao_tem":"x"})")
                                 .arg(provisional)
                                 .toUtf8();
    // The customer has the same code, 900001, as the header's "cp": a customer registered on the
    // device travels with its order and ends up in the server's cp table.
    const QByteArray customer = R"({"codigo":"900001","nome":"Cliente Novo do Tablet","uf":"MG","cnpj":"11.222.333/0001-81"})";
    // The figures agree with the header: 10 x 15.05 = 150.5, and the second item adds nothing as
    // its price is 0.
    const QByteArray items = R"([{"xref":"00000007","item":1,"codigo":"10001","data":"2026-12-14","qtde":10,"unitario":15.05,)"
                             R"("total":150.5,"itemsaida":"M"},{"xref":"00000007","item":2,"codigo":"10002","data":"2026-12-14",)"
                             R"("qtde":1,"unitario":0,"total":0,"itemsaida":"M"}])";
    // One installment over the full 150.5, due 30 days after the issue date: 2026-12-14 plus 30
    // days is 2027-01-13.
    const QByteArray installments = R"([{"xref":"00000007","parcela":1,"valor":150.5,"dias":30,)"
                                    R"("vencimento":"2027-01-13","vencoriginal":"2027-01-13"}])";
    return {"TServerMethods1", "IncluiPedido", wire::Verb::Post,
            {wire::JsonText{movim}, wire::JsonText{customer}, wire::JsonText{items}, wire::JsonText{installments},
             QString("WIN32"), device}};
}
} // namespace

// Follows one order through the server: received, sent again, read back by its seller, and
// cancelled.
TEST_F(DemoServer, OrdersAreReceivedOnceAndComeBackToTheirSeller)
{
    const QJsonArray first = call(orderCall("00000007", "NOTEBOOK-ANA|WIN32"));
    // The answer has four parts: the order's key on the server with eight characters, a number
    // with six that is stored as NFiscal, a third text that is not empty, and whether it
    // succeeded.
    ASSERT_EQ(first.size(), 4);
    EXPECT_TRUE(first[3].toBool());
    const QString xref = first[0].toString();
    EXPECT_EQ(xref.size(), 8);
    EXPECT_EQ(first[1].toString().size(), 6);
    EXPECT_FALSE(first[2].toString().isEmpty());

    const QJsonArray again = call(orderCall("00000007", "NOTEBOOK-ANA|WIN32"));
    EXPECT_EQ(again, first); // the same device and key: the first answer, no second order
    // The provisional key alone does not identify an order. Two devices may both number theirs
    // 00000007, so another device's order is a new one with its own key.
    const QJsonArray otherDevice = call(orderCall("00000007", "NOTEBOOK-BRUNO|WIN32"));
    EXPECT_NE(otherDevice[0].toString(), xref);

    const wire::FdTable orders = select(QStringLiteral("select xref, NFiscal, ID_Situacao, CP, Total from movim where xref = '%1'").arg(xref));
    ASSERT_EQ(orders.rows.size(), 1);
    EXPECT_EQ(orders.rows[0][1], QVariant(first[1].toString()));
    // The header was sent with situation 1 and is stored with 2.
    EXPECT_EQ(orders.rows[0][2].toInt(), 2);
    EXPECT_DOUBLE_EQ(orders.rows[0][4].toDouble(), 150.5);
    // The items and the installment were sent with xref 00000007 and are found here under the
    // server's key, so the server must put its own key on them when it stores the order.
    EXPECT_EQ(select(QStringLiteral("select count(*) from movimmater where xref = '%1'").arg(xref)).rows[0][0].toInt(), 2);
    EXPECT_EQ(select(QStringLiteral("select count(*) from movimdupls where Xref = '%1'").arg(xref)).rows[0][0].toInt(), 1);
    EXPECT_EQ(select("select nome from cp where codigo = '900001'").rows.value(0).value(0), QVariant("Cliente Novo do Tablet"));

    const QJsonArray situation = call({"TdmPedidos", "GetSituacaoPedido", wire::Verb::Get, {xref}});
    EXPECT_EQ(situation, (QJsonArray{2, true}));
    // An unknown order is answered with 0 and false in a normal 200 answer, not with an HTTP
    // error.
    EXPECT_EQ(call({"TdmPedidos", "GetSituacaoPedido", wire::Verb::Get, {QString("99999999")}}), (QJsonArray{0, false}));

    // Asks for seller 001's orders, items or installments, depending on the method. An empty stamp
    // asks for everything; a given one limits the answer to what changed later, so a date in 2999
    // leaves nothing.
    auto datasetOf = [&](const char *method, const QString &stamp) {
        const QJsonArray result = call({"TdmPedidos", method, wire::Verb::Get, {QString("001"), stamp}});
        const auto lists = wire::readDataSetList(result.at(0));
        return wire::tablesOfPayload(lists.value().at(0).payload).value().at(0);
    };
    const wire::FdTable sellerOrders = datasetOf("GetPedidosVendedor", "");
    // Two orders are left from the three calls, since the repeated one added nothing. Each has two
    // items and one installment, which makes 4 and 2 below. The counts assume that this server
    // holds no other order of seller 001.
    EXPECT_EQ(sellerOrders.rows.size(), 2);
    EXPECT_EQ(datasetOf("GetPedidosItensVendedor", "").rows.size(), 4);
    EXPECT_EQ(datasetOf("GetPedidosFinanVendedor", "").rows.size(), 2);
    EXPECT_TRUE(datasetOf("GetPedidosVendedor", "2999-01-01 00:00:00").rows.isEmpty());

    // Cancelling answers with the new situation, 7, which a later query must also give. It also
    // leaves one row in movimocorrencia for the order.
    EXPECT_EQ(call({"TdmPedidos", "CancelaPedido", wire::Verb::Get, {xref, QString("ANA"), qint64(0)}}), (QJsonArray{7, true}));
    EXPECT_EQ(call({"TdmPedidos", "GetSituacaoPedido", wire::Verb::Get, {xref}}), (QJsonArray{7, true}));
    EXPECT_EQ(select(QStringLiteral("select count(*) from movimocorrencia where XRef = '%1'").arg(xref)).rows[0][0].toInt(), 1);
    EXPECT_EQ(call({"TdmPedidos", "CancelaPedido", wire::Verb::Get, {QString("99999999"), QString("ANA"), qint64(0)}}),
              (QJsonArray{0, false}));
}

// A header of JSON null is refused in a normal answer: three empty texts and false, with status
// 200, which call() expects. An order that fails while it is being stored gets status 500 instead,
// as a later test checks.
TEST_F(DemoServer, OrderWithoutHeaderIsRefused)
{
    wire::RestCall empty = orderCall("x", "D|WIN32");
    empty.inputs[0] = wire::JsonText{"null"};
    EXPECT_EQ(call(empty), (QJsonArray{"", "", "", false}));
}

// Covers the list of devices with its two download stamps, and the dictionary from which clients
// create their tables.
TEST_F(DemoServer, DevicesAndTheDictionary)
{
    EXPECT_EQ(call({"TdmPedidos", "InsereNovoDispositivo", wire::Verb::Get, {QString("DEV-1"), QString("NOTEBOOK"), QString("001")}}),
              QJsonArray{true});
    EXPECT_EQ(call({"TdmPedidos", "AtualizaDHUA_Cadastros", wire::Verb::Get, {QString("DEV-1")}}), QJsonArray{true});
    // DEV-2 was never registered with InsereNovoDispositivo, and yet it appears as the second row:
    // stamping an unknown device adds it.
    EXPECT_EQ(call({"TdmPedidos", "AtualizaDHUA_Pedidos", wire::Verb::Get, {QString("DEV-2")}}), QJsonArray{true});
    const wire::FdTable devices = select("select Dispositivo, Vendedor, DHUA_Cadastros, DHUA_Pedidos from dispositivos order by 1");
    ASSERT_EQ(devices.rows.size(), 2);
    EXPECT_EQ(devices.rows[0][1], QVariant("001"));
    // The two stamps are independent. DEV-1 has just the one for registrations and DEV-2 just the
    // one for orders, so the other column stays null on DEV-2.
    EXPECT_FALSE(devices.rows[0][2].isNull());
    EXPECT_TRUE(devices.rows[1][2].isNull());
    EXPECT_FALSE(devices.rows[1][3].isNull());

    const QJsonArray result = call({"TdmPedidos", "GetDicionario", wire::Verb::Get,
                                    {QString("SELECT * FROM dicionario ORDER BY TabelaNome ASC, Tipo DESC")}});
    const wire::FdTable dictionary = wire::tablesOfPayload(wire::readDataSetList(result.at(0)).value().at(0).payload).value().at(0);
    QStringList tables;
    // Column 1 is the table's name, 2 the kind of entry and 3 its SQL. Entries of other kinds may
    // share the table's name, so the kind is checked as well.
    for (const QVariantList &row : dictionary.rows)
        if (row[2] == QVariant("table"))
            tables.append(row[1].toString());
    for (const char *table : {"controlecache", "versao", "empresas", "usuarios", "vendedor", "movim", "movimmater", "movimdupls"})
        EXPECT_TRUE(tables.contains(QString::fromLatin1(table))) << table;
    const auto movim = std::find_if(dictionary.rows.begin(), dictionary.rows.end(), [](const QVariantList &row) {
        return row[1] == QVariant("movim") && row[2] == QVariant("table");
    });
    // Stops the test here if there is no such entry, because the next line reads through the
    // iterator.
    ASSERT_NE(movim, dictionary.rows.end());
    EXPECT_TRUE((*movim)[3].toString().startsWith("CREATE TABLE movim (xref VARCHAR(8) NOT NULL PRIMARY KEY"));
}

// Changes stock, a price, the customers and a cache counter with back-office commands while the
// server is running, and expects statements sent to that server to see them.
TEST(BackOffice, ChangesMadeWhileTheServerRunsReachTheIncrementalStatements)
{
    // A server of its own, since the commands change data that tests on a shared server count on.
    test::LoopbackServer server(test::LoopbackServer::demoCompany());
    auto office = ServerDatabase::open(server.databaseFile()).value(); // a second connection, as the admin command has

    // The commands stamp the rows they change with a later DHUA, so a filter on this instant
    // returns the changes and leaves out the rows the demo company started with.
    const QString stamp = "2026-12-01 09:00:00";
    const auto run = [&](const QStringList &command) { return runBackOffice(*office, command); };
    EXPECT_TRUE(run({"estoque", "10002", "77"}));
    EXPECT_TRUE(run({"preco", "10002", "12.34"}));
    const Result<QString> added = run({"cliente", "Mercado Novo Horizonte Ltda", "MG", "1"});
    ASSERT_TRUE(added) << added.error();
    EXPECT_TRUE(run({"cache", "_CLIENTES"}));

    httplib::Client client("127.0.0.1", server.port());
    client.set_basic_auth(wire::builtin::dataSnapUser.toStdString(), wire::builtin::dataSnapPassword.toStdString());
    // Does the same unwrapping as the fixture's select, which is not available in a plain TEST,
    // and against this test's own server. It checks nothing itself: an answer that cannot be
    // decoded ends at the value() calls.
    auto select = [&](const QString &statement) {
        const auto path = wire::buildRequest({"TdmLookUps", "GetTabela", wire::Verb::Get, {statement, false}}, {}).path;
        const auto answer = client.Get(path.toStdString());
        const QJsonObject body = QJsonDocument::fromJson(QByteArray::fromStdString(answer->body)).object();
        return wire::tablesOfPayload(wire::readDataSetList(body.value("result").toArray().at(0)).value().at(0).payload)
            .value()
            .at(0);
    };
    // Decimals arrive as text with four places, so the 77 given to the command is compared as
    // 77.0000.
    EXPECT_EQ(select("select codigo, Saldo_atual from saldos where DHUA > '" + stamp + "' and local = '01'").rows,
              (QList<QVariantList>{{"10002", QVariant("77.0000")}}));
    EXPECT_EQ(select("select codigo, precoVenda from produto where DHUA > '" + stamp + "'").rows.value(0).value(1),
              QVariant("12.3400"));
    EXPECT_EQ(select("select count(*) from cp where DHUA > '" + stamp + "' and uf = 'MG'").rows[0][0].toInt(), 1);
    EXPECT_EQ(select("select ID from controlecache where Tabela = '_CLIENTES'").rows[0][0].toInt(), 4);

    // An order the client sent moves on; unknown keys and values are refused.
    const QJsonArray order = [&] {
        // The lambda is called at once and sends an order straight to this server. Its first
        // result is the key the commands below need.
        const wire::HttpRequest request = wire::buildRequest(orderCall("00000001", "D|WIN32"), {});
        return QJsonDocument::fromJson(QByteArray::fromStdString(
                                           client.Post(request.path.toStdString(), request.body.toStdString(), "text/plain")->body))
            .object()
            .value("result")
            .toArray();
    }();
    EXPECT_TRUE(run({"situacao", order[0].toString(), "6"}));
    EXPECT_EQ(select("select ID_Situacao from movim where xref = '" + order[0].toString() + "'").rows[0][0].toInt(), 6);
    // One bad argument at a time: a situation 9, an order that does not exist, a product that does
    // not exist, a price that is not a number, an unknown cache key and an unknown command. Each
    // must give a failed result instead of changing something.
    for (const QStringList &bad : {QStringList{"situacao", order[0].toString(), "9"}, QStringList{"situacao", "nada", "4"},
                                   QStringList{"preco", "nada", "1"}, QStringList{"preco", "10002", "caro"},
                                   QStringList{"cache", "_NADA"}, QStringList{"voar"}})
        EXPECT_FALSE(run(bad)) << bad.join(' ').toStdString();
}

// The company adds a column to one table of the dictionary; every other statement is
// as it was (the devices' rebuild of the table is the table update's test).
TEST(BackOffice, DictionaryColumnChangesOneStatement)
{
    test::LoopbackServer server(test::LoopbackServer::demoCompany());
    auto office = ServerDatabase::open(server.databaseFile()).value();
    const auto run = [&](const QStringList &command) { return runBackOffice(*office, command); };
    // Lists the dictionary as "name:SQL" in a fixed order, by name and then kind, so that two
    // lists taken at different times can be compared index by index.
    const auto statements = [&] {
        QStringList texts;
        const store::RowSet rows =
            office->company().db.query(u"SELECT Nome || ':' || SQL FROM dicionario ORDER BY Nome, Tipo");
        for (int i = 0; i < rows.size(); ++i)
            texts.append(rows.value(i, 0).toString());
        return texts;
    };
    const QStringList before = statements();
    const QString usuarios = office->company()
                                 .db.scalar(u"SELECT SQL FROM dicionario WHERE Tipo = 'table' AND Nome = 'usuarios'")
                                 .toString();

    // The table is given in capitals although the dictionary has it in small letters; the command
    // has to find it all the same.
    const Result<QString> done = run({"dicionario", "USUARIOS", "Apelido"});
    ASSERT_TRUE(done) << done.error();
    const QStringList after = statements();
    // Must stop the test on a difference, since the loop below uses one index for both lists.
    ASSERT_EQ(after.size(), before.size());
    QStringList changed;
    for (qsizetype i = 0; i < after.size(); ++i)
        if (after.at(i) != before.at(i))
            changed.append(after.at(i));
    ASSERT_EQ(changed.size(), 1);
    // chopped(1) takes off the closing parenthesis so that the new column can go before it: a
    // statement ending in "x TEXT)" becomes "x TEXT, Apelido TEXT)".
    EXPECT_EQ(changed.at(0), "usuarios:" + usuarios.chopped(1) + ", Apelido TEXT)");

    // Refused are a column that now exists and differs just in case, an unknown table, names that
    // are not a plain identifier and a missing argument. The name ends up inside a CREATE TABLE
    // statement, so text such as "x); DROP TABLE cp; --" must not get that far.
    for (const QStringList &bad :
         {QStringList{"dicionario", "usuarios", "apelido"}, QStringList{"dicionario", "usuarios", "login"},
          QStringList{"dicionario", "nada", "Coluna"}, QStringList{"dicionario", "usuarios", "a b"},
          QStringList{"dicionario", "usuarios", "x); DROP TABLE cp; --"}, QStringList{"dicionario", "usuarios"}})
        EXPECT_FALSE(run(bad)) << bad.join(' ').toStdString();
    // Compared with the list after the accepted change: the refused commands must leave that
    // column in place and add nothing.
    EXPECT_EQ(statements(), after);
}

// Runs the download statements with fixed texts as they are sent, including double-quoted values,
// odd spacing and trailing blanks, so the server has to take them without tidying.
TEST_F(DemoServer, EveryFixedDownloadStatementRunsOnTheDemoCompany)
{
    struct Case {
        const char *statement;
        // A lower limit, not an exact count, so the demo company can grow. With 0 the statement
        // has to run but may return nothing, as with the two whose condition is 1=2.
        int atLeast;
    };
    const Case cases[] = {
        {"Select * from ControleCache where DisponivelFV = 'Sim' ", 1},
        {"Select * from categorias ", 1},
        {"Select * from cfop where codigo like '5%' or Codigo like '6%' ", 3},
        {"Select * from classfiscal ", 1},
        {"Select * from condicaopagto where ExportaPalm = \"Sim\" ", 3},
        {"Select * from condicaopagtoitens ", 1},
        {"Select * from codigotributario ", 1},
        {"Select * from codigotributarioipi WHERE Tipo_E_S = 'S' ", 2},
        {"Select * from codigotributarioiss ", 1},
        {"Select * from codigotributarioorigem ", 1},
        {"Select * from codigotributariopiscofins WHERE Tipo_E_S = 'S' ", 2},
        {"Select * from basereduz ", 1},
        {"Select * from basereduzitem where UF in ( Select uf from vendedoruf where vendedor = '001' )", 4},
        {"Select * from basereduztipo ", 1},
        {"Select * from basepiscofins ", 1},
        {"Select * from basepiscofins_itens ", 4},
        {"Select * from basepiscofinstipo ", 1},
        {"Select * from fabricante WHERE codigo in (\"151\", \"152\") ", 2},
        {"Select * from formapagto ", 1},
        {"Select * from grupoclifor ", 1},
        {"Select gs.* from gruposubgrupo gs left join produto p on p.ID_Grupo = gs.ID_Grupo WHERE LENGTH(p.Codigo) = 5 "
         "and p.DisponivelRemoto = \"Sim\" AND p.fabricante in (\"151\",\"152\")      GROUP BY p.ID_Grupo", 1},
        {"Select c.* from classe c left join produto p on p.classe = c.codigo WHERE LENGTH(p.Codigo) = 5 and "
         "p.DisponivelRemoto = 'Sim' AND p.fabricante in (\"152\") GROUP BY p.Classe", 2},
        {"Select * from locais where codigo = \"01\" ", 1},
        {"Select * from municipios Where UF in ( Select uf from vendedoruf where vendedor = '002' )", 5},
        {"Select * from codigonaturezareceita ", 1},
        {"Select * from observacoes ", 1},
        {"Select * from tipoocorrencia ", 1},
        {"Select * from parametros where filial = \"00\" ", 1},
        {"Select * from parametros_email ", 1},
        {"Select * from portador ", 1},
        {"Select r.* FROM Rota r where 1=2  ", 0},
        {"Select * from rota_itens WHERE 1 = 2", 0},
        {"Select * from segmento ", 3},
        {"Select * from situacaolancamento where situacaoPed = \"Sim\" ", 8},
        {"Select * from tabelaprecos Where Codigo in ( SELECT codigo from tabelaprecosvendedor where vendedor IN ( "
         "SELECT vendedorexterno from vendedorcodigos where Vendedor = '001'))", 1},
        {"Select * from tabelaprecosvendedor WHERE Vendedor in ( SELECT vendedorexterno from vendedorcodigos where "
         "Vendedor = '001')", 1},
        {"Select * from tipocliente ", 1},
        {"Select * from tipofrete ", 1},
        {"Select * from tipolancamento WHERE Disponivel_KTR_FV = 'Sim' ", 2},
        {"Select * from tipooperacao WHERE Codigo in ('001', '010')  ", 2},
        {"Select * from uf  ", 3},
        {"Select * from unidade ", 1},
        {"Select * from corretores where Corretor in ( select corretor from vendedorcodigos where vendedor = '001' )", 1},
        {"Select * from vendedorUF where Vendedor = '002' ", 2},
        {"Select * from vendedorcodigos where Vendedor = '001' ", 1},
        {"Select * from vendedorsegmento where Vendedor = '002' ", 2},
        {"Select * from vendedorclientes where Vendedor = '001' ", 0},
        {"select * from contatos Where Cliente = '000003'", 1},
    };
    for (const Case &c : cases) {
        const wire::FdTable table = select(QString::fromUtf8(c.statement));
        EXPECT_GE(table.rows.size(), c.atLeast) << c.statement;
        // The columns must be described even when there are no rows. For the cases with a minimum
        // of 0, this is also what tells an empty table from an answer that could not be decoded.
        EXPECT_FALSE(table.columns.isEmpty()) << c.statement;
    }
}

// Asks for each column by name instead of with an asterisk, so a column the server's produto table
// lacks makes the statement fail rather than go unnoticed.
TEST_F(DemoServer, ProductStatementHasEveryColumnTheClientReads)
{
    QStringList columns;
    for (const char *column :
         {"codigo", "CodigoPalm", "descricao", "referencia", "codigobarras", "CodigoFabricante", "unidade", "pesoL", "pesoB",
          "ID_Grupo", "grupo", "subgrupo", "gruposubgrupo", "classfiscal", "fabricante", "Categoria", "Classe", "ipi",
          "precoVenda", "precovendaAnterior", "DataUltimoPreco", "desconto", "QtdeEmbalagem", "datacadastro", "comissao",
          "ipi_sobre_icms_st", "tipomater", "DefinicaoBC", "CalculaQtdePorPeso", "PesoPorM", "AreaTamLinear", "TipoItem",
          "iss", "Ativo", "DefinicaoPisCofins", "Produto_Aplicacao", "CSTIPIDefault", "UsaMateriaPrimaImportada",
          "Nro_FCI", "Percent_FCI", "Custo_FCI", "NCM", "ControlaMarcaModelo", "DisponivelRemoto", "DHUA"})
        columns.append(QStringLiteral("P.") + QLatin1String(column));
    const wire::FdTable products = select("SELECT " + columns.join(", ")
                                          + " FROM produto AS P WHERE LENGTH(p.Codigo) = 5 and p.DisponivelRemoto = 'Sim' "
                                            "AND p.Ativo = 'Sim' AND p.fabricante in (\"151\",\"152\")");
    // One result column for each of the 45 names above; the two numbers have to be changed
    // together.
    EXPECT_EQ(products.columns.size(), 45);
    EXPECT_GT(products.rows.size(), 150);
    EXPECT_LT(products.rows.size(), 200); // inactive ones are left out
}

// An order that fails while it is being stored must be undone as a whole: no header, no record of
// its receipt, and a server that still answers.
TEST_F(DemoServer, AnOrderThatCannotBeStoredLeavesNothingBehind)
{
    wire::RestCall broken = orderCall("00000099", "QUEBRADO|WIN32");
    broken.inputs[2] = wire::JsonText{R"([{"codigo":"10001","qtde":1},{"codigo":"10002","data":null}])"}; // "data" is required
    // Counted before and compared afterwards, because orders from other tests may already be on
    // this server.
    const int ordersBefore = select("select count(*) from movim").rows[0][0].toInt();
    // Sent by hand because call() expects status 200, and here 500 with a text in "error" is the
    // right answer.
    httplib::Client client("127.0.0.1", s_server->port());
    client.set_basic_auth(wire::builtin::dataSnapUser.toStdString(), wire::builtin::dataSnapPassword.toStdString());
    const wire::HttpRequest request = wire::buildRequest(broken, {});
    const auto answer = client.Post(request.path.toStdString(), request.body.toStdString(), "text/plain");
    EXPECT_EQ(answer->status, 500);
    EXPECT_FALSE(QJsonDocument::fromJson(QByteArray::fromStdString(answer->body)).object().value("error").toString().isEmpty());
    EXPECT_EQ(select("select count(*) from movim").rows[0][0].toInt(), ordersBefore);
    // The receipt must go as well as the order. A device that repeats a key already received gets
    // the first answer back, so a leftover record could stand in the way of sending the order
    // again.
    EXPECT_EQ(select("select count(*) from pedidosrecebidos where Dispositivo = 'QUEBRADO|WIN32'").rows[0][0].toInt(), 0);
    EXPECT_EQ(call({"DSAdmin", "GetPlatformName", wire::Verb::Get, {}}), QJsonArray{"win32"}); // and the server goes on
}

// Covers statements the client puts together from parts: a customer by its document, tables
// limited by the seller's customers, and updates limited by a stamp.
TEST_F(DemoServer, ComposedCustomerAndUpdateStatements)
{
    // The document is read from the server first, so the test does not depend on which number the
    // demo company gave customer 000004.
    const QString cnpj = select("select cnpj from cp where codigo = '000004'").rows[0][0].toString();
    EXPECT_EQ(select("SELECT cp.codigo, cp.nome FROM cp WHERE cp.CNPJ = '" + cnpj + "'").rows.value(0).value(0),
              QVariant("000004"));

    const QString scope = "SELECT CODIGO FROM cp WHERE cp.uf IN (Select uf from vendedoruf where vendedor = '002' ) and "
                          "Disponivel_FV = 'Sim' and cp.Codigo in (select Cliente from cpsegmentos where ID_Segmento in "
                          "( SELECT ID_Segmento from vendedorsegmento where vendedor = '002' ))";
    EXPECT_GT(select("select * from contatos Where Cliente IN ( " + scope + " )").rows.size(), 10);
    // replace() changes the string it is called on, so it works on a copy and `scope` stays as it
    // was. The answer may have no rows; that its columns are described shows that the nested
    // statement ran.
    const QString related = QString(scope).replace("Disponivel_FV = 'Sim'", "Disponivel_FV = 'Sim' and cp.Categoria = \"C\"");
    EXPECT_FALSE(select("SELECT * from relacionamentoCP where cliente in ( " + related + " )").columns.isEmpty());

    const QString products = "SELECT P.codigo, P.DHUA FROM produto AS P WHERE LENGTH(p.Codigo) = 5 and "
                             "p.DisponivelRemoto = 'Sim' AND p.Ativo = 'Sim'";
    // The two limits enclose the demo data: its products are stamped after 2026-11-30 00:00:00 and
    // none after 2026-12-01 08:00:00. The first load would therefore be followed by an empty
    // update.
    EXPECT_GT(select(products + " AND DHUA > '2026-11-30 00:00:00' ").rows.size(), 100);
    EXPECT_TRUE(select(products + " AND DHUA > '2026-12-01 08:00:00' ").rows.isEmpty());

    // The stamp is tested on the outer stock row and not inside the subquery, so a product with a
    // changed row still comes with the sum over all of its rows. arg() replaces %1 and leaves the
    // % in '9%' alone, as no digit follows it.
    const QString balances =
        "select left(s.codigo,5)AS Codigo, a.Saldo_atual, a.Saldo_Reservado, a.DHUA from saldos s left join produto p on "
        "s.codigo = p.codigo left join ( Select sum(Saldo_atual) AS Saldo_atual, sum(Saldo_Reservado) as Saldo_Reservado, "
        "DHUA, filial, local, codigo from saldos where filial = '00' and local = '01' GROUP BY left(codigo,5) ) as A on "
        "s.Filial = a.Filial and s.Local = a.local and left(s.codigo,5) = left(a.codigo,5) where s.DHUA > '%1' and "
        "s.filial = '00' and s.local = '01' AND p.Ativo = 'Sim' AND s.Codigo not like '9%' "
        "GROUP BY left(s.codigo, 5) ORDER by left(s.codigo, 5)";
    EXPECT_GT(select(QString(balances).arg("2026-11-30 00:00:00")).rows.size(), 100);
    EXPECT_TRUE(select(QString(balances).arg("2026-12-01 08:00:00")).rows.isEmpty());
}

namespace {

// The order entry's presenters over a device's database.
struct OrderEntry {
    // Both references are kept, so the database and the messages must outlive this object. The
    // entry is created before anything else uses it, and the header rules get the hooks of the
    // items before the lines are loaded.
    explicit OrderEntry(store::Database &db, MessageService &messages) : db(db), messages(messages)
    {
        session.empresaAtual = QStringLiteral("010");
        entry.create();
        rules.setLineHooks(items.headerHooks());
        items.reload();
    }
    store::Database &db;
    MessageService &messages;
    // Members are built in the order they are declared. The audit takes the session, the entry
    // takes the audit, and the rules, items and installments take the entry, so moving one above
    // what it uses would hand over an object that is not built yet.
    SessionSettings session = test::orderSession();
    store::Audit audit{db, session, messages};
    orders::OrderEntryPresenter entry{db, messages, session, audit, nullptr};
    orders::OrderHeaderRules rules{db, messages, entry};
    test::ScriptedStockDialog stock;
    orders::OrderItemsPresenter items{entry, db, messages, session, stock};
    orders::OrderInstallmentsPresenter installments{entry, db, messages};
};

// A seller's device after its first load of the demo company, with the order
// entry over it: what a newcomer tries first.
class DemoDevice : public test::TableUpdateRig {
protected:
    // The segments are passed as a ready list of quoted values, "1", "2", and not as separate
    // items. The defaults describe seller 002, who has two segments; a derived fixture gives
    // another seller.
    explicit DemoDevice(QString seller = QStringLiteral("002"), QString segments = QStringLiteral("\"1\", \"2\""))
        : m_seller(std::move(seller)), m_segments(std::move(segments))
    {}

    void SetUp() override
    {
        // The base class prepares the session and data first; the seller is set after that and
        // before the load, which takes its limits from the session. The order entry comes last,
        // because its constructor already works on the loaded tables. Messages are cleared at the
        // end so that a test sees just its own.
        TableUpdateRig::SetUp();
        session.vendedor = m_seller;
        session.download.segmentosVendedor = m_segments;
        ASSERT_EQ(run(sync::UpdateMode::CargaInicialCadastros), sync::UpdateOutcome::Completed)
            << messages.texts().join('|').toStdString();
        order = std::make_unique<OrderEntry>(data.db(), messages);
        messages.clear();
    }

    // On the segment a new order starts with, the seller has a price table
    // with a percentage: a product for one of the seller's customers is
    // priced with it at once.
    void expectANewOrderPricesAProduct()
    {
        // 'M' marks the materials, which go on the items tab; the services, marked 'S', have a tab
        // of their own. The lowest code is taken so that each run uses the same product.
        const QString product = first(u"SELECT codigo FROM produto WHERE TipoItem = 'M' ORDER BY codigo");
        ASSERT_FALSE(product.isEmpty());
        newOrderFor(m_seller);
        // The new order starts on segment 2 for both sellers, also for 001, whose own list of
        // segments has just 1.
        ASSERT_EQ(order->entry.document().header.value(u"ID_Segmento").toInt(), 2);
        const store::RowSet tables = order->rules.tabelas();
        ASSERT_GT(tables.size(), 0);
        // A table with a percentage of 0 would let the price check below pass without the table
        // having had any effect, so none of the seller's tables may have it.
        for (int i = 0; i < tables.size(); ++i)
            EXPECT_GT(tables.value(i, u"Percentual").toDouble(), 0)
                << tables.value(i, u"Codigo").toString().toStdString();
        ASSERT_TRUE(order->rules.setTabela(tables.value(0, u"Codigo").toString()));

        const int line = order->items.addLine();
        ASSERT_GE(line, 0);
        // setCodigo gives a false value when the code was taken without trouble. The line's
        // customer discount must then equal the percentage of the chosen table, and no message may
        // have been shown.
        EXPECT_FALSE(order->items.setCodigo(line, product)) << messages.texts().join('|').toStdString();
        EXPECT_DOUBLE_EQ(orders::valueOf(order->items.line(line).descCli), tables.value(0, u"Percentual").toDouble());
        EXPECT_TRUE(messages.texts().isEmpty()) << messages.texts().join('|').toStdString();
    }

    QString first(QStringView sql) { return data.db().scalar(sql).toString(); }

    // A new order for the first active customer of `seller`, as the customer search gives it.
    void newOrderFor(const QString &seller)
    {
        // novo() answers with the field to go to next; Unchanged means that no new order was
        // started. The ASSERT macros return from the function they stand in, which is why helpers
        // like this one are void.
        ASSERT_NE(order->entry.novo(), orders::OrderEntryPresenter::Focus::Unchanged);
        const std::optional<store::Row> customer =
            data.db().firstRow(u"SELECT codigo, uf, SuspensaoIPI, tp_cliente FROM cp WHERE vendedor = ? AND "
                               u"ativo = 'True' ORDER BY codigo",
                               {seller});
        ASSERT_TRUE(customer) << seller.toStdString();
        // The state, the IPI suspension and the customer type go in together with the code, since
        // the rules take them from the caller as the search result would give them.
        ASSERT_TRUE(order->rules.trocaCliente(customer->text(u"codigo"), customer->text(u"uf"),
                                              customer->text(u"SuspensaoIPI"), customer->text(u"tp_cliente")));
        ASSERT_EQ(order->entry.document().header.text(u"Vendedor"), seller);
    }

    // Made in SetUp after the load. As a member of the derived class it is destroyed before the
    // base class members, the database and the messages it refers to.
    std::unique_ptr<OrderEntry> order;

private:
    QString m_seller;
    QString m_segments;
};

// Repeats the pricing check for a seller with a single segment, through the same load and the same
// helper.
class SellerOneDevice : public DemoDevice {
protected:
    SellerOneDevice() : DemoDevice(QStringLiteral("001"), QStringLiteral("\"1\"")) {}
};

} // namespace

TEST_F(DemoDevice, ANewOrderPricesAProductOnItsFirstSegment)
{
    expectANewOrderPricesAProduct();
}

TEST_F(SellerOneDevice, ANewOrderPricesAProductOnItsFirstSegment)
{
    expectANewOrderPricesAProduct();
}

// The services tab has services to type: they carry ISS into the order, and
// withheld ISS leaves the installments short of the total by that ISS.
TEST_F(DemoDevice, ServicesCarryIssAndTheirIssCanBeWithheldFromTheInstallments)
{
    const QStringList services = [&] {
        QStringList codes;
        const store::RowSet rows = data.db().query(u"SELECT codigo FROM produto WHERE TipoItem = 'S' ORDER BY codigo");
        for (int i = 0; i < rows.size(); ++i)
            codes.append(rows.value(i, 0).toString());
        return codes;
    }();
    // Has to stop the test here, as first(2) below requires at least two elements.
    ASSERT_GE(services.size(), 2);
    newOrderFor("002");
    ASSERT_TRUE(order->rules.setTabela(order->rules.tabelas().value(0, u"Codigo").toString()));
    // A material goes into the order beside the services, so that the order's total can be told
    // from the total of its services further down.
    const int material = order->items.addLine();
    ASSERT_FALSE(
        order->items.setCodigo(material, first(u"SELECT codigo FROM produto WHERE TipoItem = 'M' ORDER BY codigo")))
        << messages.texts().join('|').toStdString();

    orders::OrderServicesPresenter &tab = order->items.services();
    for (const QString &code : services.first(2)) {
        const int line = tab.addLine();
        ASSERT_GE(line, 0);
        // As with the items, a false value from the setters means the entry was accepted. The code
        // brings the description and the ISS rate, and the quantity makes the line count in the
        // totals.
        ASSERT_FALSE(tab.setCodigo(line, code)) << messages.texts().join('|').toStdString();
        ASSERT_FALSE(tab.setQtde(line, 2)) << messages.texts().join('|').toStdString();
        EXPECT_GT(tab.line(line).iss, 0) << code.toStdString();
        EXPECT_FALSE(tab.line(line).descricao.isEmpty()) << code.toStdString();
    }
    const store::Row &header = order->entry.document().header;
    const double valorIss = header.value(u"ValorISS").toDouble();
    EXPECT_GT(header.value(u"TotalServico").toDouble(), 0);
    EXPECT_GT(valorIss, 0);
    EXPECT_GT(header.value(u"Total").toDouble(), header.value(u"TotalServico").toDouble());

    // A condition with three installments is chosen by its number of them and not by its code, so
    // the count of 3 below follows from the query.
    order->entry.setHeaderValue(QStringLiteral("CondicaoPagto"),
                                first(u"SELECT codigo FROM condicaopagto WHERE Parcelas = 3"));
    order->entry.setHeaderValue(QStringLiteral("FormaPagto"), first(u"SELECT Codigo FROM formapagto ORDER BY Codigo"));
    order->entry.setHeaderValue(QStringLiteral("Portador"), first(u"SELECT Codigo FROM portador ORDER BY Codigo"));
    // This is the switch under test: with "Sim" the ISS is kept out of what the customer pays in
    // installments. It has to be set before criarParcelas, which divides the amount.
    order->entry.setHeaderValue(QStringLiteral("ReterISSFinan"), QStringLiteral("Sim"));
    ASSERT_FALSE(order->installments.criarParcelas()) << messages.texts().join('|').toStdString();
    EXPECT_EQ(order->installments.count(), 3);
    // With a total of 100 and ISS of 5, the three installments would add up to 95. The tolerance
    // of half a cent allows for the rounding of doubles while still catching a missing cent.
    EXPECT_NEAR(order->installments.totalValor(), header.value(u"Total").toDouble() - valorIss, 0.005);
}

// What the customer receives: the templates the company sends hold only
// placeholders that are filled.
TEST_F(DemoDevice, TheEmailTemplatesLeaveNoPlaceholderUnfilled)
{
    const std::optional<store::Row> templates =
        data.db().firstRow(u"SELECT AssuntoPedido, EmailBodyPedido FROM parametros_email");
    ASSERT_TRUE(templates);
    // The values are matched by position, not by name, so their order must follow that of the
    // struct: the date and order number come first, the customer's name and document last.
    const mail::FilledTemplates filled =
        mail::fillTemplates(templates->text(u"AssuntoPedido"), templates->text(u"EmailBodyPedido"),
                            {"14/12/2026", "000123", "Vesmarino", "17.452.309/0001-00", "062.145.331.0098",
                             "Padaria Ouro", "11.222.333/0001-81"});
    for (const QString &text : {filled.subject, filled.body}) {
        // Placeholders are written with a double underscore, so one left in the text is a
        // placeholder that nothing filled. The check for blank text keeps an empty template from
        // passing just because it has none.
        EXPECT_FALSE(text.contains(u"__")) << text.toStdString();
        EXPECT_FALSE(text.trimmed().isEmpty());
    }
    // The other direction: the values must really appear, with the order number in the subject and
    // the date and both names in the body.
    EXPECT_TRUE(filled.subject.contains(u"000123"));
    for (const char *value : {"14/12/2026", "Vesmarino", "Padaria Ouro"})
        EXPECT_TRUE(filled.body.contains(QString::fromLatin1(value))) << value;
}
