#include "common/privatefolder.h"

#include <QDir>

#ifdef Q_OS_WIN
#include <windows.h>

#include <sddl.h>
#endif

namespace fv {

#ifdef Q_OS_WIN
namespace {

const wchar_t *wide(const QString &text)
{
    return reinterpret_cast<const wchar_t *>(text.utf16());
}

QString currentUserSid()
{
    HANDLE token = nullptr;
    if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token))
        return {};
    DWORD size = 0;
    GetTokenInformation(token, TokenUser, nullptr, 0, &size);
    QByteArray buffer(int(size), '\0');
    QString sid;
    LPWSTR text = nullptr;
    if (GetTokenInformation(token, TokenUser, buffer.data(), size, &size)
        && ConvertSidToStringSidW(reinterpret_cast<TOKEN_USER *>(buffer.data())->User.Sid, &text)) {
        sid = QString::fromWCharArray(text);
        LocalFree(text);
    }
    CloseHandle(token);
    return sid;
}

// SetFileSecurityW rather than SetNamedSecurityInfoW: Wine takes only the former
// (the latter answers success and changes nothing). It hands nothing down to what
// the folder already holds, so makePrivateFolder gives the files their own list.
bool setAccessList(const QString &path, const QString &sddl)
{
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    if (!ConvertStringSecurityDescriptorToSecurityDescriptorW(wide(sddl), SDDL_REVISION_1, &descriptor, nullptr))
        return false;
    const QString target = QDir::toNativeSeparators(path);
    const bool applied = SetFileSecurityW(wide(target), DACL_SECURITY_INFORMATION, descriptor);
    LocalFree(descriptor);
    return applied;
}

} // namespace

QString privateAccessList()
{
    const QString user = currentUserSid();
    if (user.isEmpty())
        return {};
    // FA: full control; OICI: inherited by files and subfolders; P: the parents' entries stay out.
    return QStringLiteral("D:P(A;OICI;FA;;;%1)(A;OICI;FA;;;SY)(A;OICI;FA;;;BA)").arg(user);
}

QString accessListOf(const QString &path)
{
    const QString target = QDir::toNativeSeparators(path);
    DWORD needed = 0;
    GetFileSecurityW(wide(target), DACL_SECURITY_INFORMATION, nullptr, 0, &needed);
    if (needed == 0)
        return {};
    QByteArray descriptor(int(needed), '\0');
    LPWSTR text = nullptr;
    if (!GetFileSecurityW(wide(target), DACL_SECURITY_INFORMATION, descriptor.data(), needed, &needed)
        || !ConvertSecurityDescriptorToStringSecurityDescriptorW(descriptor.data(), SDDL_REVISION_1,
                                                                 DACL_SECURITY_INFORMATION, &text, nullptr))
        return {};
    const QString sddl = QString::fromWCharArray(text);
    LocalFree(text);
    return sddl;
}

bool makePrivateFolder(const QString &path)
{
    if (!QDir().mkpath(path))
        return false;
    const QString wanted = privateAccessList();
    // A folder on a file system without access lists (FAT, some shares) stays as it is.
    if (wanted.isEmpty() || accessListOf(path) == wanted || !setAccessList(path, wanted))
        return true;
    // The files an older version left in it get the same entries, not inherited.
    const QString forFiles = QString(wanted).replace(QStringLiteral(";OICI;"), QStringLiteral(";;"));
    const QDir folder(path);
    for (const QString &name : folder.entryList(QDir::Files | QDir::Hidden | QDir::System))
        setAccessList(folder.filePath(name), forFiles);
    return true;
}

#else

QString privateAccessList()
{
    return {};
}

QString accessListOf(const QString &)
{
    return {};
}

bool makePrivateFolder(const QString &path)
{
    return QDir().mkpath(path);
}

#endif

} // namespace fv
