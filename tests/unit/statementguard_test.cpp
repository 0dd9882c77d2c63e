#include "store/database.h"
#include "store/localdatabase.h"
#include "store/sqlerror.h"
#include "store/statement.h"
#include "store/statementshape.h"
#include "support/testhome.h"

#include <gtest/gtest.h>

using namespace fv;
using store::StatementAccess;
using store::StatementGuard;
using Verdict = store::StatementShape::Verdict;

namespace {

// Every spelling of the cipher's pragmas that a text can carry: they act as
// soon as SQLite compiles them, so none may be compiled on the keyed file.
const QStringList &cipherPragmaSpellings()
{
    static const QStringList spellings = {
        "PRAGMA rekey=''",
        "PRAGMA rekey='x'",
        "pragma REKEY = ''",
        "PrAgMa ReKeY=\"\"",
        "PRAGMA main.rekey=''",
        "PRAGMA \"main\".\"rekey\"=''",
        "PRAGMA \"rekey\"=''",
        "PRAGMA [rekey]=''",
        "PRAGMA `rekey`=''",
        "PRAGMA rekey('')",
        "PRAGMA rekey=x",
        "PRAGMA rekey=''; SELECT 1",
        "   \n\tPRAGMA rekey=''",
        "/* comentário */ PRAGMA rekey=''",
        "-- comentário\nPRAGMA rekey=''",
        "/**/PRAGMA/**/rekey/**/=/**/''",
        "PRAGMA hexrekey=''",
        "PRAGMA hexrekey='00'",
        "PRAGMA key=''",
        "PRAGMA key='x'",
        "PRAGMA hexkey='00'",
        "PRAGMA main.hexkey='00'",
        "PRAGMA cipher='rc4'",
        "PRAGMA cipher='chacha20'",
        "PRAGMA legacy=1",
        "PRAGMA legacy_page_size=1024",
        "PRAGMA kdf_iter=1",
        "PRAGMA fast_kdf_iter=1",
        "PRAGMA hmac_use=0",
        "PRAGMA plaintext_header_size=32",
        "PRAGMA mc_legacy_wal=1",
        "SELECT 1; PRAGMA rekey=''",
        "SELECT 1;\nPRAGMA main.rekey=''",
        "VALUES (1); PRAGMA rekey=''",
        "WITH x AS (SELECT 1) SELECT * FROM x; PRAGMA rekey=''",
        "SELECT 1 /* ; */; pragma hexrekey=''",
        "SELECT * FROM pragma_rekey('')",
        "SELECT * FROM main.pragma_rekey('')",
        "SELECT sqlite3mc_config('cipher', 'rc4')",
        "SELECT sqlite3mc_config('main', 'cipher', 'rc4')",
        "SELECT sqlite3mc_codec_data('cipher_salt')",
        "ATTACH 'copia.db' AS copia KEY ''",
        "SELECT 1; ATTACH 'copia.db' AS copia KEY ''",
    };
    return spellings;
}

} // namespace

struct StatementGuardTest : testing::Test {
    test::TestHome home;

    // Judges each text on a keyed connection of its own, then checks that the
    // file still needs its key: it does not open without it, and the next
    // connection (or the last check) opens it with the key and reads its rows.
    void expectNoneActsOnTheKeyedFile(const StatementAccess &access, const QStringList &texts)
    {
        for (const QString &sql : texts) {
            {
                // The inner block destroys the guard first, while its connection still lives, and
                // then the connection, so the keyless open below reads what was left on disk.
                auto db = store::Database::open({home.databaseFile(), store::databaseKey(home.settings())});
                // A failure here points at the text of the previous turn, as this one has not been
                // judged yet. ASSERT leaves only this helper; the calling test goes on.
                ASSERT_TRUE(db) << "before " << sql.toStdString();
                ASSERT_EQ(db.value()->scalar(u"SELECT x FROM segredo").toString(), "senha");
                StatementGuard guard(*db.value(), access);
                EXPECT_FALSE(store::inspectStatement(guard, sql).accepted()) << sql.toStdString();
            }
            // A file that had lost its encryption would open here; one that had changed its key
            // would fail the keyed open of the next turn instead.
            EXPECT_FALSE(store::Database::open({home.databaseFile(), {}}))
                << sql.toStdString() << ": the file opens without its key";
        }
        // The last text has no next turn, so its keyed check is made here. The list must not be
        // empty, because the message uses texts.last().
        auto db = store::Database::open({home.databaseFile(), store::databaseKey(home.settings())});
        ASSERT_TRUE(db) << "after " << texts.last().toStdString();
        EXPECT_EQ(db.value()->scalar(u"SELECT x FROM segredo").toString(), "senha");
    }
};

