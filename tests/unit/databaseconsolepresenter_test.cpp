/*
 * Runs SQL text through the console presenter against a real encrypted database with one user row,
 * while a scripted message service records what the user would see. open returns whether the
 * statement ran, a successful read fills the model, and refusals and limits arrive as messages.
 * The tests cover a plain read, statements that are refused, and the limits on time and rows.
 */
#include "common/scriptedmessageservice.h"
#include "shell/databaseconsolepresenter.h"
#include "store/database.h"
#include "support/testhome.h"

#include <gtest/gtest.h>

using namespace fv;
using fv::shell::ConsoleLimits;
using fv::shell::DatabaseConsolePresenter;
using Kind = ScriptedMessageService::Kind;

namespace {

// The recursion has no end condition. This is a prefix that needs a SELECT after it, and that
// SELECT decides which limit is reached first.
const QString endless = "WITH RECURSIVE r(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM r) ";

} // namespace

// Members are destroyed in reverse order, so the connection closes before its home goes. A test
// that resets db must first let go of any console built on it.
struct DatabaseConsolePresenterTest : testing::Test {
    test::TestHome home;
    std::unique_ptr<store::Database> db = home.createDatabase();
    ScriptedMessageService messages;

    void SetUp() override { db->execute(u"INSERT INTO usuarios (login, senha) VALUES ('ana', 'segredo')"); }
};

TEST_F(DatabaseConsolePresenterTest, ShowsTheRowsOfARead)
{
    DatabaseConsolePresenter console(*db, messages);
    ASSERT_TRUE(console.open("SELECT login, senha FROM usuarios"));
    ASSERT_EQ(console.model().rowCount(), 1);
    EXPECT_EQ(console.model().rows().value(0, u"senha").toString(), "segredo");
    EXPECT_TRUE(messages.shown().isEmpty());
}

// Only one statement that reads runs: the cipher's pragmas, writes, attaches
// and a second statement are refused before anything is compiled on the file.
TEST_F(DatabaseConsolePresenterTest, RefusesWhatIsNotOneRead)
{
    {
        DatabaseConsolePresenter console(*db, messages);
        // Puts one row in the grid, so the loop can tell that a refusal leaves the earlier result
        // standing.
        ASSERT_TRUE(console.open("SELECT login FROM usuarios"));
        for (const char *sql :
             {"PRAGMA rekey=''", "PRAGMA main.rekey='x'", "/* */ pragma hexrekey=''", "SELECT 1; PRAGMA rekey=''",
              "UPDATE usuarios SET senha = ''", "DELETE FROM usuarios", "SELECT 1; DELETE FROM usuarios",
              "WITH x AS (SELECT 1) DELETE FROM usuarios", "ATTACH 'copia.db' AS copia KEY ''", "DROP TABLE usuarios",
              "SELECT sqlite3mc_config('cipher', 'rc4')"}) {
            // Drops the previous refusal, so texts() holds the message of this statement alone.
            messages.clear();
            EXPECT_FALSE(console.open(sql)) << sql;
            EXPECT_EQ(messages.texts(), QStringList{"Só é aceita uma única instrução de leitura (SELECT)."}) << sql;
            EXPECT_EQ(console.model().rowCount(), 1) << sql; // the grid keeps what it showed
        }
        EXPECT_EQ(db->scalar(u"SELECT senha FROM usuarios WHERE login = 'ana'").toString(), "segredo");
    }
    // The file must be closed before it can be opened again, and the console using the connection
    // went with the block above.
    db.reset();
    EXPECT_FALSE(store::Database::open({home.databaseFile(), {}})) << "the file opens without its key";
    // The original key still opens the file, so none of the rekey statements took effect.
    EXPECT_TRUE(home.openDatabase());
}

TEST_F(DatabaseConsolePresenterTest, AStatementStillRunningAtTheTimeLimitStops)
{
    DatabaseConsolePresenter console(*db, messages, nullptr, ConsoleLimits{std::chrono::milliseconds(200), 100});
    // count(*) gives no row until the recursion ends, so the row limit cannot stop it and the time
    // limit has to; 200 ms appears as 0.2 s in the message.
    EXPECT_FALSE(console.open(endless + "SELECT count(*) FROM r"));
    ASSERT_EQ(messages.shown().size(), 1);
    EXPECT_EQ(messages.shown().first().kind, Kind::Error);
    EXPECT_EQ(messages.texts().first(), "A instrução passou do tempo limite de 0.2 s e foi interrompida.");
    // The limit ends with the statement.
    EXPECT_EQ(db->scalar(u"WITH RECURSIVE r(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM r WHERE n < 200000) "
                         u"SELECT count(*) FROM r")
                  .toInt(),
              200000);
}

TEST_F(DatabaseConsolePresenterTest, TheGridHoldsTheFirstRowsOfAnEndlessRowSet)
{
    // The long time limit leaves the row limit of 100 to act first.
    DatabaseConsolePresenter console(*db, messages, nullptr, ConsoleLimits{std::chrono::seconds(30), 100});
    ASSERT_TRUE(console.open(endless + "SELECT n FROM r"));
    ASSERT_EQ(console.model().rowCount(), 100);
    // n starts at 1, so the last row kept, at index 99, holds 100.
    EXPECT_EQ(console.model().rows().value(99, 0).toInt(), 100);
    EXPECT_EQ(messages.texts(), QStringList{"A instrução traz mais linhas do que as 100 mostradas."});
}
