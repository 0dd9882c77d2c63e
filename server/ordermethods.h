#pragma once

#include "wire/datasetlist.h"

namespace fv::appserver {

class MethodRegistry;
class ServerDatabase;

// Orders and devices: receiving an order, the seller's orders since a stamp,
// situations and cancelling, and the devices' update stamps. The keys given
// to received orders start at `firstOrderKey` when it is above 0.
void registerOrderMethods(MethodRegistry &registry, ServerDatabase &database, wire::ListLayout layout,
                          qint64 firstOrderKey = 0);

} // namespace fv::appserver
