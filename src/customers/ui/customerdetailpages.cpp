/*
 * Builds two pages of the customer registration form: the contact cards and the credit page with
 * its dependants' grid. Neither page keeps customer data: grid edits go through models made on the
 * presenter, buttons call the presenter, and the other fields are made by the shared RowFields.
 * Credit figures run the other way: a request is sent from the "Checar" button, CreditPosition
 * announces a change, and the fields are refreshed from it. The presenter, the fields and the
 * credit position are held by reference, so they must outlive the pages.
 */
#include "customers/ui/customerdetailpages.h"

#include "common/tabela.h"
#include "customers/creditposition.h"
#include "customers/customercredit.h"
#include "customers/customerdetailmodels.h"
#include "customers/customerregistrationpresenter.h"
#include "customers/ui/customerpages.h"
#include "lookups/lookupmodule.h"
#include "widgets/cellnavigation.h"
#include "widgets/lookupcombo.h"
#include "widgets/rowfields.h"

#include <QAction>
#include <QCheckBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QVBoxLayout>

namespace fv::customers::ui {

namespace {

// The dependants' "Código": typed, or chosen through the ellipsis at its end.
class DependantCodeDelegate : public QStyledItemDelegate {
public:
    // The callback is kept by value and receives the row number of the grid, not a customer code.
    DependantCodeDelegate(std::function<void(int row)> choose, QObject *parent)
        : QStyledItemDelegate(parent), m_choose(std::move(choose))
    {}

    // The base class makes the usual editor and this adds the ellipsis to it, so typing a code
    // works as in any text cell. An editor that is not a QLineEdit is returned as it came, without
    // the ellipsis.
    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        QWidget *editor = QStyledItemDelegate::createEditor(parent, option, index);
        if (auto *edit = qobject_cast<QLineEdit *>(editor)) {
            QAction *ellipsis = edit->addAction(QIcon(), QLineEdit::TrailingPosition);
            ellipsis->setText(QStringLiteral("…"));
            ellipsis->setToolTip(QStringLiteral("Pesquisar cliente"));
            // Taken as a plain number because the index reference is good only during this call,
            // while the click comes later.
            const int row = index.row();
            connect(ellipsis, &QAction::triggered, edit, [this, edit, row] {
                // The editor closes first, so the cell is no longer being edited when the search
                // starts. The cast is needed because createEditor() is const, which makes the
                // captured `this` const, and emitting the signal is not a const call.
                Q_EMIT const_cast<DependantCodeDelegate *>(this)->closeEditor(edit, NoHint);
                m_choose(row);
            });
        }
        return editor;
    }

private:
    std::function<void(int row)> m_choose;
};

// Makes a button with no parent; the layout it is added to gives it one. `page` is the context of
// the connection, so `run` is not called once the page is gone.
QPushButton *button(const QString &name, const QString &text, QWidget *page, std::function<void()> run)
{
    auto *push = new QPushButton(text);
    push->setObjectName(name);
    // Inside a dialog an auto-default button would be pressed by Enter, which these pages use to
    // move between fields.
    push->setAutoDefault(false);
    QObject::connect(push, &QPushButton::clicked, page, std::move(run));
    return push;
}

} // namespace

CustomerContactsPage::CustomerContactsPage(CustomerRegistrationPresenter &form, QWidget *parent)
    : QWidget(parent), m_form(form), m_cards(new QTableView)
{
    m_cards->setObjectName(QStringLiteral("CardContatos"));
    widgets::setUpEditableGrid(m_cards, new ContactCardsModel(form, this));
    m_cards->horizontalHeader()->setDefaultSectionSize(220);
    m_cards->verticalHeader()->setVisible(true); // the field captions of every card
    m_cards->installEventFilter(this);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(
        button(QStringLiteral("BtnContatoNovo"), QStringLiteral("Novo"), this, [this] { addContact(); }));
    buttons->addWidget(
        button(QStringLiteral("BtnContatoDel"), QStringLiteral("Remover"), this, [this] { removeContact(); }));
    buttons->addStretch();
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_cards, 1);
    layout->addLayout(buttons);
}

