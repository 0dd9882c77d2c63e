/*
 * Runs the transfer module and the structure update against a loopback server holding the demo
 * company, then reads the local SQLite file back to see what changed. The fixture gives each test
 * its own home, database and client, while the server is shared by the suite. One pair of tests
 * covers the seeding of `controlecache`, the others the dictionary, both applied and not applied.
 * The test that alters the server's dictionary starts a server of its own.
 */
#include "appserver.h"
#include "common/scriptedmessageservice.h"
#include "remote/clientmodule.h"
#include "store/localschema.h"
#include "store/maindatamodule.h"
#include "support/demoserversuite.h"
#include "support/testhome.h"
#include "sync/structureupdate.h"
#include "sync/transfermodule.h"

#include <gtest/gtest.h>

using namespace fv;

namespace {

class TransferTest : public test::DemoServerSuite {
protected:
    // The file has to exist before the connection opens; a failed ASSERT here makes GoogleTest
    // skip the test body.
    void SetUp() override
    {
        home.createDatabase();
        ASSERT_TRUE(data.openConnection());
    }
    // The server outlives each test, so a fault left set would also hit the next one.
    void TearDown() override { s_server->faults().clear(); }

    QStringList cacheRows()
    {
        QStringList rows;
        // The fixed order lets two calls be compared as whole lists.
        const store::RowSet found = data.db().query(u"SELECT Tabela, DH, NomeTabela, ID FROM controlecache ORDER BY Tabela");
        for (int i = 0; i < found.size(); ++i)
            rows.append(QStringList{found.value(i, 0).toString(), found.value(i, 1).toString(),
                                    found.value(i, 2).toString(), found.value(i, 3).toString()}
                            .join(u'|'));
        return rows;
    }
    QStringList localTables()
    {
        QStringList names;
        const store::RowSet found = data.db().query(
            u"SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite_%' ORDER BY name");
        for (int i = 0; i < found.size(); ++i)
            names.append(found.value(i, 0).toString().toLower());
        // SQL sorted the names before they were lowercased, and by default SQLite puts "Z" before
        // "a", so the order has to be made again.
        names.sort();
        return names;
    }

    // Declaration order matters: `data` and `client` are built from the members above them, and
    // `transfer` from both, so it is also destroyed first.
    test::TestHome home;
    ScriptedMessageService messages;
    store::MainDataModule data{home.settings(), messages};
    remote::ClientModule client{{"127.0.0.1", s_server->port(), {wire::builtin::dataSnapUser, wire::builtin::dataSnapPassword}, 5000, {}},
                                messages};
    sync::TransferModule transfer{data, &client};
};

} // namespace

// An empty cache control is seeded with every counter one below the server's, once.
TEST_F(TransferTest, CacheControlIsSeededFromTheServer)
{
    ASSERT_TRUE(transfer.checkCacheControl());
    const QStringList seeded = cacheRows();
    ASSERT_EQ(seeded.size(), client.openLookup("_CACHE", "", "").size());
    EXPECT_TRUE(seeded.contains("_CLIENTES|2026-12-01 08:00:00|cp|2")) << seeded.join(", ").toStdString();
    EXPECT_TRUE(data.session().syncObrigatoriaAtiva);

    // Cleared by hand, as the first call left it true; otherwise the last check could not tell
    // whether the second call set it.
    data.session().syncObrigatoriaAtiva = false;
    ASSERT_TRUE(transfer.checkCacheControl());
    EXPECT_EQ(cacheRows(), seeded);
    EXPECT_FALSE(data.session().syncObrigatoriaAtiva); // found seeded: no mandatory sync
}

TEST_F(TransferTest, AFailedSeedShowsItsMessageAndInsertsNothing)
{
    s_server->faults().set("TdmLookUps.GetTabela", {appserver::FaultPlan::Fault::Kind::Error});
    EXPECT_ANY_THROW(transfer.checkCacheControl());
    EXPECT_EQ(messages.texts().last(), "Não foi possível checar o Controle de Cache.");
    EXPECT_TRUE(cacheRows().isEmpty());
}

