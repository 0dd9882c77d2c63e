#pragma once

#include "wire/datasetlist.h"

namespace fv::appserver {

class MethodRegistry;
class ServerDatabase;

// Orders and devices: receiving an order, the seller's orders since a stamp,
// situations and cancelling, and the devices' update stamps.
void registerOrderMethods(MethodRegistry &registry, ServerDatabase &database, wire::ListLayout layout);

} // namespace fv::appserver
