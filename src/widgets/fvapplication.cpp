/*
 * Catches exceptions where Qt delivers events and hands their text to the sink, or to the critical
 * log while no sink is set.
 */
#include "widgets/fvapplication.h"

#include <exception>

namespace fv::widgets {

FvApplication::FvApplication(int &argc, char **argv) : QApplication(argc, argv) {}

void FvApplication::report(const QString &message)
{
    if (m_sink)
        m_sink(message);
    else
        qCritical("%s", qPrintable(message));
}

bool FvApplication::notify(QObject *receiver, QEvent *event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception &error) {
        report(QString::fromUtf8(error.what()));
    } catch (...) {
        report(QStringLiteral("Erro desconhecido."));
    }
    // After an exception the event counts as not handled, and the event loop goes on.
    return false;
}

} // namespace fv::widgets