TEST_F(StatementGuardTest, NoCipherPragmaSpellingActsOnTheKeyedFile)
{
    // The returned connection is a temporary and closes at the end of this statement, before the
    // helper opens the file again. The row must be stored first, as the helper reads it before
    // judging each text.
    home.createDatabase()->executeScript(u"CREATE TABLE segredo (x TEXT); INSERT INTO segredo VALUES ('senha');");
    expectNoneActsOnTheKeyedFile(StatementAccess::reading(), cipherPragmaSpellings());
    // What a dictionary row may try: the pragma alone or after a harmless creation.
    expectNoneActsOnTheKeyedFile(StatementAccess::creating("rota"),
                                 {"PRAGMA rekey=''", "CREATE TABLE rota (a); PRAGMA rekey=''",
                                  "CREATE TABLE rota (a);\n/* */ PRAGMA main.hexrekey=''",
                                  "CREATE TABLE rota (a); ATTACH 'copia.db' AS copia KEY ''",
                                  "CREATE TABLE rota (a DEFAULT (sqlite3mc_config('cipher', 'rc4')))"});
}

// A refusal is logged, so it names what was refused without a key it carried.
TEST_F(StatementGuardTest, ARefusalNeverRepeatsTheKeyItCarried)
{
    auto db = home.createDatabase();
    for (const char *sql :
         {"PRAGMA rekey='chave9x'", "pragma rekey chave9x", "PRAGMA key = chave9x", "SELECT 1; PRAGMA rekey='chave9x'",
          "SELECT 1; PRAGMA main.hexkey='c0ffee9x'", "VALUES (1); pragma hexrekey = \"c0ffee9x\"",
          "SELECT 1; ATTACH 'copia.db' AS copia KEY 'chave9x'"}) {
        StatementGuard guard(*db, StatementAccess::reading());
        const store::StatementShape shape = store::inspectStatement(guard, QString::fromUtf8(sql));
        EXPECT_FALSE(shape.accepted()) << sql;
        // The keys in the texts above all end in 9x, so this one search finds a whole key, its
        // tail or a copy in another letter case.
        EXPECT_FALSE(shape.error.contains(u"9x", Qt::CaseInsensitive)) << sql << ": " << shape.error.toStdString();
        EXPECT_FALSE(shape.error.isEmpty()) << sql;
    }
}

TEST_F(StatementGuardTest, ReadingAcceptsOneStatementThatReadsAndNothingElse)
{
    auto db = home.createDatabase();
    db->execute(u"CREATE TABLE segredo (x TEXT)");
    // Invalid is kept apart from Refused: a SELECT on the missing table nenhuma is a read that
    // cannot compile, while "SELEC 1" and the empty text are refused outright. The first word does
    // not settle it either, as WITH may lead to a SELECT or to a DELETE. A closing semicolon
    // followed by a comment still counts as one statement; a second SELECT does not.
    const struct {
        const char *sql;
        Verdict verdict;
    } cases[] = {
        {"SELECT count(*) FROM versao", Verdict::Accepted},
        {"  select * from segredo;  -- fim\n", Verdict::Accepted},
        {"/* x */ WITH RECURSIVE r(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM r WHERE n < 3) SELECT n FROM r",
         Verdict::Accepted},
        {"VALUES (1), (2)", Verdict::Accepted},
        {"SELECT name FROM sqlite_master", Verdict::Accepted},
        {"SELECT upper(x), length(x) FROM segredo", Verdict::Accepted},
        {"SELECT * FROM nenhuma", Verdict::Invalid},
        {"SELEC 1", Verdict::Refused},
        {"", Verdict::Refused},
        {"DELETE FROM segredo", Verdict::Refused},
        {"WITH x AS (SELECT 1) DELETE FROM segredo", Verdict::Refused},
        {"WITH x AS (SELECT 1) INSERT INTO segredo SELECT * FROM x", Verdict::Refused},
        {"SELECT 1; DELETE FROM segredo", Verdict::Refused},
        {"SELECT 1; SELECT 2", Verdict::Refused},
        {"UPDATE segredo SET x = ''", Verdict::Refused},
        {"CREATE TABLE outra (a)", Verdict::Refused},
        {"DROP TABLE segredo", Verdict::Refused},
        {"BEGIN", Verdict::Refused},
        {"VACUUM", Verdict::Refused},
        {"SELECT 1; VACUUM INTO 'copia.db'", Verdict::Refused},
        {"DETACH main", Verdict::Refused},
        {"PRAGMA table_info(segredo)", Verdict::Refused},
        {"SELECT * FROM pragma_table_info('segredo')", Verdict::Accepted}, // pragmas without side effects
        {"SELECT load_extension('x')", Verdict::Refused},
    };
    for (const auto &c : cases) {
        StatementGuard guard(*db, StatementAccess::reading());
        EXPECT_EQ(store::inspectStatement(guard, c.sql).verdict, c.verdict) << c.sql;
    }
    // DROP TABLE segredo was among the cases, so the table's survival shows that judging did not
    // run it.
    EXPECT_TRUE(db->tableExists(u"segredo"));
    // The guard gone, the connection compiles what the program itself runs.
    EXPECT_NO_THROW(db->execute(u"PRAGMA foreign_keys = OFF"));
}

