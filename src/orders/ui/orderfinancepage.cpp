/*
 * Shows the order's payment fields above an editable grid of installments, with the sum of the
 * values in a footer. An edit travels from the cell's editor through the delegate to the model,
 * while the buttons and Ctrl+Del call the presenter. Refusals come back as a signal, which leads
 * either to the cell navigation or to a header field. The footer is a separate label rather than a
 * part of the grid, so it is placed again whenever the columns, the scroll position or the page
 * size change.
 */
#include "orders/ui/orderfinancepage.h"

#include "common/tabela.h"
#include "lookups/lookupmodule.h"
#include "orders/orderinstallmentsmodel.h"
#include "orders/orderinstallmentspresenter.h"
#include "orders/ui/headerfields.h"
#include "orders/ui/orderentryparts.h"
#include "widgets/cellnavigation.h"
#include "widgets/lookupcombo.h"
#include "widgets/screenlayout.h"

#include <QAbstractItemDelegate>
#include <QApplication>
#include <QDateEdit>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>

namespace fv::orders::ui {

namespace {

using Column = OrderInstallmentsModel::Column;


// Editors of the grid: values and days typed as text (the presenter reads
// the Brazilian form and says what is wrong), a calendar for the due date,
// lookups for the payment method and the bearer.
class InstallmentDelegate : public QStyledItemDelegate {
public:
    // The delegate keeps plain pointers to the lookup models and does not free them. Either may be
    // null.
    InstallmentDelegate(lookups::LookupModel *formas, lookups::LookupModel *portadores, QObject *parent)
        : QStyledItemDelegate(parent), m_formas(formas), m_portadores(portadores)
    {}

    // The column chooses the editor, and the two functions below recognise it again by its widget
    // class. A new kind of editor therefore needs a branch in all three.
    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        switch (index.column()) {
        case Column::Valor:
        case Column::Dias: {
            auto *edit = new QLineEdit(parent);
            edit->setFrame(false);
            edit->setAlignment(Qt::AlignRight);
            return edit;
        }
        case Column::Vencimento: {
            auto *date = new QDateEdit(parent);
            date->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
            date->setCalendarPopup(true);
            date->setFrame(false);
            return date;
        }
        case Column::FormaPagto:
        case Column::Portador:
            // Without a lookup model the switch is left and the cell gets Qt's default editor.
            if (lookups::LookupModel *lookup = index.column() == Column::FormaPagto ? m_formas : m_portadores)
                return new widgets::LookupCombo(lookup, parent);
            break;
        default:
            break;
        }
        return QStyledItemDelegate::createEditor(parent, option, index);
    }

    // A due date that is empty or invalid opens on today's date, because a QDateEdit has no blank
    // state.
    void setEditorData(QWidget *editor, const QModelIndex &index) const override
    {
        const QVariant value = index.data(Qt::EditRole);
        if (auto *edit = qobject_cast<QLineEdit *>(editor))
            edit->setText(value.toString());
        else if (auto *date = qobject_cast<QDateEdit *>(editor))
            date->setDate(value.toDate().isValid() ? value.toDate() : QDate::currentDate());
        else if (auto *combo = qobject_cast<widgets::LookupCombo *>(editor))
            combo->setCode(value);
        else
            QStyledItemDelegate::setEditorData(editor, index);
    }

    // Each custom editor writes just when its content differs, so walking through cells does not
    // send unchanged values to the model.
    void setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const override
    {
        if (auto *edit = qobject_cast<QLineEdit *>(editor)) {
            // An editor left untouched is no edit: the value stays as it was.
            if (edit->isModified())
                model->setData(index, edit->text());
        } else if (auto *date = qobject_cast<QDateEdit *>(editor)) {
            // Compared with the stored date, not with the one the editor opened on. An empty cell
            // that opened on today's date therefore receives today's date when the editor is
            // committed, even if nothing was typed.
            if (date->date() != index.data(Qt::EditRole).toDate())
                model->setData(index, date->date());
        } else if (auto *combo = qobject_cast<widgets::LookupCombo *>(editor)) {
            // Compared as text, so a stored number 5 and the code "5" count as equal, as do a null
            // value and an empty code.
            const QString code = combo->code().toString();
            if (code != index.data(Qt::EditRole).toString())
                model->setData(index, code);
        } else {
            QStyledItemDelegate::setModelData(editor, model, index);
        }
    }

private:
    lookups::LookupModel *m_formas;
    lookups::LookupModel *m_portadores;
};

} // namespace

