/*
 * Builds the page's customer, credit, order and totals boxes and passes what is typed there on to
 * the presenters. The widgets for header columns come from the shared HeaderFields, with a
 * callback where the value is computed or an edit has to go through a rule. Edits end in the
 * header rules or the items presenter, so the page keeps no order values of its own. What it does
 * keep is the last customer row read and a pointer to the credit position, which arrives later
 * through setCreditPosition. The constructor builds the boxes first, because showCredit writes to
 * labels and a button that creditBox creates.
 */
#include "orders/ui/ordergeneralpage.h"

#include "customers/creditposition.h"
#include "lookups/lookupmodule.h"
#include "orders/orderentrypresenter.h"
#include "orders/orderheaderrules.h"
#include "orders/orderitemspresenter.h"
#include "orders/ui/headerfields.h"
#include "orders/ui/orderentryparts.h"
#include "widgets/lookupcombo.h"

#include <QDateEdit>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace fv::orders::ui {

GeneralPage::GeneralPage(const OrderEntryParts &parts, HeaderFields &fields, QWidget *parent)
    : QWidget(parent), m_parts(parts), m_fields(fields)
{
    // Two columns that fit the form's smallest size: who and what on the
    // left, the money on the right.
    auto *layout = new QHBoxLayout(this);
    auto *left = new QVBoxLayout;
    left->addWidget(customerBox());
    left->addWidget(orderBox());
    left->addStretch(1);
    layout->addLayout(left, 3);

    auto *below = new QTabWidget(this);
    below->addTab(totalsBox(), QStringLiteral("Totais"));
    below->addTab(new QWidget(below), QStringLiteral("Orçamentos"));
    below->setTabEnabled(1, false);
    auto *right = new QVBoxLayout;
    right->addWidget(below);
    right->addWidget(creditBox());
    right->addStretch(1);
    layout->addLayout(right, 2);
}

QWidget *GeneralPage::customerBox()
{
    auto *box = new QGroupBox(QStringLiteral("Cliente"), this);
    auto *form = new QFormLayout(box);
    m_customerSearch = new QLineEdit(box);
    m_customerSearch->setObjectName(QStringLiteral("EdtPesquisaCliente"));
    m_customerSearch->setPlaceholderText(QStringLiteral("Nome, apelido, CNPJ ou código; Enter pesquisa"));
    form->addRow(QStringLiteral("Pesquisar Cliente"), m_customerSearch);
    connect(m_customerSearch, &QLineEdit::returnPressed, this, &GeneralPage::searchCustomer);
    // Each pair is a caption and the column of the customer's row it shows, so "IE" reads "cgf".
    // The "cliente." prefix gives the label a name distinct from the plain column name. The lambda
    // copies the name because it runs after this loop has ended.
    for (const auto &[caption, column] : {std::pair{"Nome", "nome"}, {"Apelido", "apelido"}, {"Cidade", "cidade"},
                                          {"UF", "uf"}, {"CNPJ", "cnpj"}, {"IE", "cgf"}}) {
        const QString name = QString::fromLatin1(column);
        form->addRow(QString::fromUtf8(caption),
                     m_fields.label(QStringLiteral("cliente.") + name, [this, name] { return customerValue(name); }));
    }
    return box;
}

QWidget *GeneralPage::creditBox()
{
    auto *box = new QGroupBox(QStringLiteral("Crédito"), this);
    auto *form = new QFormLayout(box);
    // The credit position is read from the server (setCreditPosition); until then the figures are blank.
    const char *credits[] = {"Limite de Crédito", "Em aberto", "Em atraso", "Disponível"};
    // The index ties a caption to its figure: creditFigure(i) lists its values in the same order,
    // so 2 is "Em atraso" here and vencidos there. Reorder both or neither.
    for (int i = 0; i < 4; ++i) {
        const QString caption = QString::fromUtf8(credits[i]);
        QLabel *figure = m_fields.label(QStringLiteral("credito.") + caption, [this, i] { return creditFigure(i); },
                                        Shown::Money);
        // Kept so that showCredit can rewrite these four labels without a refresh of all the
        // fields.
        m_creditFigures.append(figure);
        form->addRow(caption, figure);
    }
    m_creditButton = new QPushButton(QStringLiteral("Atualiza o Limite de Crédito do Cliente"), box);
    m_creditButton->setObjectName(QStringLiteral("btnChecarLimiteCliente"));
    m_creditButton->setEnabled(false);
    // Both conditions are tested again on the click, since the button's enabled state is only as
    // recent as the last showCredit.
    connect(m_creditButton, &QPushButton::clicked, this, [this] {
        if (m_credit && !customerCode().isEmpty())
            m_credit->request(customerCode());
    });
    connect(&m_parts.entry, &OrderEntryPresenter::documentChanged, this, &GeneralPage::showCredit);
    form->addRow(m_creditButton);
    return box;
}

