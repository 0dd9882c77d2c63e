#include "orders/ui/orderentrywindow.h"

#include "orders/orderentrypresenter.h"
#include "orders/orderheaderrules.h"
#include "orders/orderitemsmodel.h"
#include "orders/orderitemspresenter.h"

#include <QCloseEvent>
#include <QFormLayout>
#include <QGroupBox>
#include <QHeaderView>
#include <QPushButton>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QShortcut>
#include <QTabWidget>
#include <QTableView>
#include <QToolBar>
#include <QVBoxLayout>

namespace fv::orders::ui {

namespace {

using Focus = OrderEntryPresenter::Focus;

// The header's money fields, as the totals panel shows them.
constexpr const char16_t *kMoneyColumns[] = {u"SubTotal", u"Frete", u"TotalServico", u"Seguro", u"ValorIPI",
                                             u"Despesas", u"ValorICMSST", u"Desconto", u"Total"};

QString shown(const QVariant &value, bool money)
{
    if (value.isNull())
        return {};
    return money ? QLocale(QLocale::Portuguese, QLocale::Brazil).toString(value.toDouble(), 'f', 2) : value.toString();
}

} // namespace

OrderEntryWindow::OrderEntryWindow(OrderEntryPresenter &entry, OrderHeaderRules &rules, OrderItemsPresenter &items,
                                   CustomerSearch customerSearch, QWidget *parent)
    : QWidget(parent), m_entry(entry), m_rules(rules), m_items(items), m_openCustomerSearch(std::move(customerSearch))
{
    setObjectName(QStringLiteral("frmPedidosLanc"));
    setMinimumSize(730, 550);
    resize(804, 620);

    m_toolbar = new QToolBar(this);
    m_toolbar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    const std::pair<const char *, std::function<void()>> commands[] = {
        {"&Novo", [this] { followFocus(int(m_entry.novo())); }},
        {"&Refresh", [this] { m_entry.refresh(); }},
        {"&Gravar",
         [this] {
             m_items.discardEmptyLines(); // the other lines' shares follow before the save
             followFocus(int(m_entry.gravar()));
         }},
        {"Nã&o Gravar", [this] { followFocus(int(m_entry.naoGravar())); }},
        {"Cancelar", [this] { followFocus(int(m_entry.cancelaPedido())); }},
        {"&Imprimir", [] {}},
        {"&e-mail", [] {}},
        {"&Fechar", [this] { close(); }},
    };
    for (const auto &[text, run] : commands) {
        QAction *action = m_toolbar->addAction(QString::fromUtf8(text));
        connect(action, &QAction::triggered, this, run);
        m_actions.insert(QString::fromUtf8(text), action);
    }

    m_tabs = new QTabWidget(this);
    m_tabs->setObjectName(QStringLiteral("cxPageControl1"));
    m_tabs->addTab(buildGeneralTab(), QStringLiteral("[F2] Dados Gerais"));
    m_tabs->addTab(buildItemsTab(), QStringLiteral("[F3] Materias"));
    m_tabs->addTab(placeholderTab(QStringLiteral("Impostos")), QStringLiteral("[F4] Impostos"));
    m_tabs->addTab(buildCarrierTab(), QStringLiteral("[F5] Transportadora"));
    m_tabs->addTab(placeholderTab(QStringLiteral("Parcelas")), QStringLiteral("[F6] Financeiro"));
    const Qt::Key tabKeys[] = {Qt::Key_F2, Qt::Key_F3, Qt::Key_F4, Qt::Key_F5, Qt::Key_F6};
    for (int tab = 0; tab < int(std::size(tabKeys)); ++tab) {
        auto *shortcut = new QShortcut(QKeySequence(tabKeys[tab]), this);
        shortcut->setContext(Qt::WidgetWithChildrenShortcut);
        connect(shortcut, &QShortcut::activated, this, [this, tab] { m_tabs->setCurrentIndex(tab); });
    }

    for (const auto &[key, run] : {std::pair<Qt::Key, void (OrderEntryWindow::*)()>{Qt::Key_F8, &OrderEntryWindow::addItem},
                                   {Qt::Key_F9, &OrderEntryWindow::removeItem}}) {
        auto *shortcut = new QShortcut(QKeySequence(key), this);
        shortcut->setContext(Qt::WidgetWithChildrenShortcut);
        connect(shortcut, &QShortcut::activated, this, [this, run] {
            if (m_tabs->currentIndex() == 1)
                (this->*run)();
        });
    }

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_toolbar);
    layout->addWidget(m_tabs, 1);

    connect(&m_entry, &OrderEntryPresenter::stateChanged, this, &OrderEntryWindow::showState);
    connect(&m_entry, &OrderEntryPresenter::documentChanged, this, &OrderEntryWindow::showDocument);
    showState();
    showDocument();
}

QLabel *OrderEntryWindow::addField(QFormLayout *form, const QString &caption, const QString &column)
{
    auto *field = new QLabel(this);
    field->setFrameShape(QFrame::StyledPanel);
    field->setMinimumWidth(90);
    field->setObjectName(column);
    form->addRow(caption, field);
    m_fields.insert(column.toLower(), field);
    return field;
}

