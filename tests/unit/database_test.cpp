/*
 * Exercises the encrypted local database through its public calls: creating and opening the file,
 * the refusals for a file or folder it cannot use, bound values and transactions. Every test
 * builds its own TestHome and takes path and key from it, then either works on the connection from
 * createDatabase or inspects the result of an opening call. Where a refusal must leave the file
 * untouched, a digest taken before the attempt is compared with one taken after it. A connection
 * locks the file for itself, so a test drops it before reading the bytes or opening the file
 * again.
 */
#include "store/database.h"
#include "store/localdatabase.h"
#include "store/sqlerror.h"
#include "store/transaction.h"
#include "support/testhome.h"
#include "support/warninglog.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QProcess>

#include <gtest/gtest.h>
#include <sqlite3.h>

using namespace fv;
using namespace fv::store;

namespace {

// A file that cannot be opened gives the same empty array as an empty one, so callers that search
// the bytes must check the size first.
QByteArray fileBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// An unreadable file hashes like an empty one; equal digests prove an unchanged file only where
// the file is known to exist.
QByteArray digest(const QString &path)
{
    return QCryptographicHash::hash(fileBytes(path), QCryptographicHash::Sha256);
}

// The folder is made first because QFile does not create it. A failed ASSERT here leaves only this
// helper, and the calling test runs on. The bytes are flushed when the local QFile is destroyed.
void writeFile(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

} // namespace

TEST(LocalDatabase, NewInstallationIsEncryptedAndHoldsTheEmptyBaseTables)
{
    test::TestHome home;
    {
        // The inner block closes the connection before the raw bytes are read below.
        auto db = home.createDatabase();
        for (const auto table : {u"empresas", u"usuarios", u"parametros", u"versao", u"controlecache", u"vendedor",
                                 u"vendedorsegmento", u"vendedoruf", u"vendedorcodigos", u"vendedorclientes",
                                 u"vendedoracesso"})
            EXPECT_TRUE(db->tableExists(table)) << QStringView(table).toString().toStdString();
        EXPECT_EQ(db->scalar(u"select count(*) from empresas").toInt(), 0);
        const RowSet versao = db->query(u"select * from versao");
        ASSERT_EQ(versao.size(), 1);
        EXPECT_EQ(versao.value(0, u"ImportaCadastros").toString(), "S");
        EXPECT_EQ(versao.value(0, u"ImportaPedidos").toString(), "S");
    }
    const QByteArray bytes = fileBytes(home.databaseFile());
    // Without this check an empty read would let the comparisons below pass, since nothing is
    // found in no bytes.
    ASSERT_GE(bytes.size(), 4096);
    // A plain SQLite file starts with these 16 bytes; the explicit length keeps the closing NUL in
    // the comparison.
    EXPECT_NE(bytes.left(16), QByteArray("SQLite format 3\0", 16));
    // SQLite stores each table's CREATE statement as text in its schema, so these names would be
    // readable in an unencrypted file.
    for (const char *name : {"empresas", "usuarios", "controlecache", "versao", "CREATE TABLE"})
        EXPECT_EQ(bytes.indexOf(name), -1) << name;
}

TEST(LocalDatabase, ConnectionUsesTheDataModuleOptions)
{
    test::TestHome home;
    auto db = home.createDatabase();
    EXPECT_EQ(db->scalar(u"PRAGMA journal_mode").toString(), "delete");
    EXPECT_EQ(db->scalar(u"PRAGMA synchronous").toInt(), 2); // FULL
    EXPECT_EQ(db->scalar(u"PRAGMA foreign_keys").toInt(), 0);
    // The refusal of a second connection, tested further down, depends on this mode.
    EXPECT_EQ(db->scalar(u"PRAGMA locking_mode").toString(), "exclusive");
    EXPECT_EQ(db->scalar(u"PRAGMA page_size").toInt(), 4096);
    // The program's own statements rely on double-quoted literals and on concat.
    db->execute(u"UPDATE versao set importacadastros = \"N\"");
    // No column is called N, so SQLite falls back to reading "N" as a string; an engine built
    // without that fallback would throw at the update.
    EXPECT_EQ(db->scalar(u"select ImportaCadastros from versao").toString(), "N");
    EXPECT_EQ(db->scalar(u"select concat_ws('-', '010', '00')").toString(), "010-00");
}

TEST(LocalDatabase, RefusesWithAClearMessageAndLeavesTheFileAsItWas)
{
    // prepare brings a fresh home into the state to be refused, and expected is a fragment of the
    // message the user must get.
    struct Case {
        const char *what;
        std::function<void(test::TestHome &)> prepare;
        const char *expected;
    };
    const Case cases[] = {
        {"wrong key",
         [](test::TestHome &home) {
             // The returned connection is a temporary, closed at the end of this statement, so the
             // file already exists under the first key when the setting changes.
             home.createDatabase();
             home.settings().setText(keys::databaseKey, "outra-chave-qualquer");
         },
         "a chave de acesso está incorreta ou o arquivo não é um banco de dados do sistema"},
        {"not a database",
         [](test::TestHome &home) { writeFile(home.databaseFile(), QByteArray(8192, 'x')); },
         "a chave de acesso está incorreta ou o arquivo não é um banco de dados do sistema"},
        {"plain SQLite file",
         [](test::TestHome &home) {
             // SQLite creates a file but not its folder.
             QDir().mkpath(QFileInfo(home.databaseFile()).absolutePath());
             sqlite3 *plain = nullptr;
             sqlite3_open(QFile::encodeName(home.databaseFile()).constData(), &plain);
             // The header reaches the disk with the first write; opening alone would leave nothing
             // that could be recognised as a plain database.
             sqlite3_exec(plain, "CREATE TABLE t(x)", nullptr, nullptr, nullptr);
             sqlite3_close(plain);
         },
         "é um banco de dados sem criptografia"},
    };
    for (const Case &c : cases) {
        test::TestHome home;
        c.prepare(home);
        const QByteArray before = digest(home.databaseFile());
        auto opened = openLocalDatabase(home.databaseFile(), databaseKey(home.settings()));
        ASSERT_FALSE(opened) << c.what;
        EXPECT_TRUE(opened.error().contains(QDir::toNativeSeparators(home.databaseFile()))) << c.what;
        EXPECT_TRUE(opened.error().contains(QString::fromUtf8(c.expected))) << opened.error().toStdString();
        // The engine's own wording must not reach the user; this catches "SQLite" as well as
        // "SQL".
        EXPECT_FALSE(opened.error().contains("SQL")) << c.what;
        EXPECT_EQ(digest(home.databaseFile()), before) << c.what;
    }
}

// A file of an older version that cannot be given the device's own tables: the
// user's words in the answer, the engine's in the log.
TEST(LocalDatabase, ADeviceTableThatCannotBeAddedIsReportedInTheUsersWords)
{
    test::TestHome home;
    {
        auto db = home.createDatabase();
        // The view occupies the table's name, so the opening finds the table missing but cannot
        // create it.
        db->executeScript(u"DROP TABLE transmissaopedido; CREATE VIEW transmissaopedido AS SELECT 1 AS Xref;");
    }
    // Must exist before the opening, or the engine's text would be logged with nobody collecting
    // it.
    test::WarningLog log;
    auto opened = openLocalDatabase(home.databaseFile(), databaseKey(home.settings()));
    ASSERT_FALSE(opened);
    EXPECT_EQ(opened.error(), "Não foi possível preparar o Banco de Dados local.");
    EXPECT_TRUE(log.lines().join(u'\n').contains(u"already exists")) << log.lines().join(u'\n').toStdString();
}

TEST(LocalDatabase, FolderThatCannotHoldTheFileIsReportedByName)
{
    test::TestHome home;
    writeFile(home.path("home"), "a file where the program folder should be");
    auto opened = openLocalDatabase(home.databaseFile(), databaseKey(home.settings()));
    ASSERT_FALSE(opened);
    EXPECT_TRUE(opened.error().startsWith("Não foi possível criar o banco de dados")) << opened.error().toStdString();
    EXPECT_TRUE(opened.error().contains("fvdb.3db"));
}

TEST(LocalDatabase, ReadOnlyFolderIsReportedBeforeAnythingIsWritten)
{
    test::TestHome home;
    home.createDatabase();
    const QString folder = QFileInfo(home.databaseFile()).absolutePath();
    // Root ignores permission bits, so the folder is made immutable instead.
    if (QProcess::execute("chattr", {"+i", folder}) != 0)
        GTEST_SKIP() << "chattr cannot make the folder read-only here";
    const QByteArray before = digest(home.databaseFile());
    auto opened = openLocalDatabase(home.databaseFile(), databaseKey(home.settings()));
    // The flag comes off before the first assertion: a failing ASSERT leaves the test at once and
    // would leave behind a folder that cannot be deleted.
    QProcess::execute("chattr", {"-i", folder});
    ASSERT_FALSE(opened);
    EXPECT_TRUE(opened.error().contains("somente leitura") || opened.error().contains("permitem gravação"))
        << opened.error();
    EXPECT_TRUE(opened.error().contains(QDir::toNativeSeparators(home.databaseFile())));
    EXPECT_EQ(digest(home.databaseFile()), before);
}

TEST(LocalDatabase, SecondConnectionIsRefusedWhileTheFirstHoldsTheFile)
{
    test::TestHome home;
    auto first = home.createDatabase();
    // The write takes the exclusive lock, and exclusive locking mode keeps it after the statement
    // has ended.
    first->execute(u"INSERT INTO controlecache VALUES ('_CACHE', NULL, 'x', 1)");
    auto second = openLocalDatabase(home.databaseFile(), databaseKey(home.settings()));
    ASSERT_FALSE(second);
    EXPECT_TRUE(second.error().contains("está em uso por outro programa")) << second.error().toStdString();
    first.reset();
    // Opening works once the first connection is gone, so the refusal came from the lock and not
    // from the file or the key.
    EXPECT_TRUE(openLocalDatabase(home.databaseFile(), databaseKey(home.settings())));
}

TEST(Database, MissingFileIsNotCreatedUnlessAsked)
{
    test::TestHome home;
    // Only path and key are given, so this also fixes the default: no creation.
    auto opened = Database::open({home.databaseFile(), "k"});
    ASSERT_FALSE(opened);
    EXPECT_TRUE(opened.error().contains("não foi encontrado"));
    EXPECT_FALSE(QFile::exists(home.databaseFile()));
}

TEST(Database, ValuesAreBoundNeverSpliced)
{
    test::TestHome home;
    auto db = home.createDatabase();
    // Spliced into the SQL, the quote after O would end the literal. The backslash is ordinary
    // text to SQLite and must come back unchanged.
    const QString hostile = QStringLiteral("O'Brien\\'; DROP TABLE usuarios; --");
    // An invalid QVariant is bound as NULL, which the isNull check below confirms.
    db->execute(u"INSERT INTO usuarios (login, senha) VALUES (?, ?)", {hostile, QVariant()});
    EXPECT_EQ(db->scalar(u"select login from usuarios where login = ?", {hostile}).toString(), hostile);
    EXPECT_TRUE(db->scalar(u"select senha from usuarios").isNull());
    EXPECT_TRUE(db->tableExists(u"usuarios"));
}

TEST(Database, ValueTypesRoundTrip)
{
    test::TestHome home;
    auto db = home.createDatabase();
    db->executeScript(u"CREATE TABLE t (i INTEGER, r REAL, s TEXT, b BLOB, d TEXT, dt TEXT)");
    // The values are picked to show losses: 1 << 40 does not fit in 32 bits, and the blob begins
    // with a NUL byte that would end a C string.
    db->execute(u"INSERT INTO t VALUES (?, ?, ?, ?, ?, ?)",
                {qlonglong(1) << 40, 2.5, QStringLiteral("ação"), QByteArray("\0\1", 2), QDate(2026, 12, 14),
                 QDateTime(QDate(2026, 12, 14), QTime(9, 5, 7))});
    const Row row = db->query(u"select * from t").row(0);
    EXPECT_EQ(row.value(u"i").toLongLong(), qlonglong(1) << 40);
    EXPECT_DOUBLE_EQ(row.value(u"r").toDouble(), 2.5);
    EXPECT_EQ(row.text(u"s"), "ação");
    EXPECT_EQ(row.value(u"b").toByteArray(), QByteArray("\0\1", 2));
    EXPECT_EQ(row.text(u"d"), "2026-12-14");
    // Dates are stored as ISO text with padded parts, so 9:05:07 becomes 09:05:07 and text order
    // equals time order.
    EXPECT_EQ(row.text(u"dt"), "2026-12-14 09:05:07");
    // The type comes from the CREATE TABLE text, not from the stored value.
    EXPECT_EQ(row.columns().at(0).declaredType, "INTEGER");
}

TEST(Database, SyntaxErrorsThrowWithTheEngineText)
{
    test::TestHome home;
    auto db = home.createDatabase();
    try {
        db->query(u"select * from tabela_que_nao_existe");
        // FAIL returns from the test without throwing a SqlError, so the handler below sees only
        // what query threw.
        FAIL() << "no error";
    } catch (const SqlError &error) {
        EXPECT_EQ(error.code(), SQLITE_ERROR);
        EXPECT_NE(std::string(error.what()).find("tabela_que_nao_existe"), std::string::npos);
    }
}

TEST(Transaction, RollsBackUnlessCommitted)
{
    test::TestHome home;
    auto db = home.createDatabase();
    {
        // Leaving the block without commit destroys tx, and its destructor rolls the insert back.
        Transaction tx(*db);
        db->execute(u"INSERT INTO vendedor (Codigo) VALUES ('001')");
    }
    EXPECT_FALSE(db->inTransaction());
    EXPECT_EQ(db->scalar(u"select count(*) from vendedor").toInt(), 0);
    try {
        Transaction tx(*db);
        db->execute(u"INSERT INTO vendedor (Codigo) VALUES ('001')");
        // The clash throws past commit, and unwinding destroys tx before the handler is entered,
        // so the first insert is undone too and the count stays 0.
        db->execute(u"INSERT INTO vendedor (Codigo) VALUES ('001')"); // primary key clash
        tx.commit();
    } catch (const SqlError &) {
    }
    EXPECT_EQ(db->scalar(u"select count(*) from vendedor").toInt(), 0);
    {
        Transaction tx(*db);
        db->execute(u"INSERT INTO vendedor (Codigo) VALUES ('002')");
        tx.commit();
    }
    // Closing first releases the lock, and reading through a new connection shows that the row
    // reached the file.
    db.reset();
    EXPECT_EQ(home.openDatabase()->scalar(u"select Codigo from vendedor").toString(), "002");
}
