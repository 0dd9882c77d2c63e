/*
 * Keeps a screen's values as text in the shared Settings object, under the form key, a slash and
 * the value's name. Numbers are stored as decimal digits, lists as newline-joined text and binary
 * states as base64, and nothing is cached here.
 */
#include "store/formsettings.h"

#include "store/settings.h"

namespace fv::store {

FormSettings::FormSettings(Settings &settings, QString formKey) : m_settings(settings), m_formKey(std::move(formKey)) {}

QString FormSettings::text(const QString &name, const QString &fallback) const
{
    return m_settings.text(key(name), fallback);
}

void FormSettings::setText(const QString &name, const QString &value)
{
    m_settings.setText(key(name), value);
}

bool FormSettings::flag(const QString &name, bool fallback) const
{
    // Only a missing entry gives the fallback; stored text other than exactly "True", even "true",
    // reads as false.
    if (!contains(name))
        return fallback;
    return m_settings.text(key(name)) == QLatin1String("True");
}

void FormSettings::setFlag(const QString &name, bool value)
{
    m_settings.setText(key(name), value ? QStringLiteral("True") : QStringLiteral("False"));
}

int FormSettings::number(const QString &name, int fallback) const
{
    // Text that is not a whole int, such as "12a", gives the fallback.
    bool ok = false;
    const int value = m_settings.text(key(name)).toInt(&ok);
    return ok ? value : fallback;
}

void FormSettings::setNumber(const QString &name, int value)
{
    m_settings.setText(key(name), QString::number(value));
}

QStringList FormSettings::list(const QString &name) const
{
    const QString joined = m_settings.text(key(name));
    // Splitting an empty string would give one empty item instead of an empty list.
    return joined.isEmpty() ? QStringList() : joined.split(u'\n');
}

void FormSettings::setList(const QString &name, const QStringList &items)
{
    m_settings.setText(key(name), items.join(u'\n'));
}

QByteArray FormSettings::state(const QString &name) const
{
    return QByteArray::fromBase64(m_settings.text(key(name)).toLatin1());
}

void FormSettings::setState(const QString &name, const QByteArray &state)
{
    m_settings.setText(key(name), QString::fromLatin1(state.toBase64()));
}

bool FormSettings::contains(const QString &name) const
{
    return m_settings.contains(key(name));
}

} // namespace fv::store
