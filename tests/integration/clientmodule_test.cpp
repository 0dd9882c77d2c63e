#include "appserver.h"
#include "common/scriptedmessageservice.h"
#include "demodata.h"
#include "remote/clientmodule.h"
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

class ClientModuleTest : public testing::Test {
protected:
    static void SetUpTestSuite()
    {
        s_dir = new QTemporaryDir;
        auto database = ServerDatabase::open(s_dir->filePath("demo.db"), true).value();
        ASSERT_TRUE(seedDatabase(*database, Scale::Demo));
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
    void TearDown() override { s_server->faults().clear(); }

    static ConnectionSettings settings(int port = 0)
    {
        return {"127.0.0.1", port ? port : s_server->port(),
                {wire::builtin::dataSnapUser, wire::builtin::dataSnapPassword}, 5000, {}};
    }

    ScriptedMessageService messages;
    ClientModule module{settings(), messages};
    static inline QTemporaryDir *s_dir = nullptr;
    static inline AppServer *s_server = nullptr;
};

} // namespace

TEST_F(ClientModuleTest, OrderRoundTrip)
{
    ClientModule::NewOrder order;
    const QByteArray movim = R"({"xref":"00000042","cp":"000001","vendedor":"002","emissao":"2026-12-14",)"
                             R"("entradasaida":"2026-12-14","datalancamento":"2026-12-14","dataalteracao":"2026-12-14",)"
                             R"("hora":"09:00:00","total":10})";
    ASSERT_TRUE(module.incluiPedidoNovo(movim, {}, R"([{"codigo":"10001","data":"2026-12-14","qtde":1}])", {}, "WIN32",
                                        "NB-002|WIN32", order));
    EXPECT_EQ(order.xref.size(), 8);
    EXPECT_EQ(order.number.size(), 6);

    int situation = 0;
    EXPECT_TRUE(module.getSituacaoPedido(order.xref, situation));
    EXPECT_EQ(situation, 2);
    store::RowSet orders;
    ASSERT_TRUE(module.getPedidosVendedor("002", "", orders));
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

    EXPECT_TRUE(module.cancelaPedido(order.xref, "BRUNO", situation, 0));
    EXPECT_EQ(situation, 7);
    EXPECT_TRUE(module.insereNovoDispositivo("NB-002", "NOTEBOOK", "002"));
    EXPECT_TRUE(module.atualizaDHUA_Cadastros("NB-002"));
    EXPECT_TRUE(module.atualizaDHUA_Pedidos("NB-002"));
    EXPECT_TRUE(messages.shown().isEmpty());
}

TEST_F(ClientModuleTest, DictionaryLookupsAndTables)
{
    store::RowSet dictionary;
    ASSERT_TRUE(module.getDicionario("SELECT * FROM dicionario ORDER BY TabelaNome ASC, Tipo DESC", dictionary));
    EXPECT_GT(dictionary.size(), 80);
    EXPECT_EQ(module.openLookup("_CACHE", "", "").size(), 8);
    const store::RowSet company = module.getTabela("SELECT e.Codigo, e.Empresa FROM empresas AS e", true);
    EXPECT_EQ(company.value(0, u"Codigo"), QVariant("010"));
    EXPECT_THROW(module.getTabela("delete from cp", false), RemoteError);
    EXPECT_THROW(module.openLookup("_NADA", "", ""), RemoteError);
}

