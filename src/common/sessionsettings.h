#pragma once

#include <QString>

namespace fv {

// Values held for the whole run and read everywhere: who works, for which
// company and branch, and the state shared by the main window and the wizard.
struct SessionSettings {
    QString empresaAtual;     // company code, 3 characters
    QString filialAtual;      // branch code, 2 characters
    QString nomeEmpresaAtual;
    QString usuarioAtual;     // login, upper case
    QString servidorAtual;    // "LOCAL" after a login
    QString idUsuarioAtual;
    QString vendedorAtual;    // seller code
    QString segmentosVendedor; // "1", "2"
    QString loginCredencial;
    QString senhaCredencial;
    bool vendedorAtivo = false;
    bool syncObrigatoriaAtiva = false;
    // Raised by the force-update dialog when a counter was set to 0: the next
    // system update reloads customers / products and balances from the start.
    bool forcaClientes = false;
    bool forcaProdutos = false;

    int saidaForcada = 0; // -1 asks the main window to close without its checks
    int modoAtualizacao = 0;
    bool atualizacaoEmCurso = false;
};

inline constexpr int kForcedExit = -1;

} // namespace fv
