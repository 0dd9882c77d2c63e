#pragma once

class QTranslator;

namespace fv {
class MessageService;
}

namespace fv::app {

// Qt's own texts (message-box buttons, dialogs) in Brazilian Portuguese.
// false when the translation could not be loaded.
bool installPortugueseTranslation(QTranslator &translator);

// The program's start: login, then the data modules and the main window, then
// the event loop. Returns the process exit code.
int runProgram(int argc, char **argv);

} // namespace fv::app