FinancePage::FinancePage(const OrderEntryParts &parts, HeaderFields &fields, OrderInstallmentsPresenter &installments,
                         QWidget *parent)
    : QWidget(parent), m_fields(fields), m_installments(installments), m_form(parts.form)
{
    lookups::LookupModule &lookups = parts.lookups;
    // The three tables are opened before their models are asked for below.
    for (const Tabela member : {Tabela::_CPAGTO, Tabela::_FPAGTO, Tabela::_PORTADOR})
        lookups.open(member);
    // These two models are shared by the header combos, the grid's model and its delegate, so all
    // of them offer the same entries.
    lookups::LookupModel *formas = lookups.model(Tabela::_FPAGTO);
    lookups::LookupModel *portadores = lookups.model(Tabela::_PORTADOR);

    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("Condição de Pagamento"),
                 m_fields.lookup(QStringLiteral("CondicaoPagto"), lookups.model(Tabela::_CPAGTO)));
    form->addRow(QStringLiteral("Forma de Pagto"), m_fields.lookup(QStringLiteral("FormaPagto"), formas));
    form->addRow(QStringLiteral("Portador"), m_fields.lookup(QStringLiteral("Portador"), portadores));
    form->addRow(QStringLiteral("Total"),
                 m_fields.label(
                     QStringLiteral("financeiro.Total"),
                     [this] { return m_fields.headerValue(QStringLiteral("Total")); }, Shown::Money));

    m_create = new QPushButton(QStringLiteral("Criar Parcelas"), this);
    m_create->setObjectName(QStringLiteral("btnCriarParcelas"));
    m_create->setAutoDefault(true); // Enter on it presses it
    m_append = new QPushButton(QStringLiteral("+"), this);
    m_append->setObjectName(QStringLiteral("btnNovaParcela"));
    m_append->setToolTip(QStringLiteral("Nova parcela"));
    m_append->setAutoDefault(true);
    // As wide as its own suggested height, which makes the button roughly square.
    m_append->setFixedWidth(m_append->sizeHint().height());
    connect(m_create, &QPushButton::clicked, this, &FinancePage::criarParcelas);
    connect(m_append, &QPushButton::clicked, this, &FinancePage::addInstallment);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(m_create);
    buttons->addWidget(m_append);
    buttons->addStretch(1);

    m_model = new OrderInstallmentsModel(m_installments, formas, portadores, this);
    m_grid = new QTableView(this);
    m_grid->setObjectName(QStringLiteral("cxGridFinanceiro"));
    widgets::setUpEditableGrid(m_grid, m_model);
    m_grid->setItemDelegate(new InstallmentDelegate(formas, portadores, m_grid));
    // Key presses reach eventFilter before the grid handles them, which is how Ctrl+Del removes a
    // row.
    m_grid->installEventFilter(this); // Ctrl+Del
    // A new installment comes from the "+" button, not from Enter past the last row.
    m_navigation = new widgets::CellNavigation(m_grid, Column::Valor, {}, this);
    // The widths are in pixels and go by logical column, so they reach the right column even after
    // the user has moved it.
    m_gridLayout = new widgets::GridLayoutKeeper(m_grid, QStringLiteral("GridFinanceiro"), [](QHeaderView &header) {
        for (const auto &[column, width] : {std::pair{Column::Parcela, 60},
                                            {Column::Valor, 110},
                                            {Column::Dias, 60},
                                            {Column::Vencimento, 100},
                                            {Column::FormaPagto, 180},
                                            {Column::Portador, 180}})
            header.resizeSection(column, width);
    });

    // The footer: the sum of the values, kept under the "Valor" column.
    m_footerBar = new QWidget(this);
    // The label sits one pixel from the top and is two pixels lower than the bar, so it ends up as
    // high as a grid row: with rows of 30 the bar is 32 and the label 30.
    m_footerBar->setFixedHeight(m_grid->verticalHeader()->defaultSectionSize() + 2);
    m_footer = new QLabel(m_footerBar);
    m_footer->setObjectName(QStringLiteral("GTValor"));
    m_footer->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_footer->setFrameShape(QFrame::StyledPanel);
    QHeaderView *header = m_grid->horizontalHeader();
    // Resizing, moving or hiding columns and scrolling sideways all shift the "Valor" column, and
    // the footer has to follow each of them.
    connect(header, &QHeaderView::sectionResized, this, &FinancePage::placeFooter);
    connect(header, &QHeaderView::sectionMoved, this, &FinancePage::placeFooter);
    connect(header, &QHeaderView::geometriesChanged, this, &FinancePage::placeFooter);
    connect(m_grid->horizontalScrollBar(), &QScrollBar::valueChanged, this, &FinancePage::placeFooter);
    connect(m_model, &OrderInstallmentsModel::totalChanged, this, &FinancePage::showTotal);
    connect(&m_installments, &OrderInstallmentsPresenter::refused, this, &FinancePage::showRefusal);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(buttons);
    layout->addWidget(m_grid, 1);
    layout->addWidget(m_footerBar);
    // Fills the footer for the first time; from here on totalChanged keeps it current.
    showTotal();
}

