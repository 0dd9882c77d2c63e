#pragma once

#include <functional>

class QMainWindow;
class QTranslator;

namespace fv::shell {
class LoginPresenter;
}

namespace fv::app {

// Qt's own texts (message-box buttons, dialogs) in Brazilian Portuguese.
// false when the translation could not be loaded.
bool installPortugueseTranslation(QTranslator &translator);

// Lets a measuring harness take the user's place; the program itself passes none.
struct StartupHooks {
    std::function<void(shell::LoginPresenter &)> loginShown;
    std::function<void(QMainWindow &)> mainWindowShown;
};

// The program's start: login, then the data modules and the main window, then
// the event loop. Returns the process exit code.
int runProgram(int argc, char **argv, const StartupHooks &hooks = {});

} // namespace fv::app
