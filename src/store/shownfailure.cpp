#include "store/shownfailure.h"

#include "common/logcategories.h"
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
    qCWarning(lcStore).noquote() << QString(shown).replace(QStringLiteral("\r\n"), QStringLiteral(" ")).trimmed() << "-"
                                 << QString::fromUtf8(error.what());
    return shown;
}

QString failedQuery(const std::exception &error)
{
    return loggedFailure(error, QStringLiteral("Não foi possível consultar o Banco de Dados."));
}

QString unexpectedFailure(const std::exception &error)
{
    return shownFailure(error, QStringLiteral("Ocorreu um erro no Banco de Dados local."));
}

} // namespace fv::store