QWidget *GeneralPage::orderBox()
{
    lookups::LookupModule &lookups = m_parts.lookups;
    // Opens the six tables whose models are handed to the fields below; a lookup added to this box
    // needs its table in this list too.
    for (const Tabela member : {Tabela::_SEGMENTO, Tabela::_TIPOLCTO, Tabela::_EMPRESAS, Tabela::_VENDEDOR,
                                Tabela::_CORRETOR, Tabela::_SITUACAOLCTOPED})
        lookups.open(member);
    // The setters below capture this by reference, which binds them to the rules object behind
    // m_parts and not to the local name. They can therefore run after this method returns, as long
    // as that object lives.
    OrderHeaderRules &rules = m_parts.rules;

    auto *box = new QGroupBox(QStringLiteral("Pedido"), this);
    auto *grid = new QGridLayout(box);
    int at = 0; // fields two to a row, in the order Tab and Enter visit them
    // Counts in half rows: the caption goes to grid column 0 or 2 and the field next to it. The
    // first four fields take positions 0 to 3, so "Natureza da Operação" gets position 4, which is
    // row 2, and its field spans columns 1 to 3. The count then goes to 6 and "Filial" starts row
    // 3. A whole-row field has to begin at an even position, or its span would run past the fourth
    // column.
    auto add = [&](const char *caption, QWidget *field, bool wholeRow = false) {
        const int row = at / 2, column = (at % 2) * 2;
        grid->addWidget(new QLabel(QString::fromUtf8(caption), box), row, column);
        grid->addWidget(field, row, column + 1, 1, wholeRow ? 3 : 1);
        at += wholeRow ? 2 : 1;
    };
    lookups::LookupModel *situations = lookups.model(Tabela::_SITUACAOLCTOPED);
    add("Movimento", m_fields.label(QStringLiteral("xref")));
    add("Número", m_fields.label(QStringLiteral("NFiscal")));
    // Shows code and description together, as in "2 - " followed by the description of 2, and the
    // bare code when the lookup has no description for it.
    add("Situação", m_fields.label(QStringLiteral("ID_Situacao"), [this, situations] {
        const QVariant code = m_fields.headerValue(QStringLiteral("ID_Situacao"));
        const QString description = situations->descriptionOf(code);
        return description.isEmpty() ? code : QVariant(code.toString() + QStringLiteral(" - ") + description);
    }));
    add("Emissão", m_fields.label(QStringLiteral("CEmissao"), Shown::Date));
    add("Natureza da Operação",
        m_fields.lookup(QStringLiteral("ID_TipoLancamento"), lookups.model(Tabela::_TIPOLCTO),
                        [&rules](const QVariant &code) { return rules.setTipoLancamento(code.toInt()); }),
        true);
    add("Filial", m_fields.lookup(QStringLiteral("Filial"), lookups.model(Tabela::_EMPRESAS),
                                  [&rules](const QVariant &code) { return rules.setFilial(code.toString()); }));
    add("Segmento", m_fields.lookup(QStringLiteral("ID_Segmento"), lookups.model(Tabela::_SEGMENTO),
                                    [&rules](const QVariant &code) { return rules.setSegmento(code); }));
    add("Vendedor", m_fields.lookup(QStringLiteral("Vendedor"), lookups.model(Tabela::_VENDEDOR),
                                    [&rules](const QVariant &code) { return rules.setVendedor(code.toString()); }));
    add("% Descto", m_fields.label(QStringLiteral("Desconto_Vendedor"), Shown::Rate));
    // Given no setter, unlike the lookups above, so no header rule is called from here when it
    // changes.
    add("Corretor", m_fields.lookup(QStringLiteral("Corretor"), lookups.model(Tabela::_CORRETOR)));
    add("% Cliente", m_fields.label(QStringLiteral("Margem_Negociacao"), Shown::Rate));
    add("Previsão Entrega", m_fields.date(QStringLiteral("CEntradaSaida")));
    grid->setColumnStretch(1, 3);
    grid->setColumnStretch(3, 2);
    return box;
}

QWidget *GeneralPage::totalsBox()
{
    auto *page = new QWidget(this);
    auto *form = new QFormLayout(page);
    const std::pair<const char *, const char *> totals[] = {
        {"Materiais", "SubTotal"}, {"Frete", "Frete"},   {"Serviços", "TotalServico"},
        {"Seguro", "Seguro"},      {"IPI", "ValorIPI"},  {"Despesas", "Despesas"},
        {"ICMS-ST", "ValorICMSST"}, {"Desconto", "Desconto"}, {"Total", "Total"},
    };
    // Frete, Seguro, Despesas and Desconto become editable amounts that report to setAmount; the
    // other totals are plain money labels. The cast is there because the two branches of the
    // conditional yield different pointer types.
    for (const auto &[caption, name] : totals) {
        const QString column = QString::fromLatin1(name);
        const bool typed = QStringList{"Frete", "Seguro", "Despesas", "Desconto"}.contains(column);
        QWidget *field = typed ? static_cast<QWidget *>(m_fields.amount(column, [this, column](const QVariant &value) {
            return setAmount(column, value.toDouble());
        }))
                               : m_fields.label(column, Shown::Money);
        form->addRow(QString::fromUtf8(caption), field);
    }
    return page;
}

