#pragma once

#include "wire/datasetlist.h"

namespace fv::appserver {

class MethodRegistry;
class ServerDatabase;

// The server classes on the remote-method port.
void registerRemoteMethods(MethodRegistry &registry, ServerDatabase &database, wire::ListLayout layout);

} // namespace fv::appserver
