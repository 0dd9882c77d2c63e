#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace fv::store {

class Settings;

// What a screen remembers between runs, under its own key
// ("Parametros/Form/FrmConsClifor"): plain values for options and filters,
// opaque states (window geometry, a grid's header) as base64 text. A value
// never written reads as the fallback the screen gives.
class FormSettings {
public:
    FormSettings(Settings &settings, QString formKey);

    const QString &formKey() const { return m_formKey; }

    QString text(const QString &name, const QString &fallback = {}) const;
    void setText(const QString &name, const QString &value);
    bool flag(const QString &name, bool fallback) const;
    void setFlag(const QString &name, bool value);
    int number(const QString &name, int fallback) const;
    void setNumber(const QString &name, int value);
    QStringList list(const QString &name) const; // items kept one per line
    void setList(const QString &name, const QStringList &items);
    QByteArray state(const QString &name) const;
    void setState(const QString &name, const QByteArray &state);
    bool contains(const QString &name) const;

private:
    QString key(const QString &name) const { return m_formKey + u'/' + name; }

    Settings &m_settings;
    QString m_formKey;
};

} // namespace fv::store
