#pragma once

#include "ctl/dbcommands.h"

namespace fv::ctl {

// fvctl mail configure --server HOST:PORT --email E (--password P | --password-stdin)
// [--tls|--starttls|--plain]: the mailbox of the user handed over in the
// settings, stored as "Configurar e-mail"'s "OK" stores it.
int mailConfigure(const CommandContext &context, const QStringList &args);
// fvctl mail test: "Testar" — a message to the configured address itself.
int mailTest(const CommandContext &context, const QStringList &args);

// fvctl orders email XREF --to ADDR [--cc "ADDR;ADDR"] [--model NN] [--no-pdf]:
// the order sent as the composer sends it, with the user's mailbox and the
// PDF's model (given, else the one the composer remembers); exit 0 only when
// the server accepted the message (then recorded), else the SMTP error.
int ordersEmail(const CommandContext &context, const QStringList &args);

} // namespace fv::ctl