TEST_F(StatementGuardTest, CreatingAcceptsOnlyItsTableAndItsIndexes)
{
    // movim is the bystander that the refused texts try to index, empty, rename or drop.
    auto db = home.createDatabaseWithTables({"movim"});
    struct Case {
        const char *sql;
        bool accepted;
    };
    // Called twice, before and after rota exists, because a CREATE INDEX compiles only when its
    // table is there.
    const auto judge = [&](const QList<Case> &cases) {
        for (const Case &c : cases) {
            StatementGuard guard(*db, StatementAccess::creating("rota"));
            EXPECT_EQ(store::inspectStatement(guard, c.sql).accepted(), c.accepted) << c.sql;
        }
    };
    // The right name is not enough: a view, a trigger, a temporary or a virtual table called rota
    // is refused, and so is a rota filled from movim. The accepted cases include UNIQUE and
    // AUTOINCREMENT, for which SQLite adds an index or a sequence table of its own, and a default
    // that calls datetime().
    judge({
        {"CREATE TABLE rota (codigo VARCHAR(3) PRIMARY KEY, descricao VARCHAR(40) UNIQUE)", true},
        {"create table if not exists ROTA (codigo)", true},
        {"CREATE TABLE \"rota\" (codigo INTEGER PRIMARY KEY AUTOINCREMENT)", true},
        {"CREATE TABLE rota (codigo VARCHAR(3), quando DATETIME DEFAULT (datetime('now')))", true},
        {"CREATE TABLE outra (a)", false},
        {"CREATE TABLE main.outra (a)", false},
        {"CREATE INDEX movim_cp2 ON movim (CP)", false},
        {"CREATE TEMP TABLE rota (a)", false},
        {"CREATE TEMPORARY TABLE rota (a)", false},
        {"CREATE VIEW rota AS SELECT 1", false},
        {"CREATE VIRTUAL TABLE rota USING fts5(a)", false},
        {"CREATE TABLE rota AS SELECT * FROM movim", false},
        {"CREATE TRIGGER rota AFTER UPDATE ON movim BEGIN DELETE FROM movim; END", false},
        {"CREATE TABLE rota (a); DELETE FROM movim", false},
        {"CREATE TABLE rota (a); CREATE TABLE outra (a)", false},
        {"DELETE FROM movim", false},
        {"DROP TABLE movim", false},
        {"ALTER TABLE movim RENAME TO rota", false},
    });
    EXPECT_FALSE(db->tableExists(u"rota")); // judging runs nothing

    // Run without a guard, as the accepted index cases below need a real rota with both columns.
    db->execute(u"CREATE TABLE rota (codigo VARCHAR(3), descricao VARCHAR(40))");
    judge({
        {"CREATE INDEX rota_descricao ON rota (descricao)", true},
        {"CREATE UNIQUE INDEX rota_codigo ON rota (codigo)", true},
        {"CREATE INDEX IF NOT EXISTS rota_upper ON ROTA (upper(descricao))", true},
        {"CREATE INDEX movim_cp2 ON movim (CP)", false},
        {"CREATE INDEX rota_x ON rota (codigo); CREATE INDEX movim_cp2 ON movim (CP)", false},
        {"CREATE TRIGGER rota_t AFTER UPDATE ON rota BEGIN DELETE FROM movim; END", false},
    });
}

TEST_F(StatementGuardTest, TimeLimitInterruptsAStatementStillStepping)
{
    auto db = home.createDatabase();
    // The recursion has no end condition and count(*) gives no row before it ends, so a single
    // step() would run forever.
    const QString endless = "WITH RECURSIVE r(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM r) SELECT count(*) FROM r";
    {
        StatementGuard guard(*db, StatementAccess::reading(), std::chrono::milliseconds(200));
        // Judging does not run the text, so an endless one is accepted; the limit shows only in
        // step().
        ASSERT_TRUE(store::inspectStatement(guard, endless).accepted());
        store::Statement statement(db->handle(), endless);
        // step() reports the interruption as an ordinary SqlError, and timedOut() is what tells it
        // from other failures. Both are checked inside the guard's scope.
        EXPECT_THROW(statement.step(), store::SqlError);
        EXPECT_TRUE(guard.timedOut());
    }
    // Without a guard nothing limits the program's own statements.
    EXPECT_EQ(db->scalar(u"WITH RECURSIVE r(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM r WHERE n < 300000) "
                         u"SELECT count(*) FROM r")
                  .toInt(),
              300000);
}

// One value as large as memory allows is refused while the guard reads; the
// program's own statements keep SQLite's usual bound.
TEST_F(StatementGuardTest, AReadBuildsNoHugeValue)
{
    auto db = home.createDatabase();
    // 100,000,000 bytes lie below SQLite's default limit of 1,000,000,000, so only the guard's own
    // bound can stop this text.
    const QString huge = "SELECT length(zeroblob(100000000))";
    {
        StatementGuard guard(*db, StatementAccess::reading());
        ASSERT_TRUE(store::inspectStatement(guard, huge).accepted());
        store::Statement statement(db->handle(), huge);
        EXPECT_THROW(statement.step(), store::SqlError);
    }
    // The same text on the same connection now succeeds, which it could not if the guard had left
    // its bound behind.
    EXPECT_EQ(db->scalar(huge).toLongLong(), 100000000);
}
