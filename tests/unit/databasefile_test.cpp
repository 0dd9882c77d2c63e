// The database file on disk: what a damaged or half-made file does, how a new
// file comes into being, and who may read it.
#include "common/privatefolder.h"
#include "store/database.h"
#include "store/localdatabase.h"
#include "support/testhome.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <sys/stat.h>

#ifdef Q_OS_WIN
#include <windows.h>

#include <sddl.h>
#endif

using namespace fv;
using namespace fv::store;

namespace {

void writeFile(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

QByteArray fileBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QStringList folderEntries(const QString &file)
{
    return QFileInfo(file).absoluteDir().entryList(QDir::Files | QDir::Hidden, QDir::Name);
}

#ifndef Q_OS_WIN
// The permission bits as stat gives them.
unsigned modeOf(const QString &path)
{
    struct stat info {};
    if (::stat(QFile::encodeName(path).constData(), &info) != 0)
        return 0xFFFF;
    return unsigned(info.st_mode & 07777);
}
#endif

} // namespace

TEST(DatabaseFile, EmptyOrShortFileIsReportedAsDamagedAndLeftAlone)
{
    struct Case {
        const char *what;
        QByteArray bytes;
    };
    const Case cases[] = {
        {"empty", {}},
        {"shorter than a page", QByteArray("lixo qualquer\n").repeated(10)},
        {"one byte short of the smallest page", QByteArray(511, '\x7f')},
        {"a first page of zeros", QByteArray(8192, '\0')},
    };
    for (const Case &c : cases) {
        test::TestHome home;
        const QString file = home.databaseFile();
        writeFile(file, c.bytes);
        const QStringList entries = folderEntries(file);

        // Neither the program's opening nor a bare open that may create files takes it for a new database.
        for (const bool local : {true, false}) {
            auto opened = local ? openLocalDatabase(file, databaseKey(home.settings()))
                                : Database::open({file, databaseKey(home.settings()), JournalMode::Delete, true});
            ASSERT_FALSE(opened) << c.what;
            EXPECT_TRUE(opened.error().contains(u"\"" + QDir::toNativeSeparators(file) + u"\" está vazio ou danificado"))
                << c.what << ": " << opened.error();
            EXPECT_TRUE(opened.error().contains(u"Renomeie ou remova")) << opened.error();
            EXPECT_TRUE(opened.error().contains(u"cópia de segurança")) << opened.error();
        }
        EXPECT_EQ(fileBytes(file), c.bytes) << c.what;
        EXPECT_EQ(folderEntries(file), entries) << c.what;
    }
}

TEST(DatabaseFile, NewDatabaseAppearsOnlyCompleteAndStaleBuildsAreDropped)
{
    test::TestHome home;
    const QString file = home.databaseFile();
    // What a creation killed half-way leaves behind.
    writeFile(file + ".novo-k1ll3d00", QByteArray(3000, 'x'));
    writeFile(file + ".novo-k1ll3d00-journal", QByteArray(100, 'y'));
    writeFile(file + ".novo-0", {});
    writeFile(QFileInfo(file).absoluteDir().filePath("outro.3db.novo-1"), "not ours");

    {
        auto opened = openLocalDatabase(file, databaseKey(home.settings()));
        ASSERT_TRUE(opened) << opened.error();
        EXPECT_EQ(opened.value()->scalar(u"select ImportaCadastros from versao").toString(), "S");
    }
    EXPECT_EQ(folderEntries(file), (QStringList{"fvdb.3db", "outro.3db.novo-1"}));
    // A second opening finds the same file and builds nothing.
    const QByteArray bytes = fileBytes(file);
    ASSERT_TRUE(openLocalDatabase(file, databaseKey(home.settings())));
    EXPECT_EQ(fileBytes(file).left(16), bytes.left(16)); // same salt: not a new file
    EXPECT_EQ(folderEntries(file), (QStringList{"fvdb.3db", "outro.3db.novo-1"}));
}

#ifndef Q_OS_WIN
TEST(DatabaseFile, DatabaseAndItsJournalsAreTheUsersAlone)
{
    test::TestHome home;
    const QString file = home.databaseFile();
    {
        auto db = home.createDatabase();
        EXPECT_EQ(modeOf(file), 0600u);
        // In exclusive locking mode the rollback journal stays while the connection is open.
        db->execute(u"INSERT INTO vendedor (Codigo) VALUES ('001')");
        ASSERT_TRUE(QFile::exists(file + "-journal"));
        EXPECT_EQ(modeOf(file + "-journal"), 0600u);
    }
    {
        auto db = openLocalDatabase(file, databaseKey(home.settings()), JournalMode::Wal);
        ASSERT_TRUE(db) << db.error();
        db.value()->execute(u"INSERT INTO vendedor (Codigo) VALUES ('002')");
        ASSERT_TRUE(QFile::exists(file + "-wal"));
        EXPECT_EQ(modeOf(file + "-wal"), 0600u);
    }
    EXPECT_EQ(QFile::permissions(file) & ~(QFileDevice::ReadUser | QFileDevice::WriteUser),
              QFileDevice::ReadOwner | QFileDevice::WriteOwner);

    // A file an older version left readable by everyone is made private when opened.
    ASSERT_EQ(::chmod(QFile::encodeName(file).constData(), 0644), 0);
    ASSERT_TRUE(openLocalDatabase(file, databaseKey(home.settings())));
    EXPECT_EQ(modeOf(file), 0600u);

    // Files the server creates through the same wrapper, without a key.
    const QString plain = home.path("servidor.db");
    ASSERT_TRUE(Database::open({plain, {}, JournalMode::Wal, true, false}));
    EXPECT_EQ(modeOf(plain), 0600u);
}

#else
namespace {

// The access list replaced by a wide one, as a folder made by hand or by an older
// version would have: everyone may read and change it.
void openToEveryone(const QString &path)
{
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    ASSERT_TRUE(ConvertStringSecurityDescriptorToSecurityDescriptorW(L"D:(A;;FA;;;WD)", SDDL_REVISION_1,
                                                                     &descriptor, nullptr));
    const QString native = QDir::toNativeSeparators(path);
    EXPECT_TRUE(SetFileSecurityW(reinterpret_cast<const wchar_t *>(native.utf16()), DACL_SECURITY_INFORMATION,
                                 descriptor));
    LocalFree(descriptor);
}

// Who the access list lets in: the trustees of its allowing entries, as SDDL
// names them ("SY", "BA", "S-1-5-21-...").
QStringList allowedTrustees(const QString &sddl)
{
    QStringList trustees;
    static const QRegularExpression allowing(QStringLiteral(R"(\(A;[^;]*;[^;]*;[^;]*;[^;]*;([^)]*)\))"));
    for (const QRegularExpressionMatch &entry : allowing.globalMatch(sddl))
        trustees.append(entry.captured(1));
    trustees.sort();
    trustees.removeDuplicates();
    return trustees;
}

} // namespace

// Windows has no modes: the folder's access list lets in the user, SYSTEM and the
// Administrators only (Wine keeps the entries as the folder's Unix mode, so there
// the protection flag and the Administrators' entry do not show).
TEST(DatabaseFile, DatabaseFolderIsTheUsersAlone)
{
    test::TestHome home;
    const QString file = home.databaseFile();
    const QString folder = QFileInfo(file).absolutePath();
    const QString wanted = privateAccessList();
    ASSERT_TRUE(wanted.startsWith("D:P(A;OICI;FA;;;S-1-5-")) << wanted.toStdString();
    const QStringList permitted = allowedTrustees(wanted);
    const QString user = permitted.filter(QStringLiteral("S-1-5-")).value(0);

    home.createDatabase();
    QStringList trustees = allowedTrustees(accessListOf(folder));
    EXPECT_TRUE(trustees.contains(user)) << accessListOf(folder).toStdString();
    for (const QString &trustee : trustees)
        EXPECT_TRUE(permitted.contains(trustee)) << accessListOf(folder).toStdString();

    // A folder made by hand, or by an older version, is closed again when the database is opened.
    openToEveryone(folder);
    openToEveryone(file);
    ASSERT_TRUE(allowedTrustees(accessListOf(folder)).contains("WD")) << accessListOf(folder).toStdString();
    ASSERT_TRUE(allowedTrustees(accessListOf(file)).contains("WD")) << accessListOf(file).toStdString();
    ASSERT_TRUE(openLocalDatabase(file, databaseKey(home.settings())));
    for (const QString &path : {folder, file}) {
        trustees = allowedTrustees(accessListOf(path));
        EXPECT_TRUE(trustees.contains(user)) << accessListOf(path).toStdString();
        for (const QString &trustee : trustees)
            EXPECT_TRUE(permitted.contains(trustee)) << path.toStdString() << ": " << accessListOf(path).toStdString();
    }
}
#endif

TEST(DatabaseFile, RefusedCreationLeavesNoEmptyFileBehind)
{
    test::TestHome home;
    const QString file = home.path("novo.db");
    // A folder where the journal must go: the rolled-back write at opening fails
    // after the file was made, and an empty file left there would later be refused.
    ASSERT_TRUE(QDir().mkpath(file + "-journal"));
    auto refused = Database::open({file, "k", JournalMode::Delete, true});
    ASSERT_FALSE(refused);
    EXPECT_TRUE(refused.error().contains(QDir::toNativeSeparators(file))) << refused.error();
    EXPECT_FALSE(QFile::exists(file));
}
