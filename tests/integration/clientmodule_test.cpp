/*
 * Drives the remote client module against a demo server over loopback HTTP: orders, dictionary,
 * lookups, table downloads, failures, row caps and dataset layouts. The fixture reaches a server
 * through s_server and gives each test its own client and scripted message service. A test arms
 * faults on the server, calls the module, then checks the returned value, the rows and the
 * messages together, because a failure may appear as a false result, a shown text or a thrown
 * RemoteError. The tests outside the fixture build their own answer or their own server.
 */
#include "appserver.h"
#include "support/demoserversuite.h"
#include "support/loopbackserver.h"
#include "common/scriptedmessageservice.h"
#include "demodata.h"
#include "remote/clientmodule.h"
#include "remote/tabledownload.h"
#include "support/qtprinters.h"
#include "wire/datasetlist.h"
#include "wire/fdreader.h"
#include "wire/fdtables.h"
#include "wire/payload.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <httplib.h>

using namespace fv;
using namespace fv::appserver;
using namespace fv::remote;

namespace {

// s_server is used from the static settings(), so it does not belong to one test's object;
// messages and module do, and are built afresh for each test.
class ClientModuleTest : public test::DemoServerSuite {
protected:
    // Faults live in the server, not in this object, so one left armed would still be there for
    // the next test's calls.
    void TearDown() override { s_server->faults().clear(); }

    // Port 0 stands for the demo server's own port; another value points the client elsewhere, as
    // settings(1) does for a port where nobody answers.
    static ConnectionSettings settings(int port = 0)
    {
        return {"127.0.0.1", port ? port : s_server->port(),
                {wire::builtin::dataSnapUser, wire::builtin::dataSnapPassword}, 5000, {}};
    }

    // Declared before the module, which is constructed with it, so it is also destroyed after the
    // module.
    ScriptedMessageService messages;
    ClientModule module{settings(), messages};
};

} // namespace

// Follows one order from sending to cancelling. The later calls need the order.xref filled in by
// the first, so the steps cannot be reordered.
TEST_F(ClientModuleTest, OrderRoundTrip)
{
    ClientModule::NewOrder order;
    // The checks below use order.xref, the value the call returned, and not the 00000042 sent
    // here, so the test does not assume the two are equal.
    const QByteArray movim = R"({"xref":"00000042","cp":"000001","vendedor":"002","emissao":"2026-12-14",)"
                             R"("entradasaida":"2026-12-14","datalancamento":"2026-12-14","dataalteracao":"2026-12-14",)"
                             R"("hora":"09:00:00","total":10})";
    // An ASSERT, because nothing after it means anything without the order's identifiers.
    ASSERT_TRUE(module.incluiPedidoNovo(movim, {}, R"([{"codigo":"10001","data":"2026-12-14","qtde":1}])", {}, "WIN32",
                                        "NB-002|WIN32", order));
    EXPECT_EQ(order.xref.size(), 8);
    EXPECT_EQ(order.number.size(), 6);

    // Starts at 0 so that the 2 expected below can only have been written by the call.
    int situation = 0;
    EXPECT_TRUE(module.getSituacaoPedido(order.xref, situation));
    EXPECT_EQ(situation, 2);
    store::RowSet orders;
    ASSERT_TRUE(module.getPedidosVendedor("002", "", orders));
    // An exact count: it holds as long as seller 002 has no other order on this server.
    EXPECT_EQ(orders.size(), 1);
    EXPECT_EQ(orders.value(0, u"xref"), QVariant(order.xref));
    EXPECT_EQ(orders.columns().at(orders.columns().indexOf(u"Total")).declaredType, "Double");
    store::RowSet items;
    ASSERT_TRUE(module.getPedidosItensVendedor("002", "", items));
    EXPECT_EQ(items.size(), 1);
    store::RowSet installments;
    ASSERT_TRUE(module.getPedidosFinanVendedor("002", "", installments));
    EXPECT_EQ(installments.size(), 0);
    EXPECT_EQ(installments.columns().indexOf(u"Vencimento") >= 0, true); // the structure comes even without rows

    // The new situation comes back through the same variable, which goes from 2 to 7 here.
    EXPECT_TRUE(module.cancelaPedido(order.xref, "BRUNO", situation, 0));
    EXPECT_EQ(situation, 7);
    EXPECT_TRUE(module.insereNovoDispositivo("NB-002", "NOTEBOOK", "002"));
    EXPECT_TRUE(module.atualizaDHUA_Cadastros("NB-002"));
    EXPECT_TRUE(module.atualizaDHUA_Pedidos("NB-002"));
    // A true result alone does not prove success, since getDicionario also returns true after a
    // server error; the empty message list shows that no call reported one.
    EXPECT_TRUE(messages.shown().isEmpty());
}

