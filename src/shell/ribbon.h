#pragma once

#include <QList>
#include <QString>

namespace fv::shell {

struct RibbonItem {
    enum class Kind { Button, Toggle, SkinGallery };

    QString name;    // the command's name, also the key the window triggers it by
    QString tab;
    QString group;
    QString caption;
    QString hint;
    bool enabledAtStart = true;
    bool startsSection = false; // begins a new section inside its group
    Kind kind = Kind::Button;
};

// Tabs, groups and items of the main window, in order.
const QList<RibbonItem> &ribbonItems();

namespace commands {
inline const QString pedidos = QStringLiteral("btnPedidos");
inline const QString clientes = QStringLiteral("btnClientes");
inline const QString materiais = QStringLiteral("btnMateriais");
inline const QString atualizaTabelas = QStringLiteral("btnAtualizaTabelas");
inline const QString atualizaPedidos = QStringLiteral("btnAtualizaPedidos");
inline const QString atualizaEstoque = QStringLiteral("btnAtualizaEstoque");
inline const QString atualizaClientes = QStringLiteral("dxBarLargeButton1");
inline const QString atualizaFinanceiro = QStringLiteral("btnAtualizaFinanceiro");
inline const QString skins = QStringLiteral("dxSkinChooserGalleryItem1");
inline const QString definirAcesso = QStringLiteral("btnDefinirAcesso");
inline const QString configuraEmail = QStringLiteral("dxBarLargeButton2");
inline const QString modoAbas = QStringLiteral("dxBarLargeButton3");
inline const QString otimizarBanco = QStringLiteral("btnOtimarbd");
inline const QString restaurarBanco = QStringLiteral("dxBarRestaurarBD");
inline const QString manutencaoBanco = QStringLiteral("dxBarManutBD");
} // namespace commands

} // namespace fv::shell