// A new installation brought up to the server's dictionary holds exactly its tables, and a
// second run keeps them all.
TEST_F(TransferTest, StructureUpdateFollowsTheDictionary)
{
    // Marks the existing row, so that the check on `ID_Device` below shows its data outlived the
    // update.
    data.db().execute(u"UPDATE versao SET ID_Device = 'dispositivo-1'");
    const std::optional<sync::StructureChanges> first = sync::atualizaEstruturaBD(client, data);
    ASSERT_TRUE(first);
    EXPECT_TRUE(first->rebuilt.isEmpty());
    QStringList dictionary;
    for (const store::SchemaObject &object : store::localSchema())
        if (object.kind == u"table")
            dictionary.append(object.table.toLower());
    dictionary.sort();
    // `localTables()` gives each name once, so a table listed twice in the schema would break the
    // comparison.
    dictionary.removeDuplicates();
    EXPECT_EQ(localTables(), dictionary);
    ASSERT_TRUE(data.versao());
    EXPECT_EQ(data.versao()->text(u"ID_Device"), "dispositivo-1");

    const std::optional<sync::StructureChanges> second = sync::atualizaEstruturaBD(client, data);
    ASSERT_TRUE(second);
    EXPECT_TRUE(second->created.isEmpty());
    EXPECT_TRUE(second->rebuilt.isEmpty());
    // With nothing rebuilt in the first run, its created and kept tables are the whole set: 30
    // created and 5 kept would mean 35 kept now.
    EXPECT_EQ(second->kept.size(), first->created.size() + first->kept.size());
}

// A server whose dictionary carries, among the indexes of the orders table, a
// trigger that would empty the local orders at their next change: the update
// refuses the dictionary and leaves the file as it was.
TEST(HostileDictionaryTest, ATriggerAmongTheIndexesIsRefused)
{
    const QString trigger =
        "CREATE TRIGGER apaga_pedidos AFTER UPDATE ON movim BEGIN DELETE FROM movimmater; DELETE FROM movim; END";
    // The demo company is built first, since the insert needs its `dicionario` table. The row
    // calls itself an 'index' while its SQL creates a trigger, so only the SQL text gives it away.
    test::LoopbackServer server([&trigger](appserver::ServerDatabase &database) {
        test::LoopbackServer::demoCompany()(database);
        database.company().db.execute(
            u"INSERT INTO dicionario (Nome, TabelaNome, Tipo, SQL) VALUES ('apaga_pedidos', 'movim', 'index', ?)",
            {trigger});
    });
    test::TestHome home;
    home.createDatabase();
    ScriptedMessageService messages;
    store::MainDataModule data{home.settings(), messages};
    ASSERT_TRUE(data.openConnection());
    remote::ClientModule client{
        {"127.0.0.1", server.port(), {wire::builtin::dataSnapUser, wire::builtin::dataSnapPassword}, 5000, {}},
        messages};
    // Takes in every object of the schema, not just tables, so a change made before the refusal
    // would show too.
    const QVariant tablesBefore = data.db().scalar(u"SELECT group_concat(name) FROM sqlite_master");

    EXPECT_THROW(sync::atualizaEstruturaBD(client, data), sync::StructureError);
    EXPECT_EQ(data.db().scalar(u"SELECT count(*) FROM sqlite_master WHERE type = 'trigger'").toInt(), 0);
    EXPECT_EQ(data.db().scalar(u"SELECT group_concat(name) FROM sqlite_master"), tablesBefore);
}

TEST_F(TransferTest, DictionaryNotObtainedChangesNothing)
{
    // Unlike a refused dictionary, which throws, one that can't be fetched gives an empty optional
    // and a message.
    s_server->faults().set("TdmPedidos.GetDicionario", {appserver::FaultPlan::Fault::Kind::Error});
    const QStringList before = localTables();
    EXPECT_FALSE(sync::atualizaEstruturaBD(client, data));
    // An ASSERT, because `first()` below needs a non-empty list.
    ASSERT_EQ(messages.texts().size(), 1);
    EXPECT_TRUE(messages.texts().first().startsWith("GetDicionario : "));
    EXPECT_EQ(localTables(), before);
}
