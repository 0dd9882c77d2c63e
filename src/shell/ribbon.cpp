/*
 * Supplies the fixed table from which the main window's commands take their place, texts and
 * starting state. Each row ties a command name to a tab and a group, and row order is display
 * order. MainWindowPresenter reads the same table to seed its enabled flags, so a change to a
 * row's flag alters what can be triggered as well as what is shown.
 */
#include "shell/ribbon.h"

namespace fv::shell {

// The list is built on the first call and shared afterwards, so the returned reference stays valid
// until static objects are destroyed at exit.
const QList<RibbonItem> &ribbonItems()
{
    using K = RibbonItem::Kind;
    // Used both as a tab and as the name of that tab's first group.
    static const QString comercial = QStringLiteral("Comercial");
    static const QString sincronizacao = QStringLiteral("Sincronização");
    static const QString configuracoes = QStringLiteral("Configurações");
    static const QString manutencao = QStringLiteral("Manutenção");
    // After the hint come enabledAtStart, startsSection and kind; values left out fall back to
    // true, false and Button. For example, atualizaEstoque ends in "false, true": it starts
    // disabled and begins a new section. To set a kind, both flags before it must be written out,
    // as modoAbas does.
    static const QList<RibbonItem> items = {
        {commands::pedidos, comercial, comercial, QStringLiteral("Pedidos"),
         QStringLiteral("Inclusão/ Alteração de Pedidos")},
        {commands::clientes, comercial, comercial, QStringLiteral("Clientes"), QStringLiteral("Consulta Clientes")},
        {commands::materiais, comercial, comercial, QStringLiteral("Materiais"),
         QStringLiteral("Consulta Materiais")},
        {commands::atualizaTabelas, comercial, sincronizacao, QStringLiteral("Atualizar Cadastros"),
         QStringLiteral("Atualiza todas as Tabelas de Cadastros do sitema, Clientes, Produtos e Saldos inclusos...")},
        {commands::atualizaPedidos, comercial, sincronizacao, QStringLiteral("Atualizar Pedidos"),
         QStringLiteral("Atualizar Pedidos")},
        {commands::atualizaEstoque, comercial, sincronizacao, QStringLiteral("Atualizar Estoque"),
         QStringLiteral("Atualiza Produto e Saldos do Estoque"), false, true},
        {commands::atualizaClientes, comercial, sincronizacao, QStringLiteral("Atualizar Clientes"),
         QStringLiteral("Atualizar Clientes"), false},
        {commands::atualizaFinanceiro, comercial, sincronizacao, QStringLiteral("Atualizar Financeiro"),
         QStringLiteral("Atualiza Financeiro de todos os Clientes"), false},
        {commands::skins, configuracoes, manutencao, QStringLiteral("Aparência"), QString(), true, false,
         K::SkinGallery},
        {commands::definirAcesso, configuracoes, manutencao, QStringLiteral("Definir credenciais de acesso"),
         QStringLiteral("Definir credenciais de acesso")},
        {commands::configuraEmail, configuracoes, manutencao, QStringLiteral("Configura e-mail"),
         QStringLiteral("Configura e-mail")},
        {commands::modoAbas, configuracoes, manutencao, QStringLiteral("Modo Abas"), QStringLiteral("Modo Abas"),
         true, false, K::Toggle},
        {commands::otimizarBanco, configuracoes, manutencao, QStringLiteral("Otimar Banco de Dados"),
         QStringLiteral("Otimar Banco de Dados"), true, true},
        {commands::restaurarBanco, configuracoes, manutencao, QStringLiteral("Restaurar Banco de Dados"),
         QStringLiteral("Restaurar Banco de Dados"), false, true},
        {commands::manutencaoBanco, configuracoes, manutencao, QStringLiteral("Manutenção de Banco"),
         QStringLiteral("Manutenção de Banco"), false},
    };
    return items;
}

} // namespace fv::shell