QWidget *OrderEntryWindow::buildGeneralTab()
{
    auto *page = new QWidget(this);
    auto *customer = new QGroupBox(QStringLiteral("Cliente"), page);
    auto *customerForm = new QFormLayout(customer);
    m_customerSearch = new QLineEdit(customer);
    m_customerSearch->setObjectName(QStringLiteral("EdtPesquisaCliente"));
    customerForm->addRow(QStringLiteral("Pesquisar Cliente"), m_customerSearch);
    connect(m_customerSearch, &QLineEdit::returnPressed, this, &OrderEntryWindow::searchCustomer);
    for (const auto &[caption, column] : {std::pair{"Nome", "cliente.nome"}, {"Apelido", "cliente.apelido"},
                                          {"Cidade", "cliente.cidade"}, {"UF", "cliente.uf"},
                                          {"CNPJ", "cliente.cnpj"}, {"IE", "cliente.cgf"}})
        addField(customerForm, QString::fromUtf8(caption), QString::fromLatin1(column));

    auto *order = new QGroupBox(QStringLiteral("Pedido"), page);
    auto *orderForm = new QFormLayout(order);
    for (const auto &[caption, column] :
         {std::pair{"Movimento", "xref"}, {"Número", "NFiscal"}, {"Situação", "ID_Situacao"}, {"Filial", "Filial"},
          {"Vendedor", "Vendedor"}, {"% Descto", "Desconto_Vendedor"}, {"% Cliente", "Margem_Negociacao"}})
        addField(orderForm, QString::fromUtf8(caption), QString::fromLatin1(column));

    auto *totals = new QGroupBox(QStringLiteral("Totais"), page);
    auto *totalsForm = new QFormLayout(totals);
    const char *captions[] = {"Materiais", "Frete", "Serviços", "Seguro", "IPI", "Despesas", "ICMS-ST", "Desconto", "Total"};
    for (int i = 0; i < int(std::size(kMoneyColumns)); ++i)
        addField(totalsForm, QString::fromUtf8(captions[i]), QString::fromUtf16(kMoneyColumns[i]))
            ->setAlignment(Qt::AlignRight | Qt::AlignVCenter);

    auto *layout = new QHBoxLayout(page);
    auto *left = new QVBoxLayout;
    left->addWidget(customer);
    left->addWidget(order);
    left->addStretch(1);
    layout->addLayout(left, 2);
    auto *right = new QVBoxLayout;
    right->addWidget(totals);
    right->addStretch(1);
    layout->addLayout(right, 1);
    return page;
}

QWidget *OrderEntryWindow::buildCarrierTab()
{
    auto *page = new QWidget(this);
    auto *form = new QFormLayout(page);
    m_carrier = new QLineEdit(page);
    m_carrier->setObjectName(QStringLiteral("EdtTransportadora"));
    m_carrier->setMaxLength(3);
    form->addRow(QStringLiteral("Transportadora"), m_carrier);
    connect(m_carrier, &QLineEdit::editingFinished, this, [this] {
        if (m_carrier->isModified()) {
            m_rules.setTransportadora(m_carrier->text());
            m_carrier->setModified(false);
        }
    });
    for (const auto &[caption, column] : {std::pair{"Nome", "TrNome"}, {"CNPJ", "TrCNPJ"}, {"IE", "TrCGF"},
                                          {"Endereço", "TrEndereco"}, {"Cidade", "TrCidade"}, {"UF", "TrUF"}})
        addField(form, QString::fromUtf8(caption), QString::fromLatin1(column));
    return page;
}

QWidget *OrderEntryWindow::buildItemsTab()
{
    auto *page = new QWidget(this);
    m_itemsModel = new OrderItemsModel(m_items, page);
    m_itemsGrid = new QTableView(page);
    m_itemsGrid->setObjectName(QStringLiteral("cxGridMateriais"));
    m_itemsGrid->setModel(m_itemsModel);
    m_itemsGrid->setSelectionBehavior(QAbstractItemView::SelectItems);
    m_itemsGrid->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    m_itemsGrid->verticalHeader()->setDefaultSectionSize(22);
    m_itemsGrid->setEditTriggers(QAbstractItemView::AnyKeyPressed | QAbstractItemView::EditKeyPressed
                                 | QAbstractItemView::DoubleClicked);
    m_itemsGrid->verticalHeader()->hide();
    m_itemsGrid->horizontalHeader()->setDefaultSectionSize(80);
    for (const auto &[column, width] : {std::pair{OrderItemsModel::Item, 36}, {OrderItemsModel::Codigo, 90},
                                        {OrderItemsModel::Descricao, 240}, {OrderItemsModel::Unidade, 40}})
        m_itemsGrid->horizontalHeader()->resizeSection(column, width);

    auto *add = new QPushButton(QStringLiteral("Adicionar [F8]"), page);
    auto *remove = new QPushButton(QStringLiteral("Remover [F9]"), page);
    connect(add, &QPushButton::clicked, this, &OrderEntryWindow::addItem);
    connect(remove, &QPushButton::clicked, this, &OrderEntryWindow::removeItem);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(add);
    buttons->addWidget(remove);
    buttons->addStretch(1);

    auto *totals = new QFormLayout;
    for (const auto &[caption, column] : {std::pair{"Materiais", "SubTotal"}, {"Serviços", "TotalServico"},
                                          {"Total com Impostos", "Total"}}) {
        auto *field = new QLabel(page);
        field->setFrameShape(QFrame::StyledPanel);
        field->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        totals->addRow(QString::fromUtf8(caption), field);
        m_fields.insert(QStringLiteral("itens.") + QString::fromLatin1(column).toLower(), field);
    }

    auto *layout = new QVBoxLayout(page);
    layout->addLayout(buttons);
    layout->addWidget(m_itemsGrid, 1);
    layout->addLayout(totals);
    connect(m_itemsModel, &OrderItemsModel::totalsChanged, this, &OrderEntryWindow::showDocument);
    return page;
}

