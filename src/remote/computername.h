#pragma once

#include <QString>

namespace fv {
class MessageService;
}

namespace fv::remote {

// The computer's name as the operating system gives it, which the company's
// server records with the device: on Windows the NetBIOS computer name,
// elsewhere the host name. Empty, with the error shown, when Windows refuses it.
QString nomeComputador(MessageService &messages);

} // namespace fv::remote