TEST_F(ClientModuleTest, ServerErrorsShowThePrefixAndGiveTheWrappersResult)
{
    s_server->faults().add("TdmPedidos.GetSituacaoPedido=error");
    int situation = 5;
    EXPECT_FALSE(module.getSituacaoPedido("00000001", situation));
    EXPECT_EQ(situation, -1);
    EXPECT_EQ(messages.texts(), QStringList{"GetSituacaoPedido : Falha simulada em TdmPedidos.GetSituacaoPedido"});

    messages.clear();
    s_server->faults().add("TdmPedidos.GetDicionario=error");
    store::RowSet kept = module.openLookup("_CACHE", "", "");
    EXPECT_TRUE(module.getDicionario("select 1", kept)); // true after a server error; the rows stay
    EXPECT_EQ(kept.size(), 8);
    EXPECT_EQ(messages.texts(), QStringList{"GetDicionario : Falha simulada em TdmPedidos.GetDicionario"});

    messages.clear();
    ASSERT_TRUE(module.verificaServidor());
    ASSERT_FALSE(module.connection().sessionId().isEmpty());
    s_server->faults().add("TdmPedidos.GetPedidosVendedor=expire");
    store::RowSet orders;
    EXPECT_FALSE(module.getPedidosVendedor("001", "", orders));
    EXPECT_EQ(messages.texts(), QStringList{"GetPedidosVendedor : The specified session has expired due to "
                                            "inactivity or was an invalid Session ID"});
    EXPECT_TRUE(module.connection().sessionId().isEmpty()); // the next call opens a new session
}

TEST_F(ClientModuleTest, TransportErrorsAndForeignAnswersAreThrown)
{
    s_server->faults().add("TdmPedidos.AtualizaDHUA_Pedidos=drop");
    EXPECT_THROW(module.atualizaDHUA_Pedidos("X"), RemoteError);

    // A server that answers plain text: the text is shown whole after the prefix.
    httplib::Server plain;
    plain.Get(".*", [](const httplib::Request &, httplib::Response &response) {
        response.status = 500;
        response.set_content("Internal error: banco travado", "text/plain");
    });
    const int port = plain.bind_to_any_port("127.0.0.1");
    std::thread serving([&] { plain.listen_after_bind(); });
    ClientModule other(settings(port), messages);
    messages.clear();
    EXPECT_FALSE(other.atualizaDHUA_Cadastros("X"));
    EXPECT_EQ(messages.texts(), QStringList{"AtualizaUltimoAcessoCadastros: Internal error: banco travado"});
    plain.stop();
    serving.join();
}

TEST_F(ClientModuleTest, ServerAvailabilityTriesTwice)
{
    EXPECT_TRUE(module.servidorOnline());
    EXPECT_TRUE(messages.shown().isEmpty());

    ClientModule offline(settings(1), messages); // nothing listens on port 1
    EXPECT_FALSE(offline.servidorOnline());
    ASSERT_EQ(messages.shown().size(), 2);
    EXPECT_EQ(messages.shown()[0].kind, ScriptedMessageService::Kind::Warning);
    EXPECT_EQ(messages.shown()[0].text, "Servidor Off-Line ou sem conexão com a internet!\n\rTentando novamente...");
    EXPECT_EQ(messages.shown()[1].kind, ScriptedMessageService::Kind::Error);
    EXPECT_EQ(messages.shown()[1].text, "Servidor Off-Line ou sem conexão com a internet!");
}

TEST(SingleDataset, OtherThanOneDatasetIsAnError)
{
    wire::FdTable table{"T", {{"A", wire::FdDataType::Int32}}, {{1}}, {"rsUnchanged"}};
    const QByteArray payload = wire::encodePayload(wire::writeDocument(wire::documentOf({table}).value()).value());
    const auto list = [&](const QList<wire::NamedPayload> &datasets) {
        return QJsonDocument::fromJson("[" + wire::writeDataSetList(datasets, wire::ListLayout::Newer) + "]").array().at(0);
    };
    EXPECT_EQ(singleDataset(list({{"Q", payload}})).value(0, 0).toInt(), 1);
    EXPECT_THROW(singleDataset(list({})), RemoteError);
    EXPECT_THROW(singleDataset(list({{"Q1", payload}, {"Q2", payload}})), RemoteError);
    EXPECT_THROW(singleDataset(list({{"Q", "bm90IHppcA=="}})), RemoteError);
}

TEST(NomeComputador, IsTheHostName)
{
    ScriptedMessageService messages;
    EXPECT_FALSE(nomeComputador(messages).isEmpty());
    EXPECT_TRUE(messages.shown().isEmpty());
}
