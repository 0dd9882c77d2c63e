#pragma once

#include "wire/builtincredentials.h"
#include "wire/datasetlist.h"
#include "wire/restframing.h"

#include <QString>
#include <QStringList>

namespace fv::appserver {

// What one use of the database may take.
struct DatabaseLimits {
    qint64 statementTimeoutMs = 60 * 1000;  // a use of the database, from taking it to letting it go
    int valueBytes = 64 << 20;              // one text or blob a statement may build
    qint64 answerBytes = qint64(512) << 20; // the values of one answer
};

// What the HTTP layer gives each client. Requests are read by one thread
// that waits on every connection at once, so a slow client holds no worker;
// only whole requests reach the workers.
struct HttpLimits {
    int workers = 32;
    int connectionsPerAddress = 512;
    int maximumConnections = 4096;
    int headerDeadlineMs = 10'000;           // the request line and headers, from their first byte
    qint64 minimumBytesPerSecond = 16 << 10; // a body, and an answer being written, at least this fast
    int keepAliveIdleMs = 30'000;            // between requests on a kept connection
};

struct ServerConfig {
    QString host = QStringLiteral("127.0.0.1");
    int port = 8081;        // remote methods
    int sessionPort = 8082; // session service
    wire::Credentials methodCredentials{wire::builtin::dataSnapUser, wire::builtin::dataSnapPassword};
    wire::Credentials sessionCredentials{wire::builtin::sessionServiceUser, wire::builtin::sessionServicePassword};
    wire::ListLayout layout = wire::ListLayout::Newer;
    qint64 maximumBodyBytes = 64 << 20;
    qint64 sessionLifetimeMs = 20 * 60 * 1000;
    int maximumSessions = 10'000; // live sessions per service; a new one evicts the least recently used
    QStringList faults; // FaultPlan rules, e.g. "TdmLookUps.GetTabela=error"
    // Where the keys of received orders start; 0 leaves the numbering register
    // its own sequence. A low start makes the keys look like a device's
    // provisional ones, which is what the client must cope with.
    qint64 firstOrderKey = 0;
    HttpLimits http;
    DatabaseLimits database;
};

} // namespace fv::appserver
