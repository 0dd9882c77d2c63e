#pragma once

#include "wire/builtincredentials.h"
#include "wire/datasetlist.h"
#include "wire/restframing.h"

#include <QString>
#include <QStringList>

namespace fv::appserver {

struct ServerConfig {
    QString host = QStringLiteral("127.0.0.1");
    int port = 8081;        // remote methods
    int sessionPort = 8082; // session service
    wire::Credentials methodCredentials{wire::builtin::dataSnapUser, wire::builtin::dataSnapPassword};
    wire::Credentials sessionCredentials{wire::builtin::sessionServiceUser, wire::builtin::sessionServicePassword};
    wire::ListLayout layout = wire::ListLayout::Newer;
    qint64 maximumBodyBytes = 64 << 20;
    qint64 sessionLifetimeMs = 20 * 60 * 1000;
    QStringList faults; // FaultPlan rules, e.g. "TdmLookUps.GetTabela=error"
};

} // namespace fv::appserver
