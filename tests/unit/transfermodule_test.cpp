/*
 * Runs TransferModule against a freshly created local database and checks what it leaves in the
 * session shared through the data module. The fixture creates the database and opens the
 * connection before each test. The tests then insert rows straight through data.db(), call the
 * transfer module, and read the session fields and recorded messages.
 */
#include "common/scriptedmessageservice.h"
#include "store/maindatamodule.h"
#include "support/testhome.h"
#include "sync/transfermodule.h"

#include <gtest/gtest.h>

using namespace fv;

struct TransferModuleTest : testing::Test {
    test::TestHome home;
    // Declaration order is construction order: data takes home's settings and messages, and
    // transfer takes data, so none of these may move above what it uses.
    ScriptedMessageService messages;
    store::MainDataModule data{home.settings(), messages};
    sync::TransferModule transfer{data};

    void SetUp() override
    {
        home.createDatabase();
        // A fatal failure in SetUp keeps the test body from running without a connection.
        ASSERT_TRUE(data.openConnection());
    }
    void seller(const QString &sync = "Não")
    {
        // Seller 002 has no access and 007 has it, so the tests also show that the row with 'Sim'
        // is the one picked.
        data.db().execute(u"INSERT INTO vendedor (Codigo, LoginKTR_FV, PermiteAcessoKTR_FV, SyncObrigatoria) "
                          u"VALUES ('002', 'bloqueado', 'Não', 'Não'), ('007', 'ana@vesmarino', 'Sim', ?)",
                          {sync});
    }
};

TEST_F(TransferModuleTest, NoSellerAllowedOnTheDevice)
{
    // A leftover code is set first, so the empty value checked below proves that the call clears
    // it.
    data.session().vendedorAtual = "001";
    EXPECT_FALSE(transfer.defineParameters());
    EXPECT_FALSE(data.session().vendedorAtivo);
    EXPECT_EQ(data.session().vendedorAtual, "");
}

TEST_F(TransferModuleTest, SegmentsAreQuotedAndJoined)
{
    seller("Sim");
    data.db().execute(u"INSERT INTO vendedorsegmento (Vendedor, ID_Segmento) VALUES ('007', '01'), ('007', '04')");
    EXPECT_TRUE(transfer.defineParameters());
    EXPECT_EQ(data.session().vendedorAtual, "007");
    EXPECT_TRUE(data.session().vendedorAtivo);
    EXPECT_TRUE(data.session().syncObrigatoriaAtiva);
    EXPECT_EQ(data.session().segmentosVendedor, "\"01\", \"04\"");
}

TEST_F(TransferModuleTest, NoSegmentsGivesAnEmptyListAndRunsAgainNextTime)
{
    seller();
    EXPECT_TRUE(transfer.defineParameters());
    EXPECT_EQ(data.session().segmentosVendedor, "");
    EXPECT_FALSE(data.session().syncObrigatoriaAtiva);
    data.db().execute(u"INSERT INTO vendedorsegmento (Vendedor, ID_Segmento) VALUES ('007', '02')");
    EXPECT_TRUE(transfer.defineParameters());
    EXPECT_EQ(data.session().segmentosVendedor, "\"02\"");
}

TEST_F(TransferModuleTest, BlankSegmentWarnsAndFails)
{
    seller();
    // One blank segment fails the call even beside the valid '01', yet the seller stays active.
    data.db().execute(u"INSERT INTO vendedorsegmento (Vendedor, ID_Segmento) VALUES ('007', '01'), ('007', '  ')");
    EXPECT_FALSE(transfer.defineParameters());
    EXPECT_EQ(messages.texts(),
              QStringList{"A Credencial [ana@vesmarino] está sem Segmento!\r\nEntre em contato com seu Supervidor de Vendas"});
    EXPECT_TRUE(data.session().vendedorAtivo);
}

TEST_F(TransferModuleTest, CacheControlPassesOnceSeeded)
{
    EXPECT_FALSE(transfer.checkCacheControl()); // no server to seed it from
    EXPECT_TRUE(messages.texts().isEmpty());
    data.db().execute(u"INSERT INTO controlecache VALUES ('_CLIENTES', '2026-01-01 00:00:00', 'cp', 4)");
    EXPECT_TRUE(transfer.checkCacheControl());
}