void CustomerContactsPage::addContact()
{
    if (!m_form.addContact())
        return;
    // Contacts are the columns of this grid and their fields the rows. The new card is the last
    // column: with three contacts after the addition it is column 2, and row 0 is its name.
    const QModelIndex name = m_cards->model()->index(0, m_form.contactCount() - 1);
    m_cards->setFocus();
    m_cards->setCurrentIndex(name);
    m_cards->edit(name);
}

void CustomerContactsPage::removeContact()
{
    // The column alone tells which contact goes, whatever field of the card is current. With no
    // current cell nothing is removed.
    const QModelIndex current = m_cards->currentIndex();
    if (current.isValid())
        m_form.removeContact(current.column());
}

bool CustomerContactsPage::eventFilter(QObject *watched, QEvent *event)
{
    // Enter walks down the card: the next field of the same contact.
    if (watched == m_cards && widgets::CellNavigation::isEnter(event)) {
        const QModelIndex current = m_cards->currentIndex();
        // On the last field there is no next row, so the current cell stays. Enter is still
        // consumed below, which keeps the table from handling it a second time.
        if (current.isValid() && current.row() + 1 < m_cards->model()->rowCount()) {
            const QModelIndex next = current.sibling(current.row() + 1, current.column());
            m_cards->setCurrentIndex(next);
            m_cards->edit(next);
        }
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

CustomerCreditPage::CustomerCreditPage(CustomerRegistrationPresenter &form, widgets::RowFields &fields,
                                       lookups::LookupModule &lookups, CreditPosition &credit,
                                       std::function<void(int row)> chooseDependant, QWidget *parent)
    : QWidget(parent), m_form(form), m_fields(fields), m_chooseDependant(std::move(chooseDependant)),
      m_dependants(new QTableView)
{
    using widgets::Shown;
    // The server's credit position only: nothing here is typed, stored or sent.
    auto *position = new QGroupBox(QStringLiteral("Limite de Crédito"));
    auto *figures = new QGridLayout(position);
    // Each entry ties a field name and a caption to a member of CreditPageFigures, so one loop can
    // make the four labels. The stored member pointer is applied to fresh figures each time a
    // label asks for its value.
    const struct {
        const char *name, *caption;
        double CreditPageFigures::*figure;
    } shown[] = {
        {"EdtLimite", "Limite de Crédito", &CreditPageFigures::limite},
        {"EdtDebito", "Em Aberto", &CreditPageFigures::emAberto},
        {"Vencidos", "Em Atraso", &CreditPageFigures::emAtraso},
        {"EdtSaldo", "Disponível", &CreditPageFigures::disponivel},
    };
    int row = 0;
    for (const auto &[name, caption, figure] : shown)
        addField(figures, row++, 0, QString::fromUtf8(caption),
                 fields.label(
                     QString::fromLatin1(name),
                     [&credit, figure] { return creditPageFigures(credit.figures()).*figure; }, Shown::Money));
    // A customer without a stored code has nothing to ask the server about, so the click does
    // nothing then. The stored code is used, not the one that may be standing in the form.
    QPushButton *check =
        button(QStringLiteral("btnChecarLimiteCliente"), QStringLiteral("Checar"), this, [&form, &credit] {
            if (!form.document().storedCodigo.isEmpty())
                credit.request(form.document().storedCodigo);
        });
    check->setToolTip(QStringLiteral("Atualiza o Limite de Crédito do Cliente"));
    // `row` is 4 after the four figures, which puts the button right under them in the value
    // column.
    figures->addWidget(check, row, 1);
    connect(&credit, &CreditPosition::changed, this, [this] { m_fields.refresh(); });

    // The four tables are opened before their models are handed to the lookup fields below.
    for (Tabela member : {Tabela::_FPAGTO, Tabela::_PORTADOR, Tabela::_CPAGTO, Tabela::_VENDEDOR})
        lookups.open(member);
    auto *terms = new QGridLayout;
    addField(terms, 0, 0, QStringLiteral("Descto Padrão (%)"), fields.label(QStringLiteral("desconto"), Shown::Rate));
    addField(terms, 1, 0, QStringLiteral("Forma de Pgto."),
             fields.lookup(QStringLiteral("formapgto"), lookups.model(Tabela::_FPAGTO)));
    addField(terms, 2, 0, QStringLiteral("Portador"),
             fields.lookup(QStringLiteral("portador"), lookups.model(Tabela::_PORTADOR)));
    addField(terms, 3, 0, QStringLiteral("Condição de Pgto."),
             fields.lookup(QStringLiteral("CondicaoPagamento"), lookups.model(Tabela::_CPAGTO)));
    addField(terms, 4, 0, QStringLiteral("Data Cadastro"),
             fields.date(QStringLiteral("datacadastro"), {}, widgets::DateStored::IsoText));
    addField(terms, 5, 0, QStringLiteral("Vendedor"),
             fields.lookup(QStringLiteral("vendedor"), lookups.model(Tabela::_VENDEDOR)));
    terms->addWidget(fields.check(QStringLiteral("CondicaoEspecial"), QStringLiteral("Condição Especial"),
                                  QStringLiteral("Sim"), QStringLiteral("Não")),
                     6, 1);
    addField(terms, 7, 0, QStringLiteral("Tabela de Descontos"),
             fields.lookup(QStringLiteral("tabela"), form.priceTables()));

    auto *top = new QHBoxLayout;
    top->addWidget(position);
    top->addLayout(terms, 1);
    top->addWidget(fields.choice(QStringLiteral("Categoria"), QStringLiteral("Tipo Cliente"),
                                 {{"Cliente", "C"}, {"Agregado", "A"}}));

    m_dependants->setObjectName(QStringLiteral("GridRelacionamento"));
    widgets::setUpEditableGrid(m_dependants, new RelationshipsModel(form, this));
    // The delegate gets its own copy of the callback; addDependant() goes on using the member.
    m_dependants->setItemDelegateForColumn(RelationshipsModel::Codigo,
                                           new DependantCodeDelegate(m_chooseDependant, this));
    m_dependants->horizontalHeader()->setStretchLastSection(true);
    // The grid must stay first: mid(1) below takes the rest as the button row, while showState()
    // enables or disables the whole list together.
    m_dependantControls = {
        m_dependants,
        button(QStringLiteral("SBtnAppend"), QStringLiteral("Inserir Agregado..."), this, [this] { addDependant(); }),
        button(QStringLiteral("SBtnDelete"), QStringLiteral("Excluir Agregado"), this,
               [this] {
                   if (m_dependants->currentIndex().isValid())
                       m_form.removeRelationship(m_dependants->currentIndex().row());
               }),
        button(QStringLiteral("btnAcertaLimite"), QStringLiteral("Atualiza Saldo Disponível"), this, [] {}),
    };
    auto *buttons = new QHBoxLayout;
    for (QWidget *control : m_dependantControls.mid(1))
        buttons->addWidget(control);
    buttons->addStretch();

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(m_dependants, 1);
    layout->addLayout(buttons);
    // Comes last because it finds fields by the names given above and walks the list of dependant
    // controls.
    showState();
}

void CustomerCreditPage::addDependant()
{
    // A negative row means that no relationship was added, so no search is opened. Otherwise the
    // new row becomes current before the search starts, and the search is told which row it is
    // for.
    const int row = m_form.addRelationship();
    if (row < 0)
        return;
    m_dependants->setCurrentIndex(m_dependants->model()->index(row, RelationshipsModel::Codigo));
    m_chooseDependant(row);
}

// Copies the presenter's present enabling rules to the widgets. It keeps no state of its own, so
// it can be called again whenever those rules may have changed.
void CustomerCreditPage::showState()
{
    const CustomerEnabling on = m_form.enabling();
    m_fields.field(QStringLiteral("EdtLimite"))->setEnabled(on.limite);
    m_fields.field(QStringLiteral("vendedor"))->setEnabled(on.vendedor);
    m_fields.field(QStringLiteral("Categoria"))->setEnabled(on.categoria);
    m_fields.field(QStringLiteral("tabela"))->setEnabled(on.tabela);
    for (QWidget *control : m_dependantControls)
        control->setEnabled(on.relationships);
}

} // namespace fv::customers::ui
