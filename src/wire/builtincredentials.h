#pragma once

#include <QString>

// The identities the client is built with and the reference server accepts by
// default. Each is only a default: the client reads them from its settings, the
// server from its command line.
namespace fv::wire::builtin {

inline const QString dataSnapUser = QStringLiteral("KTRFVCliente");
inline const QString dataSnapPassword = QStringLiteral("Vz7#Kq2!Lm9@Tr4$Wx8%Np3&Hs6*Bd1(Fg5)Jc0Qe"); // 41
inline const QString sessionServiceUser = QStringLiteral("ktrfv.webservice.01");                   // 19
inline const QString sessionServicePassword = QStringLiteral("Qx4!Rm8#Tz2@Lp6$Vn9%");            // 20
inline const QString sessionLogin = QStringLiteral("ktrfv.sessao");

} // namespace fv::wire::builtin
