#pragma once

#include "ctl/dbcommands.h"

namespace fv::ctl {

// fvctl remote ...: each accepts --server host:port, --session-server host:port,
// --user and the password as --password, --password-stdin (one line of standard
// input) or the FV_SERVER_PASSWORD environment variable; defaults come from the
// settings.
int remotePing(const CommandContext &context, const QStringList &args);
int remoteLogin(const CommandContext &context, const QStringList &args);
int remoteGetTabela(const CommandContext &context, const QStringList &args);
int remoteCall(const CommandContext &context, const QStringList &args);

} // namespace fv::ctl
