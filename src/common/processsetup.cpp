#include "common/processsetup.h"

#include <QByteArray>

namespace fv {

void prepareProcess()
{
#ifdef Q_OS_WIN
    // With MinGW a thread_local's destructor can run after its storage was freed
    // (emulated TLS). Qt keeps one per thread for the regular expressions' JIT stack,
    // so a worker thread that matched one could crash as it ended, while other
    // threads were running. Without the JIT Qt never makes that stack.
    qputenv("QT_ENABLE_REGEXP_JIT", QByteArrayLiteral("0"));
#endif
}

} // namespace fv
