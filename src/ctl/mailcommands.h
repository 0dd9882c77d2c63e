#pragma once

#include "ctl/dbcommands.h"

namespace fv::ctl {

// fvctl mail configure --server HOST:PORT --email E (--password P | --password-stdin)
// [--tls|--starttls|--plain]: the mailbox of the user handed over in the
// settings, stored as "Configurar e-mail"'s "OK" stores it.
int mailConfigure(const CommandContext &context, const QStringList &args);
// fvctl mail test: "Testar" — a message to the configured address itself.
int mailTest(const CommandContext &context, const QStringList &args);

} // namespace fv::ctl
