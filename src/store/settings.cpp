/*
 * Gives the program one text-based interface over an owned QSettings, whichever storage lies
 * behind it. The two factories differ in the backend they build, and the other calls forward to
 * it. QSettings may hold changes in memory, so a value just set can reach storage later, at sync()
 * or on destruction.
 */
#include "store/settings.h"

#include <QSettings>

namespace fv::store {

Settings::Settings(std::unique_ptr<QSettings> backend) : m_backend(std::move(backend)) {}

// Defined here because deleting the backend needs the complete QSettings type, which the header
// only declares.
Settings::~Settings() = default;

std::unique_ptr<Settings> Settings::openNative()
{
#ifdef Q_OS_WIN
    auto backend = std::make_unique<QSettings>(QStringLiteral("HKEY_CURRENT_USER\\SOFTWARE\\Quorindal\\KTR_FV"),
                                               QSettings::NativeFormat);
#else
    auto backend = std::make_unique<QSettings>(QSettings::NativeFormat, QSettings::UserScope,
                                               QStringLiteral("Quorindal"), QStringLiteral("KTR_FV"));
#endif
    return std::make_unique<Settings>(std::move(backend));
}

std::unique_ptr<Settings> Settings::openFile(const QString &iniPath)
{
    return std::make_unique<Settings>(std::make_unique<QSettings>(iniPath, QSettings::IniFormat));
}

QString Settings::text(const QString &key, const QString &fallback) const
{
    // The fallback covers an absent key; a key stored with an empty text returns that empty text.
    return m_backend->value(key, fallback).toString();
}

void Settings::setText(const QString &key, const QString &value)
{
    m_backend->setValue(key, value);
}

bool Settings::contains(const QString &key) const
{
    return m_backend->contains(key);
}

void Settings::remove(const QString &key)
{
    m_backend->remove(key);
}

void Settings::sync()
{
    m_backend->sync();
}

QString Settings::location() const
{
    return m_backend->fileName();
}

} // namespace fv::store