TEST_F(ClientModuleTest, DictionaryLookupsAndTables)
{
    store::RowSet dictionary;
    ASSERT_TRUE(module.getDicionario("SELECT * FROM dicionario ORDER BY TabelaNome ASC, Tipo DESC", dictionary));
    EXPECT_GT(dictionary.size(), 80);
    EXPECT_EQ(module.openLookup("_CACHE", "", "").size(), 39); // a counter per downloadable key
    const store::RowSet company = module.getTabela("SELECT e.Codigo, e.Empresa FROM empresas AS e", true);
    // The code is text and keeps its leading zero.
    EXPECT_EQ(company.value(0, u"Codigo"), QVariant("010"));
    // These two throw when the server refuses, while the wrappers that return bool show a message
    // instead, so their callers need a handler.
    EXPECT_THROW(module.getTabela("delete from cp", false), RemoteError);
    EXPECT_THROW(module.openLookup("_NADA", "", ""), RemoteError);
}

// A fault is written as the server's class and method, an equals sign and what should happen. The
// bool wrappers turn an error answer into a shown text with a prefix, and each has its own result
// for that case.
TEST_F(ClientModuleTest, ServerErrorsShowThePrefixAndGiveTheWrappersResult)
{
    s_server->faults().add("TdmPedidos.GetSituacaoPedido=error");
    // Neither the start value 5 nor a situation from the server would pass: the wrapper must write
    // -1 when the call fails.
    int situation = 5;
    EXPECT_FALSE(module.getSituacaoPedido("00000001", situation));
    EXPECT_EQ(situation, -1);
    EXPECT_EQ(messages.texts(), QStringList{"GetSituacaoPedido : Falha simulada em TdmPedidos.GetSituacaoPedido"});

    // The texts are compared as a whole list, so each step starts with an empty one.
    messages.clear();
    s_server->faults().add("TdmPedidos.GetDicionario=error");
    // Filled with 39 rows first; with an empty set, rows left alone and rows cleared would look
    // the same.
    store::RowSet kept = module.openLookup("_CACHE", "", "");
    EXPECT_TRUE(module.getDicionario("select 1", kept)); // true after a server error; the rows stay
    EXPECT_EQ(kept.size(), 39);
    EXPECT_EQ(messages.texts(), QStringList{"GetDicionario : Falha simulada em TdmPedidos.GetDicionario"});

    messages.clear();
    // Opens a session first, so that the empty id checked at the end shows that the expiry
    // discarded it.
    ASSERT_TRUE(module.verificaServidor());
    ASSERT_FALSE(module.connection().sessionId().isEmpty());
    s_server->faults().add("TdmPedidos.GetPedidosVendedor=expire");
    store::RowSet orders;
    EXPECT_FALSE(module.getPedidosVendedor("001", "", orders));
    EXPECT_EQ(messages.texts(), QStringList{"GetPedidosVendedor : The specified session has expired due to "
                                            "inactivity or was an invalid Session ID"});
    EXPECT_TRUE(module.connection().sessionId().isEmpty()); // the next call opens a new session
}

// With no answer at all, even a bool wrapper throws. An answer that is not in the server's own
// form still counts as a server error: it is shown and gives false.
TEST_F(ClientModuleTest, TransportErrorsAndForeignAnswersAreThrown)
{
    s_server->faults().add("TdmPedidos.AtualizaDHUA_Pedidos=drop");
    EXPECT_THROW(module.atualizaDHUA_Pedidos("X"), RemoteError);

    // A server that answers plain text: the text is shown whole after the prefix.
    httplib::Server plain;
    // The pattern matches every GET path, so the test does not depend on how the client builds its
    // URL.
    plain.Get(".*", [](const httplib::Request &, httplib::Response &response) {
        response.status = 500;
        response.set_content("Internal error: banco travado", "text/plain");
    });
    // Binding on this thread makes the port known before the client is built; the other thread
    // runs only the serving loop.
    const int port = plain.bind_to_any_port("127.0.0.1");
    std::thread serving([&] { plain.listen_after_bind(); });
    ClientModule other(settings(port), messages);
    messages.clear();
    EXPECT_FALSE(other.atualizaDHUA_Cadastros("X"));
    // The prefix is not the name of the C++ method and has no space before its colon, unlike the
    // one for GetSituacaoPedido.
    EXPECT_EQ(messages.texts(), QStringList{"AtualizaUltimoAcessoCadastros: Internal error: banco travado"});
    // stop() lets the serving loop return; without it join() would wait forever, and a thread
    // destroyed unjoined ends the program.
    plain.stop();
    serving.join();
}

