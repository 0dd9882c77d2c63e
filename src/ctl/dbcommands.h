/*
 * Declares the context that commands receive and the two database commands.
 */
#pragma once

#include <QStringList>

class QTextStream;

namespace fv::store {
class Settings;
}

namespace fv::ctl {

// Holds references only: the settings and both streams must outlive the command's call.
struct CommandContext {
    store::Settings &settings;
    QTextStream &out;
    QTextStream &err;
};

int initDatabase(const CommandContext &context, const QStringList &args);  // fvctl init
int checkDatabase(const CommandContext &context, const QStringList &args); // fvctl db check

} // namespace fv::ctl
