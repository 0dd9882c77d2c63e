#pragma once

#include <QString>

namespace fv {

// Whether the user may run an operation of a screen's action: "Sim" or "Não".
// This client keeps no permission table: every question is answered "Sim".
QString temPermissao(const QString &action, const QString &operation);
QString temPermissao(const QString &filial, const QString &action, const QString &operation);

} // namespace fv
