/*
 * Defines the category objects behind the header's declarations; a category declared there needs
 * its definition here, or code using it fails to link.
 */
#include "common/logcategories.h"

namespace fv {

Q_LOGGING_CATEGORY(lcStore, "fv.store")
Q_LOGGING_CATEGORY(lcRemote, "fv.remote")
Q_LOGGING_CATEGORY(lcSync, "fv.sync")
Q_LOGGING_CATEGORY(lcShell, "fv.shell")
Q_LOGGING_CATEGORY(lcOrders, "fv.orders")
Q_LOGGING_CATEGORY(lcLookups, "fv.lookups")
Q_LOGGING_CATEGORY(lcPrinting, "fv.printing")
Q_LOGGING_CATEGORY(lcApp, "fv.app")
Q_LOGGING_CATEGORY(lcCtl, "fv.ctl")

} // namespace fv
