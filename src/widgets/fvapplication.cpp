/*
 * Wraps each event delivery in a try block, so an exception thrown by a handler goes to the
 * installed sink, or to the critical log while none is set.
 */
#include "widgets/fvapplication.h"

#include "common/logcategories.h"
#include "widgets/programicon.h"

#include <stdexcept>

namespace fv::widgets {

FvApplication::FvApplication(int &argc, char **argv) : QApplication(argc, argv)
{
    setWindowIcon(programIcon()); // every window's, the boxes' and the child windows' too
}

void FvApplication::report(const std::exception &error)
{
    if (m_sink)
        m_sink(error);
    else
        qCCritical(lcApp, "%s", error.what());
}

bool FvApplication::notify(QObject *receiver, QEvent *event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception &error) {
        report(error);
    } catch (...) {
        report(std::runtime_error("Erro desconhecido."));
    }
    // After a caught exception the event counts as not handled.
    return false;
}

} // namespace fv::widgets