TEST_F(ClientModuleTest, ServerAvailabilityTriesTwice)
{
    EXPECT_TRUE(module.servidorOnline());
    EXPECT_TRUE(messages.shown().isEmpty());

    ClientModule offline(settings(1), messages); // nothing listens on port 1
    EXPECT_FALSE(offline.servidorOnline());
    // One message per attempt: a warning that announces the retry, then an error when the second
    // attempt fails too.
    ASSERT_EQ(messages.shown().size(), 2);
    EXPECT_EQ(messages.shown()[0].kind, ScriptedMessageService::Kind::Warning);
    // The break is LF followed by CR, in that order, and the comparison is exact.
    EXPECT_EQ(messages.shown()[0].text, "Servidor Off-Line ou sem conexão com a internet!\n\rTentando novamente...");
    EXPECT_EQ(messages.shown()[1].kind, ScriptedMessageService::Kind::Error);
    EXPECT_EQ(messages.shown()[1].text, "Servidor Off-Line ou sem conexão com a internet!");
}

// An answer must carry exactly one dataset: none, two, or one that cannot be read are each a
// RemoteError.
TEST(SingleDataset, OtherThanOneDatasetIsAnError)
{
    // One Int32 column A with one row holding 1, the value read back below.
    wire::FdTable table{"T", {{"A", wire::FdDataType::Int32}}, {{1}}, {"rsUnchanged"}};
    const QByteArray payload = wire::encodePayload(wire::writeDocument(wire::documentOf({table}).value()).value());
    const auto list = [&](const QList<wire::NamedPayload> &datasets) {
        // Wrapping the text in an array and taking element 0 out again gives a QJsonValue,
        // whatever form the list itself has.
        return QJsonDocument::fromJson("[" + wire::writeDataSetList(datasets, wire::ListLayout::Newer) + "]").array().at(0);
    };
    EXPECT_EQ(singleDataset(list({{"Q", payload}})).value(0, 0).toInt(), 1);
    EXPECT_THROW(singleDataset(list({})), RemoteError);
    EXPECT_THROW(singleDataset(list({{"Q1", payload}, {"Q2", payload}})), RemoteError);
    // The count is right here, so the refusal comes from the content and not from the number of
    // datasets.
    EXPECT_THROW(singleDataset(list({{"Q", "bm90IHppcA=="}})), RemoteError);
}

