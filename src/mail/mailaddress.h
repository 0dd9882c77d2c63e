#pragma once

#include <QString>

namespace fv::mail {

// Whether the server takes addresses outside ASCII (it offered SMTPUTF8).
// Where the server is not known yet, such an address is let through and
// sendMail decides once the server has answered.
enum class NonAscii { Refused, Allowed };

// Why one address cannot go into an envelope or a header, in the user's
// words and naming it; empty when it can. One plain mailbox ("local@domain",
// no display name, no list, no control character), at most 254 octets.
QString addressProblem(const QString &address, NonAscii nonAscii = NonAscii::Allowed);

// True when every character is ASCII.
bool isAsciiAddress(const QString &address);

} // namespace fv::mail
