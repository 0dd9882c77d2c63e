#include "common/logcategories.h"
#include "common/logredaction.h"
#include "common/programlog.h"
#include "common/rotatinglogfile.h"
#include "support/testhome.h"
#include "support/warninglog.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <thread>
#include <vector>

using namespace fv;

namespace {

QStringList linesOf(const QString &file)
{
    QFile in(file);
    if (!in.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(in.readAll()).split(u'\n', Qt::SkipEmptyParts);
}

// The file is readable by the user alone. Windows has no POSIX modes, and its
// equivalent there (an access list) is not built yet: only the rest is checked.
void expectPrivate(const QString &file)
{
#ifndef Q_OS_WIN
    struct stat status {};
    ASSERT_EQ(::stat(QFile::encodeName(file).constData(), &status), 0) << file.toStdString();
    EXPECT_EQ(int(status.st_mode & 0777), 0600) << file.toStdString();
#else
    Q_UNUSED(file);
#endif
}

} // namespace

TEST(RotatingLogFile, RotatesAtItsLimitKeepingTheNewestFilesInOrder)
{
    test::TestHome home;
    const QString path = home.path(QStringLiteral("Log/fv.log")); // the folder does not exist yet
    RotatingLogFile log(path, 200, 2);
    QStringList written;
    for (int i = 0; i < 40; ++i) {
        written.append(QStringLiteral("linha %1 ........................").arg(i, 2, 10, QChar(u'0')));
        ASSERT_TRUE(log.append(written.last()));
    }
    EXPECT_FALSE(QFileInfo::exists(path + QStringLiteral(".3")));
    // Oldest first, the kept files hold the last lines written, none cut or repeated.
    QStringList kept;
    for (const QString &file : QStringList{path + QStringLiteral(".2"), path + QStringLiteral(".1"), path}) {
        ASSERT_TRUE(QFileInfo::exists(file)) << file.toStdString();
        EXPECT_LE(QFileInfo(file).size(), 200) << file.toStdString();
        expectPrivate(file);
        kept += linesOf(file);
    }
    ASSERT_GE(kept.size(), 10);
    EXPECT_EQ(kept, written.mid(written.size() - kept.size()));
}

TEST(RotatingLogFile, ALineLongerThanTheLimitIsWrittenAloneAndAWiderFileIsMadePrivate)
{
    test::TestHome home;
    const QString path = home.path(QStringLiteral("fv.log"));
    {
        QFile old(path);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("antiga\n");
        old.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup |
                           QFileDevice::ReadOther);
    }
    RotatingLogFile log(path, 20, 3);
    const QString longLine(50, u'x');
    ASSERT_TRUE(log.append(longLine));
    EXPECT_EQ(linesOf(path), QStringList{longLine});
    EXPECT_EQ(linesOf(path + QStringLiteral(".1")), QStringList{"antiga"});
    ASSERT_TRUE(log.append(QStringLiteral("curta")));
    EXPECT_EQ(linesOf(path), QStringList{"curta"});
    EXPECT_EQ(linesOf(path + QStringLiteral(".2")), QStringList{"antiga"});
    for (const QString &file : QStringList{path, path + QStringLiteral(".1"), path + QStringLiteral(".2")})
        expectPrivate(file);
}

