#pragma once

#include <QString>
#include <QStringList>

namespace fv {

// A log line with what looks like a secret masked: the value of a password,
// key, token or session-id pair (`senha=`, `password:`, `"senha":"..."`,
// `PRAGMA key='...'`, `dssession=`, `sid=`, a Pragma header), an Authorization header's credentials,
// and every occurrence of a secret the program knows it holds. No caller
// should hand a secret to the log; this is the second line of defence.
QString redactSecrets(QString line, const QStringList &knownSecrets = {});

} // namespace fv
