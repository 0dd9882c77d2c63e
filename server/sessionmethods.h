#pragma once

namespace fv::appserver {

class MethodRegistry;
class ServerDatabase;

// The endpoints of the session service port.
void registerSessionMethods(MethodRegistry &registry, ServerDatabase &database);

} // namespace fv::appserver