TEST(LogRedaction, MasksWhatLooksLikeASecretAndKeepsTheRest)
{
    const struct {
        const char *line;
        const char *masked;
    } cases[] = {
        {"Pragma: dssession=123456.789,dssessionexpires=1200000", "Pragma: ***,dssessionexpires=1200000"},
        {"answer dssession=ABC-1,dssessionexpires=90", "answer dssession=***,dssessionexpires=90"},
        {"GET /datasnap/rest/TSM/GetVar/x?sid=9f8e7d", "GET /datasnap/rest/TSM/GetVar/x?sid=***"},
        {"login falhou: senha=abc123 usuario=ana", "login falhou: senha=*** usuario=ana"},
        {"Senha: segredo", "Senha: ***"},
        {"{\"login\":\"ana\",\"senhaWS\":\"x y z\"}", "{\"login\":\"ana\",\"senhaWS\":***}"},
        {"password=\"com espaço\" resto", "password=*** resto"},
        {"PRAGMA key='Vdz#KtrFv!2019'; PRAGMA rekey = nova", "PRAGMA key=***; PRAGMA rekey = ***"},
        {"file:fv.3db?hexkey=00ff&mode=ro", "file:fv.3db?hexkey=***&mode=ro"},
        {"Authorization: Basic S1RSRlZDbGllbnRlOnNlZ3JlZG8=", "Authorization: Basic ***"},
        {"token: eyJhbGciOi.abc", "token: ***"},
        // What is not a secret stays as it is.
        {"IncluiPedido answered 0001 with key 77 and number 12",
         "IncluiPedido answered 0001 with key 77 and number 12"},
        {"chave provisória: 0001-2", "chave provisória: 0001-2"},
        {"Não foi possível consultar o Banco de Dados. - no such table: cp",
         "Não foi possível consultar o Banco de Dados. - no such table: cp"},
        {"database is locked (5)", "database is locked (5)"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(redactSecrets(QString::fromUtf8(c.line)), QString::fromUtf8(c.masked)) << c.line;
}

TEST(LogRedaction, MasksEveryOccurrenceOfAKnownSecret)
{
    const QStringList secrets = {QStringLiteral("Qx4!Rm8#Tz2"), QStringLiteral("ab")};
    EXPECT_EQ(redactSecrets(QStringLiteral("falhou com Qx4!Rm8#Tz2 e de novo Qx4!Rm8#Tz2 (ab)"), secrets),
              QStringLiteral("falhou com *** e de novo *** (ab)"));
}

TEST(ProgramLog, LineCarriesTheTimeTheLevelAndTheModule)
{
    const QDateTime time(QDate(2027, 1, 3), QTime(4, 44, 18, 123), Qt::OffsetFromUTC, -3 * 3600);
    const struct {
        QtMsgType type;
        const char *file;
        const char *category;
        const char *text;
        const char *line;
    } cases[] = {
        {QtWarningMsg, nullptr, "fv.store", "sem tabela: cp", "warning [store] sem tabela: cp"},
        {QtCriticalMsg, "/work/fv/src/orders/ordertransmission.cpp", "default", "x", "critical [orders] x"},
        {QtWarningMsg, "C:\\fv\\src\\sync\\tableupdate.cpp", "default", "x", "warning [sync] x"},
        {QtInfoMsg, nullptr, "default", "x", "info [fv] x"},
        {QtWarningMsg, nullptr, "qt.network.ssl", "x", "warning [qt.network.ssl] x"},
        {QtWarningMsg, nullptr, "fv.sync", "Erro\r\nna linha 2\n", "warning [sync] Erro | na linha 2"},
    };
    for (const auto &c : cases) {
        const QMessageLogContext context(c.file, 1, nullptr, c.category);
        EXPECT_EQ(ProgramLog::formatLine(time, c.type, context, QString::fromUtf8(c.text)),
                  QStringLiteral("2027-01-03T04:44:18.123-03:00 ") + QString::fromUtf8(c.line))
            << c.text;
    }
}

// The program's categorised warnings from several threads at once, each a
// whole line of its own, secrets masked; the handler before it comes back.
TEST(ProgramLog, WritesEveryThreadsMessagesThenGivesTheHandlerBack)
{
    test::TestHome home;
    const QString file = home.paths().logFile();
    test::WarningLog earlier;
    {
        ProgramLog log({file, false, {QStringLiteral("segredo-conhecido")}});
        std::vector<std::thread> workers;
        for (int t = 0; t < 4; ++t)
            workers.emplace_back([t] {
                for (int i = 0; i < 100; ++i)
                    qCWarning(lcRemote).noquote() << "falha" << t << i << "com segredo-conhecido";
            });
        for (std::thread &worker : workers)
            worker.join();
    }
    qWarning("depois");
    EXPECT_EQ(earlier.lines(), QStringList{"depois"}); // nothing passed on, the old handler back

    const QStringList lines = linesOf(file);
    ASSERT_EQ(lines.size(), 400);
    static const QRegularExpression shape(QStringLiteral(
        R"(^\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3}(Z|[+-]\d\d:\d\d) warning \[remote\] falha \d \d+ com \*\*\*$)"));
    for (const QString &line : lines)
        EXPECT_TRUE(shape.match(line).hasMatch()) << line.toStdString();
    expectPrivate(file);
}

// fvctl's log also hands each message on, masked, to the handler before it
// (Qt's own prints it on standard error).
TEST(ProgramLog, PassesTheMaskedMessageOn)
{
    test::TestHome home;
    test::WarningLog earlier;
    {
        ProgramLog log({home.paths().logFile(), true, {QStringLiteral("Vdz#KtrFv!2019")}});
        qCWarning(lcStore).noquote() << "abrindo com Vdz#KtrFv!2019 e senha=abc";
    }
    EXPECT_EQ(earlier.lines(), QStringList{"abrindo com *** e senha=***"});
    const QStringList lines = linesOf(home.paths().logFile());
    ASSERT_EQ(lines.size(), 1);
    EXPECT_TRUE(lines.first().endsWith(u"warning [store] abrindo com *** e senha=***")) << lines.first().toStdString();
}
