#pragma once

#include <QDate>
#include <QString>
#include <QStringList>
#include <QVariantList>

#include <optional>

namespace fv::orders {

// The searches of the orders list, by the kind its callers pass.
enum class OrdersSearch {
    Painel = 1,             // "Localizar" in the search panel
    Texto = 7,              // Enter in the free-text box
    ClienteEmAberto = 10,   // pop-up Cliente → "Todos os Pedidos em aberto"
    ClienteFaturados = 11,  // pop-up Cliente → "Últimos Pedidos Faturados"
    VendedorEmAberto = 12,
    VendedorFaturados = 13,
    CorretorEmAberto = 14,
    Periodo = 20,           // creation and the period combo
};

// The period combo's items, in order.
enum class OrdersPeriod { Hoje, Mes, Ultimos30Dias, Trimestre, Semestre, Ano, Ultimos12Meses, Todos };
QStringList periodTexts(); // "Pedidos de Hoje", ..., "... Todos"
// The first issue date a period shows, from the device's own day; none for "... Todos".
std::optional<QDate> periodStart(OrdersPeriod period, const QDate &today);

// The search panel "Pesquisar Pedidos": each filter's check box and value.
struct OrdersSearchPanel {
    bool clienteOn = false;
    QString clienteLabel; // "nome|codigo", written by the customer search dialog
    bool situacaoOn = false;
    QStringList situacoes; // the check-combos' short codes
    bool vendedorOn = false;
    QStringList vendedores;
    bool tipoOn = false;
    QStringList tipos;
    bool segmentoOn = false;
    QStringList segmentos;
    bool dataIniOn = false;
    QDate dataIni;
    bool dataFimOn = false;
    QDate dataFim;

    QString clienteCodigo() const { return clienteLabel.section(u'|', 1); }
    bool operator==(const OrdersSearchPanel &) const = default;
};

// Which panel control a refused "Localizar" focuses.
enum class PanelField { None, Situacao, Vendedor, Tipo, Segmento, DataIni, DataFim };
struct PanelRefusal {
    QString message;
    PanelField field = PanelField::None;
};
// The first ticked filter left empty, in the order they are checked.
std::optional<PanelRefusal> checkPanel(const OrdersSearchPanel &panel);

// What a search of the list needs besides its kind.
struct OrdersSearchArgs {
    OrdersSearchPanel panel;
    QString texto;    // the free text
    QVariant key;     // the current row's customer, seller or broker
    OrdersPeriod period = OrdersPeriod::Mes;
    QDate today;
};

// The list statement with its values bound: the order headers of the sales
// operation joined with their customers, and whether a transmission of the
// order is still unconfirmed.
struct OrdersStatement {
    QString sql;
    QVariantList params;
};
OrdersStatement ordersStatement(OrdersSearch kind, const OrdersSearchArgs &args);

} // namespace fv::orders
