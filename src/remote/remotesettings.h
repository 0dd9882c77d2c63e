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

} // namespace fv::remote
