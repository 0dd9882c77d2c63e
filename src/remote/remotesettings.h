#pragma once

#include "remote/datasnapconnection.h"
#include "remote/login.h"

namespace fv::store {
class Settings;
}

namespace fv::remote {

// The connections to the application server as the settings describe them;
// every secret has the built-in value as its default and is never logged.
ConnectionSettings methodConnectionSettings(const store::Settings &settings);
Login::Settings sessionSettings(const store::Settings &settings);

// Every secret these settings hand the program (the database key, both
// services' passwords), for the log to mask should one ever reach it.
QStringList secretsOf(const store::Settings &settings);

// A process's arguments can be read by every user of the machine, so a server
// password is also taken from the environment (FV_SERVER_PASSWORD) or, once
// this has read it, from the first line of standard input, which wins over the
// environment. Either replaces the settings' password of both services. False
// when standard input had no line.
bool takeServerPasswordFromInput();

} // namespace fv::remote