void OrderEntryWindow::addItem()
{
    const int line = m_items.addLine();
    if (line < 0)
        return;
    const QModelIndex code = m_itemsModel->index(line, OrderItemsModel::Codigo);
    m_itemsGrid->setCurrentIndex(code);
    m_itemsGrid->setFocus();
    m_itemsGrid->edit(code);
}

void OrderEntryWindow::removeItem()
{
    if (m_itemsGrid->currentIndex().isValid())
        m_items.removeLine(m_itemsGrid->currentIndex().row());
}

QWidget *OrderEntryWindow::placeholderTab(const QString &text)
{
    auto *page = new QWidget(this);
    auto *layout = new QVBoxLayout(page);
    layout->addWidget(new QLabel(text, page));
    layout->addStretch(1);
    return page;
}

void OrderEntryWindow::searchCustomer()
{
    const QString text = m_customerSearch->text();
    if (text.trimmed().isEmpty())
        return;
    customers::OrderEntryTarget target{
        [this] { m_entry.edit(); },
        [this](const QString &codigo, const QString &uf, const QString &ipi, const QString &tipo) {
            m_rules.trocaCliente(codigo, uf, ipi, tipo);
        }};
    m_openCustomerSearch(text, std::move(target));
    m_customerSearch->clear();
}

void OrderEntryWindow::showState()
{
    const OrderCommands commands = m_entry.commands();
    const std::pair<const char *, bool> enabled[] = {
        {"&Novo", commands.novo},       {"&Refresh", commands.refresh}, {"&Gravar", commands.gravar},
        {"Nã&o Gravar", commands.naoGravar}, {"Cancelar", commands.cancelar}, {"&Imprimir", commands.imprimir},
        {"&e-mail", commands.email},    {"&Fechar", commands.fechar},
    };
    for (const auto &[text, on] : enabled)
        m_actions.value(QString::fromUtf8(text))->setEnabled(on);
    setWindowTitle(m_entry.caption());
}

void OrderEntryWindow::showDocument()
{
    const store::Row &header = m_entry.document().header;
    const std::optional<store::Row> customer = m_entry.customer();
    for (auto it = m_fields.cbegin(); it != m_fields.cend(); ++it) {
        const QString &column = it.key();
        QVariant value;
        if (column.startsWith(u"cliente."))
            value = customer ? customer->value(QStringView(column).mid(8)) : QVariant();
        else if (column.startsWith(u"itens.") && header.columns().contains(QStringView(column).mid(6)))
            value = header.value(QStringView(column).mid(6));
        else if (header.columns().contains(column))
            value = header.value(column);
        bool money = false;
        for (const char16_t *name : kMoneyColumns)
            money = money || column.endsWith(QStringView(name), Qt::CaseInsensitive);
        it.value()->setText(shown(value, money));
    }
    // The code as the rules left it: padded ("7" is "007") or cleared when unknown.
    m_carrier->setText(header.columns().contains(u"Transportadora") ? header.text(u"Transportadora") : QString());
    setWindowTitle(m_entry.caption());
}

void OrderEntryWindow::followFocus(int focus)
{
    switch (Focus(focus)) {
    case Focus::CustomerSearch:
        m_tabs->setCurrentIndex(0);
        m_customerSearch->setFocus();
        break;
    case Focus::FirstTab:
        m_tabs->setCurrentIndex(0);
        break;
    case Focus::FinanceiroTab:
        m_tabs->setCurrentIndex(4);
        break;
    case Focus::CloseForm:
        close();
        break;
    case Focus::OperationType:
    case Focus::Unchanged:
        break;
    }
}

void OrderEntryWindow::closeEvent(QCloseEvent *event)
{
    if (m_entry.state() == OrderEntryPresenter::State::Closed || m_entry.queryClose())
        event->accept();
    else
        event->ignore();
}

} // namespace fv::orders::ui
