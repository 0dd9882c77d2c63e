#include "orders/ui/ordergeneralpage.h"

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
    for (const auto &[caption, column] : {std::pair{"Nome", "nome"}, {"Apelido", "apelido"}, {"Cidade", "cidade"},
                                          {"UF", "uf"}, {"CNPJ", "cnpj"}, {"IE", "cgf"}}) {
        const QString name = QString::fromLatin1(column);
        form->addRow(QString::fromUtf8(caption),
                     m_fields.label(QStringLiteral("cliente.") + name, [this, name] { return customerValue(name); }));
    }
    // The credit position is read from the server on request.
    for (const char *caption : {"Limite de Crédito", "Em aberto", "Em atraso", "Disponível"})
        form->addRow(QString::fromUtf8(caption),
                     m_fields.label(QStringLiteral("credito.") + QString::fromUtf8(caption), [] { return QVariant(); },
                                    Shown::Money));
    auto *credit = new QPushButton(QStringLiteral("Atualiza o Limite de Crédito do Cliente"), box);
    credit->setEnabled(false);
    form->addRow(QString(), credit);
    return box;
}

QWidget *GeneralPage::orderBox()
{
    lookups::LookupModule &lookups = m_parts.lookups;
    for (const Tabela member : {Tabela::_SEGMENTO, Tabela::_TIPOLCTO, Tabela::_EMPRESAS, Tabela::_VENDEDOR,
                                Tabela::_CORRETOR, Tabela::_SITUACAOLCTOPED})
        lookups.open(member);
    OrderHeaderRules &rules = m_parts.rules;

    auto *box = new QGroupBox(QStringLiteral("Pedido"), this);
    auto *form = new QFormLayout(box);
    form->addRow(QStringLiteral("Segmento"),
                 m_fields.lookup(QStringLiteral("ID_Segmento"), lookups.model(Tabela::_SEGMENTO),
                                 [&rules](const QVariant &code) { return rules.setSegmento(code); }));
    form->addRow(QStringLiteral("Emissão"), m_fields.label(QStringLiteral("CEmissao"), Shown::Date));
    form->addRow(QStringLiteral("Previsão Entrega"), m_fields.date(QStringLiteral("CEntradaSaida")));
    lookups::LookupModel *situations = lookups.model(Tabela::_SITUACAOLCTOPED);
    form->addRow(QStringLiteral("Situação"), m_fields.label(QStringLiteral("ID_Situacao"), [this, situations] {
        const QVariant code = m_fields.headerValue(QStringLiteral("ID_Situacao"));
        const QString description = situations->descriptionOf(code);
        return description.isEmpty() ? code : QVariant(code.toString() + QStringLiteral(" - ") + description);
    }));
    form->addRow(QStringLiteral("Movimento"), m_fields.label(QStringLiteral("xref")));
    form->addRow(QStringLiteral("Número"), m_fields.label(QStringLiteral("NFiscal")));
    form->addRow(QStringLiteral("Natureza da Operação"),
                 m_fields.lookup(QStringLiteral("ID_TipoLancamento"), lookups.model(Tabela::_TIPOLCTO),
                                 [&rules](const QVariant &code) { return rules.setTipoLancamento(code.toInt()); }));
    form->addRow(QStringLiteral("Filial"),
                 m_fields.lookup(QStringLiteral("Filial"), lookups.model(Tabela::_EMPRESAS),
                                 [&rules](const QVariant &code) { return rules.setFilial(code.toString()); }));
    form->addRow(QStringLiteral("Vendedor"),
                 m_fields.lookup(QStringLiteral("Vendedor"), lookups.model(Tabela::_VENDEDOR),
                                 [&rules](const QVariant &code) { return rules.setVendedor(code.toString()); }));
    form->addRow(QStringLiteral("% Descto"), m_fields.label(QStringLiteral("Desconto_Vendedor"), Shown::Rate));
    form->addRow(QStringLiteral("Corretor"),
                 m_fields.lookup(QStringLiteral("Corretor"), lookups.model(Tabela::_CORRETOR)));
    form->addRow(QStringLiteral("% Cliente"), m_fields.label(QStringLiteral("Margem_Negociacao"), Shown::Rate));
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

bool GeneralPage::setAmount(const QString &column, double value)
{
    auto current = [&](const char16_t *name) {
        const QString other = QString::fromUtf16(name);
        return column.compare(other, Qt::CaseInsensitive) == 0 ? value : m_fields.headerValue(other).toDouble();
    };
    return !m_parts.items.setAmounts(current(u"Frete"), current(u"Seguro"), current(u"Despesas"),
                                     current(u"Desconto"));
}

QVariant GeneralPage::customerValue(const QString &column)
{
    // Read once per customer, not once per field and refresh.
    const QVariant code = m_fields.headerValue(QStringLiteral("CP"));
    if (code != m_customerCode || m_parts.entry.state() == OrderEntryPresenter::State::Closed) {
        m_customerCode = code;
        m_customer = m_parts.entry.customer();
    }
    return m_customer && m_customer->columns().contains(column) ? m_customer->value(column) : QVariant();
}

void GeneralPage::searchCustomer()
{
    const QString text = m_customerSearch->text();
    if (text.trimmed().isEmpty())
        return;
    OrderEntryPresenter &entry = m_parts.entry;
    OrderHeaderRules &rules = m_parts.rules;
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

void GeneralPage::showState()
{
    const bool inserting = m_parts.entry.state() == OrderEntryPresenter::State::Inserting;
    for (const char *column : {"ID_TipoLancamento", "Filial"})
        if (QWidget *field = m_fields.field(QString::fromLatin1(column)))
            field->setEnabled(inserting);
    if (QWidget *seller = m_fields.field(QStringLiteral("Vendedor")))
        seller->setEnabled(m_parts.rules.vendedorEditavel());
}

} // namespace fv::orders::ui
