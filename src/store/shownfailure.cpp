#include "store/shownfailure.h"

#include "store/sqlerror.h"

#include <QDebug>

namespace fv::store {

QString shownFailure(const std::exception &error, const QString &shown)
{
    if (dynamic_cast<const SqlError *>(&error))
        return loggedFailure(error, shown);
    return QString::fromUtf8(error.what());
}

QString loggedFailure(const std::exception &error, const QString &shown)
{
    qWarning().noquote() << QString(shown).replace(QStringLiteral("\r\n"), QStringLiteral(" ")).trimmed() << "-"
                         << QString::fromUtf8(error.what());
    return shown;
}

} // namespace fv::store
