#pragma once

#include <QString>

namespace fv {
struct SessionSettings;
}
namespace fv::store {
class Settings;
}

namespace fv::shell {

// The login hands company, branch, user and seller to the rest of the
// program through these values of the settings key Geral/Connection.
class ConnectionRegistry {
public:
    explicit ConnectionRegistry(store::Settings &settings);

    QString value(const QString &name) const;
    void setValue(const QString &name, const QString &value);

    // Reads the hand-over into the session, as the main window does at creation.
    void loadInto(SessionSettings &session) const;

private:
    store::Settings &m_settings;
};

// Makes the operating system's short-date format dd/MM/yyyy for the current
// user; only Windows has such a setting.
void applySystemShortDateFormat();

} // namespace fv::shell