TEST_F(ClientModuleTest, EveryDownloadableTableComesFromTheDemoCompany)
{
    const DownloadContext context{"\"1\", \"2\"", "bruno@vesmarino.com.br"};
    // An argument of two parts joins them with a bar. atLeast is a lower bound, and 0 lets a table
    // come without rows although its column must still be there. An empty column skips that check.
    struct Case {
        Tabela tabela;
        const char *argument;
        int atLeast;
        const char *column; // one the local table needs
    };
    const Case cases[] = {
        {Tabela::_EMPRESAS, "", 1, "logonfetop"}, {Tabela::_CACHE, "", 39, "NomeTabela"},
        {Tabela::_CATEGORIA, "", 1, "descricao"}, {Tabela::_CFOP, "", 3, "Codigo"},
        {Tabela::_CLASSE, "", 2, "descricao"}, {Tabela::_CLASSFISCAL, "", 1, "NCM"},
        {Tabela::_CLIENTES, "002", 50, "CondicaoEspecial"}, {Tabela::_CLIENTES_UPDATE, "002|2026-11-30 00:00:00", 50, "DHUA"},
        {Tabela::_CLIENTECONTATOS, "000003", 1, "contato_nome"}, {Tabela::_CLIENTESCONTATO, "002", 10, "cliente"},
        {Tabela::_CLIENTESCONTATO_UPDATE, "002|2026-11-30 00:00:00", 10, "Cliente"},
        {Tabela::_CLIENTESRELACIONAMENTO, "002", 0, "clienterel"},
        {Tabela::_CLIENTESRELACIONAMENTO_UPDATE, "002|2026-11-30", 0, "clienterel"},
        {Tabela::_CORRETOR, "002", 1, "Nome"}, {Tabela::_CPAGTO, "", 3, "Descricao"}, {Tabela::_CPAGTOITENS, "", 5, "Dias"},
        {Tabela::_CSTICMS, "", 4, "descricao"}, {Tabela::_CSTIPI, "", 2, "CSTIPI"}, {Tabela::_CSTISS, "", 1, "CST_ISS"},
        {Tabela::_CSTORIGEM, "", 2, "Codigo"}, {Tabela::_CSTPIS, "", 2, "CSTPIS"}, {Tabela::_DEF_BC, "", 1, "Codigo"},
        {Tabela::_DEF_BC_ITENS, "002", 8, "Aliq_ICMS"}, {Tabela::_DEF_BC_ITENS_TIPO, "", 2, "Tipo"},
        {Tabela::_DEF_PISCOFINS, "", 1, "Codigo"}, {Tabela::_DEF_PISCOFINS_ITENS, "", 4, "COFINS"},
        {Tabela::_DEF_PISCOFINS_TIPO, "", 1, "Tipo"}, {Tabela::_FABRICANTE, "", 2, "descricao"},
        {Tabela::_FPAGTO, "", 3, "Descricao"}, {Tabela::_GRUPOCLIFOR, "", 2, "descricao"},
        {Tabela::_GRUPOSUBGRUPO, "", 1, "id_parent"}, {Tabela::_LOCAIS, "", 1, "Descricao"},
        {Tabela::_MUNICIPIOS, "002", 5, "IBGE"}, {Tabela::_NATRECEITA, "", 1, "Codigo"}, {Tabela::_OBS, "", 1, "Texto"},
        {Tabela::_OCORR, "", 3, "ID_Ocorr"}, {Tabela::_PARAMETROS, "", 1, "QtdeDigitosUnitario"},
        {Tabela::_PARAMETROSEMAIL, "", 1, "AssuntoPedido"}, {Tabela::_PORTADOR, "", 3, "Descricao"},
        {Tabela::_PRODUTOS, "", 150, "DisponivelRemoto"}, {Tabela::_PRODUTOS_UPDATE, "2026-11-30 00:00:00", 150, "NCM"},
        {Tabela::_ROTAS, "", 0, "descricao"}, {Tabela::_ROTASITENS, "", 0, "Cliente"}, {Tabela::_SALDOS, "", 150, "Saldo_Reservado"},
        {Tabela::_SALDOS_UPDATE, "2026-11-30 00:00:00", 150, "Saldo_atual"}, {Tabela::_SEGMENTO, "", 3, "Segmento"},
        {Tabela::_SITUACAOLCTOPED, "", 8, "Situacao"}, {Tabela::_TABELA, "002", 2, "Descricao"},
        {Tabela::_TABELAITENS, "002", 4, "Desc1"}, {Tabela::_TABELAVENDEDOR, "002", 1, "Vendedor"},
        {Tabela::_TIPOCLI, "", 2, "Descricao"}, {Tabela::_TIPOFRETE, "", 3, "ID_TipoFrete"},
        {Tabela::_TIPOLCTO, "", 2, "Seq"}, {Tabela::_TIPOMOV, "", 2, "Especie"}, {Tabela::_UF, "", 3, "Nome"},
        {Tabela::_UNIDADE, "", 3, "descricao"}, {Tabela::_VENDEDOR, "002", 2, "SyncObrigatoria"},
        {Tabela::_VENDEDORACESSO, "", 1, "PermiteAcessoKTR_FV"}, {Tabela::_VENDEDORUFS, "002", 2, "UF"},
        {Tabela::_VENDEDORCODIGOS, "002", 1, "VendedorExterno"}, {Tabela::_VENDEDORSEGMENTO, "002", 2, "ID_Segmento"},
        {Tabela::_VENDEDORCLIENTES, "002", 0, "Cliente"}, {Tabela::_QGERAL, "SELECT UUID();", 1, ""},
    };
    // EXPECT rather than ASSERT, with the table's name in the output, so one run reports every
    // table that fails.
    for (const Case &c : cases) {
        const store::RowSet rows = getTabela(module, c.tabela, QString::fromUtf8(c.argument), context);
        EXPECT_GE(rows.size(), c.atLeast) << tabelaName(c.tabela).toStdString();
        if (*c.column) {
            EXPECT_TRUE(rows.columns().contains(QString::fromLatin1(c.column))) << tabelaName(c.tabela).toStdString();
        }
    }
    // The single-customer download takes a cnpj, so the first customer of seller 001 supplies one
    // that exists.
    const store::RowSet customer = getTabela(module, Tabela::_CLIENTE, getTabela(module, Tabela::_CLIENTES, "001", context)
                                                                             .value(0, u"cnpj").toString(), context);
    EXPECT_EQ(customer.size(), 1);
    EXPECT_THROW(getTabela(module, Tabela::_GRID, "", context), RemoteError); // no statement for it
}