// The items presenter takes the four amounts together, so the one being edited is sent along with
// the header's present values of the other three. Typing 50 in Frete, with 10, 0 and 5 in the
// header, calls setAmounts(50, 10, 0, 5). The result handed to the field is the negation of what
// setAmounts returns.
bool GeneralPage::setAmount(const QString &column, double value)
{
    // Gives the new value for the edited column and the header's value for the others; a blank
    // header value counts as 0.
    auto current = [&](const char16_t *name) {
        const QString other = QString::fromUtf16(name);
        return column.compare(other, Qt::CaseInsensitive) == 0 ? value : m_fields.headerValue(other).toDouble();
    };
    return !m_parts.items.setAmounts(current(u"Frete"), current(u"Seguro"), current(u"Despesas"),
                                     current(u"Desconto"));
}

// Gives one column of the current customer, or an empty value when no order is open, no customer
// row was found or the row lacks that column. The customer labels share the row: the first to ask
// after a change of code reads it, the rest find it in m_customer.
QVariant GeneralPage::customerValue(const QString &column)
{
    // Read once per customer, not once per field and refresh.
    // No order shown has no customer; nothing of it is kept for the order that
    // comes next, which may well have the same customer code.
    if (m_parts.entry.state() == OrderEntryPresenter::State::Closed) {
        m_customerCode = QVariant();
        m_customer.reset();
        return {};
    }
    const QVariant code = m_fields.headerValue(QStringLiteral("CP"));
    // A read that gave no row is not remembered as an answer: with m_customer empty the next call
    // asks again, even for the same code.
    if (code != m_customerCode || !m_customer) {
        m_customerCode = code;
        m_customer = m_parts.entry.customer();
    }
    return m_customer && m_customer->columns().contains(column) ? m_customer->value(column) : QVariant();
}

// Trimmed, so a code of blanks counts as no customer both for the button and for the request.
QString GeneralPage::customerCode() const
{
    return m_fields.headerValue(QStringLiteral("CP")).toString().trimmed();
}

// May be called again with another position or with null; the old one is disconnected first, so
// its changes no longer reach this page. The pointer is neither owned nor cleared when the object
// is deleted, so while the page is in use null has to be set before that happens.
void GeneralPage::setCreditPosition(customers::CreditPosition *credit)
{
    if (m_credit)
        disconnect(m_credit, nullptr, this, nullptr);
    m_credit = credit;
    if (m_credit)
        connect(m_credit, &customers::CreditPosition::changed, this, &GeneralPage::showCredit);
    showCredit();
}

// Takes 0 to 3, in the order of the captions in creditBox, without checking the range. A figure
// the server did not give stays blank instead of showing as 0, which would read as a real amount.
QVariant GeneralPage::creditFigure(int figure) const
{
    if (!m_credit || !m_credit->figures())
        return {};
    const customers::CreditFigures &figures = *m_credit->figures();
    // "Em atraso" is what the server calls Vencidos.
    const std::optional<double> shown[] = {figures.limiteCredito, figures.emAberto, figures.vencidos,
                                           figures.disponivel};
    return shown[figure] ? QVariant(*shown[figure]) : QVariant();
}

void GeneralPage::showCredit()
{
    // Only these labels: refreshing every field would undo a value being typed.
    for (int i = 0; i < m_creditFigures.size(); ++i)
        m_creditFigures[i]->setText(shownText(creditFigure(i), Shown::Money));
    m_creditButton->setEnabled(m_credit && !customerCode().isEmpty());
}

void GeneralPage::searchCustomer()
{
    // Nothing typed opens the search to type there.
    const QString text = m_customerSearch->text().trimmed().isEmpty() ? QString() : m_customerSearch->text();
    OrderEntryPresenter &entry = m_parts.entry;
    OrderHeaderRules &rules = m_parts.rules;
    // The search gets two callbacks: one puts the order into edit, the other hands the chosen
    // customer's data to the header rules. They capture the presenter and the rules, not locals of
    // this method, so they may be called after it returns.
    customers::OrderEntryTarget target{
        [&entry] { entry.edit(); },
        [&rules](const QString &codigo, const QString &uf, const QString &ipi, const QString &tipo) {
            rules.trocaCliente(codigo, uf, ipi, tipo);
        }};
    m_parts.customerSearch(text, std::move(target));
    m_customerSearch->clear();
}

void GeneralPage::focusOperationType()
{
    if (QWidget *type = m_fields.field(QStringLiteral("ID_TipoLancamento")))
        type->setFocus();
}

// Branch and entry type need both a new order and no lock from the presenter; an order being
// inserted can still have them disabled. The salesperson depends on the header rules alone,
// whatever the state.
void GeneralPage::showState()
{
    const bool inserting = m_parts.entry.state() == OrderEntryPresenter::State::Inserting;
    const bool selectable = inserting && !m_parts.entry.branchAndTypeLocked();
    for (const char *column : {"ID_TipoLancamento", "Filial"})
        if (QWidget *field = m_fields.field(QString::fromLatin1(column)))
            field->setEnabled(selectable);
    if (QWidget *seller = m_fields.field(QStringLiteral("Vendedor")))
        seller->setEnabled(m_parts.rules.vendedorEditavel());
}

} // namespace fv::orders::ui