FinancePage::~FinancePage() = default;

// Restoring may resize, move or hide the "Valor" column, so the footer is placed again afterwards.
void FinancePage::restoreLayout()
{
    m_gridLayout->restore(m_form);
    placeFooter();
}

void FinancePage::saveLayout() const
{
    m_gridLayout->save(m_form);
}

void FinancePage::showTotal()
{
    m_footer->setText(m_model->footer(Column::Valor));
}

void FinancePage::placeFooter()
{
    const QHeaderView *header = m_grid->horizontalHeader();
    // A hidden column leaves nothing to stand under, so the sum is hidden with it.
    if (header->isSectionHidden(Column::Valor)) {
        m_footer->hide();
        return;
    }
    // The viewport position already takes the scroll offset into account. With a frame of 1 and
    // just the 60-pixel "Parcela" column before it, left is 61; scrolled 40 pixels to the right it
    // becomes 21.
    const int left = m_grid->frameWidth() + header->sectionViewportPosition(Column::Valor);
    m_footer->setGeometry(left, 1, header->sectionSize(Column::Valor), m_footerBar->height() - 2);
    m_footer->show();
}

void FinancePage::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    m_installments.ensureInStep(); // a failed save may have dropped rows without a value
    placeFooter();
}

void FinancePage::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    placeFooter();
}

// A refusal without a field name belongs to the cell being edited and goes to the cell navigation.
// One with a name moves the focus to that header field, and a name that no field answers to
// changes nothing.
void FinancePage::showRefusal(const InstallmentRefusal &refusal)
{
    if (refusal.field.isEmpty()) {
        m_navigation->refused();
        return;
    }
    if (QWidget *field = m_fields.field(refusal.field))
        field->setFocus(Qt::OtherFocusReason);
}

void FinancePage::criarParcelas()
{
    // A result that tests as false means the installments were created. A refusal may already have
    // reached showRefusal during this call, which is why the navigation is told to forget it next.
    const bool created = !m_installments.criarParcelas();
    m_navigation->forgetRefusal(); // a refusal here is no cell's
    // The first value is selected for typing over; with no rows there is no such cell and the
    // focus stays where it is.
    if (created && m_model->rowCount() > 0) {
        m_grid->setFocus();
        m_grid->setCurrentIndex(m_model->index(0, Column::Valor));
    }
}

void FinancePage::addInstallment()
{
    const int row = m_installments.addInstallment();
    // A negative row means none was added, so no editor is opened.
    if (row >= 0)
        m_navigation->editCell(row, Column::Valor);
}

void FinancePage::removeInstallment()
{
    // Without a current cell the row would be -1, so the presenter is not called.
    if (m_grid->currentIndex().isValid())
        m_installments.removeInstallment(m_grid->currentIndex().row());
}

// The window calls this when the finance tab becomes current, so typing starts at the payment
// condition.
void FinancePage::entered()
{
    if (QWidget *condition = m_fields.field(QStringLiteral("CondicaoPagto")))
        condition->setFocus();
}

bool FinancePage::eventFilter(QObject *watched, QEvent *event)
{
    // The focus must be on the grid itself. Keys that an open cell editor leaves unhandled also
    // travel up to the grid, and without this test Ctrl+Del in an editor could remove the whole
    // row.
    if (watched == m_grid && event->type() == QEvent::KeyPress && QApplication::focusWidget() == m_grid) {
        const auto *key = static_cast<const QKeyEvent *>(event);
        // The modifiers must be exactly Ctrl, so Ctrl+Shift+Del passes through. Returning true
        // keeps the key from the grid's own handling.
        if (key->key() == Qt::Key_Delete && key->modifiers() == Qt::ControlModifier) {
            removeInstallment();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace fv::orders::ui