// Every reader of a dataset answer refuses a table of more rows than the
// settings' cap, and a caller's own cap lowers it but never raises it.
TEST_F(ClientModuleTest, EveryDatasetReaderRefusesMoreRowsThanTheCap)
{
    ConnectionSettings oneRow = settings();
    oneRow.maxAnswerRows = 1;
    ClientModule capped(oneRow, messages);
    const QString refusal = "A resposta do servidor traz mais de 1 linhas numa tabela, além do limite desta leitura.";
    // Two rows are the smallest answer that a cap of 1 must refuse.
    const QString sellerStates = tableStatement(Tabela::_VENDEDORUFS, "002", {}).sql; // two rows
    store::RowSet rows;
    // Covers both sources of the cap. "a pedido" passes 1 to a client with the default settings;
    // "sem subir o limite" passes 10 to the client capped at 1, which must still refuse at 1.
    const std::pair<const char *, std::function<void()>> readers[] = {
        {"getTabela", [&] { capped.getTabela(sellerStates, false); }},
        {"getTabelaRows", [&] { capped.getTabelaRows(sellerStates, false); }},
        {"getTabela a pedido", [&] { module.getTabela(sellerStates, false, 1); }},
        {"getTabela sem subir o limite", [&] { capped.getTabela(sellerStates, false, 10); }},
        {"openLookup", [&] { capped.openLookup("_CACHE", "", ""); }},
        {"getDicionario", [&] { capped.getDicionario("SELECT * FROM dicionario", rows); }},
    };
    for (const auto &[name, read] : readers) {
        SCOPED_TRACE(name);
        try {
            read();
            ADD_FAILURE() << "read past the cap";
        } catch (const RemoteError &error) {
            // The text is compared because a RemoteError with another cause would otherwise pass
            // as a refusal; it also shows that the cap in force was 1.
            EXPECT_EQ(QString::fromUtf8(error.what()), refusal);
        }
    }
    // The cap is inclusive: two rows pass with a cap of 2.
    EXPECT_EQ(module.getTabela(sellerStates, false, 2).size(), 2);
}

TEST(ClientModuleLayouts, EveryDatasetLayoutOfTheServerReads)
{
    for (wire::ListLayout layout : {wire::ListLayout::Newer, wire::ListLayout::Older, wire::ListLayout::Plain}) {
        // The layout is part of the server's configuration, so each round starts its own server
        // and client.
        test::LoopbackServer server(test::LoopbackServer::demoCompany(),
                                    [layout](ServerConfig &config) { config.layout = layout; });
        ScriptedMessageService messages;
        ClientModule module({"127.0.0.1", server.port(), {wire::builtin::dataSnapUser, wire::builtin::dataSnapPassword}, 5000, {}},
                            messages);
        const store::RowSet sellers = getTabela(module, Tabela::_VENDEDORUFS, "002", {});
        EXPECT_EQ(sellers.size(), 2) << int(layout);
        store::RowSet orders;
        EXPECT_TRUE(module.getPedidosVendedor("001", "", orders)) << int(layout);
        EXPECT_EQ(module.openLookup("_CACHE", "", "").size(), 39) << int(layout);
    }
}
