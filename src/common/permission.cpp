/*
 * Answers permission questions with a constant, ignoring the arguments, so no call is refused.
 */
#include "common/permission.h"

namespace fv {

QString temPermissao(const QString &, const QString &)
{
    return QStringLiteral("Sim");
}

QString temPermissao(const QString &, const QString &, const QString &)
{
    return QStringLiteral("Sim");
}

} // namespace fv
