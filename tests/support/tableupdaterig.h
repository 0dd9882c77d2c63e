/*
 * Brings up a local database and a client for the loopback server, then lets a test run the update
 * as often as it likes and compare the two sides. SetUp opens the local database and updates its
 * structure before the test body starts. The server's side is changed through its own database
 * file with backOffice() and onServer(), and the local side is read with rows() and
 * localCounter(). Each run() starts with empty messages and a new observer, while session and
 * cancel keep what the test put in them.
 */
#pragma once

// A device bound to seller 002 (segments 1 and 2) whose tables follow the
// dictionary of a reference server on loopback, and the table update run
// against it: the rig of the table update's tests.

#include "appserver.h"
#include "backoffice.h"
#include "common/scriptedmessageservice.h"
#include "remote/clientmodule.h"
#include "serverdatabase.h"
#include "store/maindatamodule.h"
#include "support/loopbackserver.h"
#include "support/testhome.h"
#include "sync/structureupdate.h"
#include "sync/tableupdate.h"
#include "sync/updateobserver.h"
#include "wire/builtincredentials.h"

#include <QStringList>

#include <atomic>
#include <functional>
#include <gtest/gtest.h>

namespace fv::test {

struct RecordingObserver : sync::UpdateObserver {
    QStringList obs, tables;
    std::function<void(const QString &)> onTable;
    void addObs(const QString &line) override { obs.append(line); }
    void showTable(const QString &name) override
    {
        tables.append(name);
        if (onTable)
            onTable(name);
    }
    void overallProgress(int, int, const QString &) override {}
    void tableProgress(int, int) override {}
    // A line counts when it ends at the key or goes on with " [". For the key "cp", "Atualizando
    // Tabela cp [1]" counts and "Atualizando Tabela cpitens" does not.
    bool loaded(const QString &key) const
    {
        return obs.contains(QStringLiteral("Atualizando Tabela %1").arg(key), Qt::CaseSensitive) ||
               !obs.filter(QStringLiteral("Atualizando Tabela %1 [").arg(key)).isEmpty();
    }
};

class TableUpdateRig : public testing::Test {
protected:
    TableUpdateRig() = default;
    // A server whose order keys start at `firstOrderKey`.
    explicit TableUpdateRig(qint64 firstOrderKey)
        : server(test::LoopbackServer::demoCompany(),
                 [firstOrderKey](appserver::ServerConfig &config) { config.firstOrderKey = firstOrderKey; })
    {}

    void SetUp() override
    {
        // The returned connection is dropped at once; the file it leaves is what data opens next.
        home.createDatabase();
        ASSERT_TRUE(data.openConnection());
        data.db().execute(u"UPDATE versao SET ID_Device = 'dispositivo-teste'");
        ASSERT_TRUE(sync::atualizaEstruturaBD(client, data));
        session.vendedor = "002";
        session.download.segmentosVendedor = "\"1\", \"2\"";
    }

    sync::UpdateOutcome run(sync::UpdateMode mode)
    {
        messages.clear();
        observer = RecordingObserver{};
        // The new observer has lost its callback, so the rig keeps the test's own and hands it
        // over before every run.
        observer.onTable = onTable;
        sync::TableUpdate update(data.db(), client, messages, observer, session, cancel);
        return update.run(mode);
    }
    int rows(const QString &sql, const QVariantList &values = {}) { return data.db().scalar(sql, values).toInt(); }
    qint64 localCounter(const QString &key)
    {
        return data.db().scalar(u"SELECT ID FROM controlecache WHERE Tabela = ?", {key}).toLongLong();
    }
    void backOffice(const QStringList &command)
    {
        auto database = appserver::ServerDatabase::open(server.databaseFile());
        // A failed ASSERT leaves only this helper. The failure is recorded, but the calling test
        // goes on.
        ASSERT_TRUE(database);
        const Result<QString> done = appserver::runBackOffice(*database.value(), command);
        ASSERT_TRUE(done) << command.join(' ').toStdString() << ": " << done.error().toStdString();
    }
    void onServer(const QString &statement, const QVariantList &values = {})
    {
        auto database = appserver::ServerDatabase::open(server.databaseFile());
        ASSERT_TRUE(database);
        database.value()->company().db.execute(statement, values);
    }

    // Members are built in this order: the client needs the server's port, and data needs home and
    // messages. Keep the dependents below.
    test::LoopbackServer server{test::LoopbackServer::demoCompany()};
    test::TestHome home;
    ScriptedMessageService messages;
    store::MainDataModule data{home.settings(), messages};
    remote::ClientModule client{
        {"127.0.0.1", server.port(), {wire::builtin::dataSnapUser, wire::builtin::dataSnapPassword}, 5000, {}},
        messages};
    sync::UpdateSession session;
    std::atomic<bool> cancel = false;
    RecordingObserver observer;
    std::function<void(const QString &)> onTable;
};

} // namespace fv::test
