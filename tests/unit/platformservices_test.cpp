// Where the program keeps its settings and files on each platform, and what
// it changes in the operating system: checked against the system's own view
// (the Windows registry read through its API), not through our wrappers.
#include "shell/connectionregistry.h"
#include "store/programpaths.h"
#include "store/settings.h"

#include <QDir>
#include <QStandardPaths>
#include <QUuid>

#include <gtest/gtest.h>

#ifdef Q_OS_WIN
#include <windows.h>
#endif

using namespace fv;

namespace {

#ifdef Q_OS_WIN
// A text value under HKEY_CURRENT_USER; nullopt when it is not there.
std::optional<QString> userRegistryText(const QString &key, const QString &name)
{
    wchar_t value[512] = {};
    DWORD size = sizeof value;
    if (RegGetValueW(HKEY_CURRENT_USER, reinterpret_cast<const wchar_t *>(key.utf16()),
                     reinterpret_cast<const wchar_t *>(name.utf16()), RRF_RT_REG_SZ, nullptr, value,
                     &size) != ERROR_SUCCESS)
        return std::nullopt;
    return QString::fromWCharArray(value);
}
#endif

} // namespace

TEST(PlatformServices, SettingsLiveWithTheCurrentUser)
{
    auto settings = store::Settings::openNative();
#ifdef Q_OS_WIN
    const QString probe = QStringLiteral("FvTestProbe");
    const QString written = QUuid::createUuid().toString(QUuid::WithoutBraces);
    settings->setText(probe, written);
    settings->sync();
    EXPECT_EQ(userRegistryText(QStringLiteral("SOFTWARE\\Quorindal\\KTR_FV"), probe), written);
    settings->remove(probe);
    settings->sync();
    EXPECT_EQ(userRegistryText(QStringLiteral("SOFTWARE\\Quorindal\\KTR_FV"), probe), std::nullopt);
#else
    EXPECT_EQ(settings->location(),
              QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + "/Quorindal/KTR_FV.conf");
#endif
}

TEST(PlatformServices, TheDatabaseLivesInTheProgramFolder)
{
    const store::ProgramPaths paths(store::ProgramPaths::defaultFolder());
#ifdef Q_OS_WIN
    EXPECT_EQ(QDir::toNativeSeparators(paths.databaseFile()), "C:\\Vornel Dizezura\\KTR\\DB\\fvdb.3db");
#else
    EXPECT_EQ(paths.databaseFile(),
              QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + "/Quorindal/KTR_FV/DB/fvdb.3db");
#endif
}

TEST(PlatformServices, LoginMakesTheShortDateDayMonthYear)
{
#ifdef Q_OS_WIN
    const QString key = QStringLiteral("Control Panel\\International");
    const std::optional<QString> before = userRegistryText(key, QStringLiteral("sShortDate"));
    shell::applySystemShortDateFormat();
    EXPECT_EQ(userRegistryText(key, QStringLiteral("sShortDate")), QStringLiteral("dd/MM/yyyy"));
    if (before) // the user's own format comes back
        RegSetKeyValueW(HKEY_CURRENT_USER, reinterpret_cast<const wchar_t *>(key.utf16()), L"sShortDate", REG_SZ,
                        before->utf16(), DWORD((before->size() + 1) * sizeof(wchar_t)));
#else
    GTEST_SKIP() << "only Windows has a short-date setting";
#endif
}
