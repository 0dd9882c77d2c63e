#pragma once

#include <QString>

namespace fv::store {

class Settings;

// Where the company's application server is: the FV_SERVER environment
// variable ("host", "host:port" or "host:port:session-port"), else the
// settings, else the built-in host and ports.
struct ServerEndpoint {
    QString host;
    int port = 8081;        // remote methods
    int sessionPort = 8082; // session service

    static ServerEndpoint resolve(const Settings &settings);
};

} // namespace fv::store
