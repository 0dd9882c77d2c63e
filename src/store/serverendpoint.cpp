/*
 * Takes host and ports from the settings, then lets FV_SERVER replace them from left to right.
 * "localhost:9000" changes host and port and leaves the session port as configured.
 */
#include "store/serverendpoint.h"

#include "store/settings.h"

namespace fv::store {

ServerEndpoint ServerEndpoint::resolve(const Settings &settings)
{
    ServerEndpoint endpoint{settings.text(keys::serverHost, defaults::serverHost),
                            settings.text(keys::serverPort, QStringLiteral("8081")).toInt(),
                            settings.text(keys::sessionPort, QStringLiteral("8082")).toInt()};
    // Skipping empty parts makes an unset variable an empty list; otherwise it would split into
    // one empty text and blank the host.
    const QStringList overridden = qEnvironmentVariable("FV_SERVER").split(u':', Qt::SkipEmptyParts);
    if (!overridden.isEmpty())
        endpoint.host = overridden.at(0);
    if (overridden.size() > 1)
        endpoint.port = overridden.at(1).toInt();
    if (overridden.size() > 2)
        endpoint.sessionPort = overridden.at(2).toInt();
    return endpoint;
}

} // namespace fv::store
