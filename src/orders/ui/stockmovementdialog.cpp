/*
 * A modal dialog shows a product's balance at a stock location and lets the user correct the
 * quantity and, when the presenter allows it, the pieces. The figures live in the presenter's row:
 * each edit goes there, and the presenter's rowChanged signal brings them back through refresh.
 * Enter in an editor or OK posts the row and then asks to close, and done lets the dialog go only
 * if the presenter agrees. QtStockDialog keeps one dialog between checks and replaces it when a
 * different presenter arrives.
 */
#include "orders/ui/stockmovementdialog.h"

#include "common/money.h"

#include <QDoubleValidator>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace fv::orders::ui {

namespace {

// One locale serves both the validator and parsed, so what may be typed and how it is read follow
// the same separators whatever the system's settings are.
const QLocale &brazil()
{
    static const QLocale locale(QLocale::Portuguese, QLocale::Brazil);
    return locale;
}

// Reads "1.234,5" as 1234.5. Empty or half-typed text such as "-" counts as 0, so the presenter
// still gets a number while the user is typing.
double parsed(const QString &text)
{
    bool ok = false;
    const double value = brazil().toDouble(text.trimmed(), &ok);
    return ok ? value : 0;
}

// NoFocus keeps the field out of the tab order. The widget has no parent until a layout adopts it.
QLineEdit *shown(const char *name, int width, Qt::Alignment alignment = Qt::AlignLeft)
{
    auto *edit = new QLineEdit;
    edit->setObjectName(QLatin1String(name));
    edit->setReadOnly(true);
    edit->setFocusPolicy(Qt::NoFocus);
    edit->setFixedWidth(width);
    edit->setAlignment(alignment | Qt::AlignVCenter);
    // Read-only figures on the window's colour, so the editors stand out.
    QPalette palette = edit->palette();
    palette.setColor(QPalette::Base, palette.color(QPalette::Window));
    edit->setPalette(palette);
    return edit;
}

QLineEdit *editor(const char *name, int width)
{
    auto *edit = new QLineEdit;
    edit->setObjectName(QLatin1String(name));
    edit->setFixedWidth(width);
    edit->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // Four decimals match the most that quantityText shows, so a typed figure isn't shortened when
    // it is written back.
    auto *validator = new QDoubleValidator(-1e12, 1e12, 4, edit);
    validator->setNotation(QDoubleValidator::StandardNotation);
    validator->setLocale(brazil());
    edit->setValidator(validator);
    return edit;
}

// The field must already be in the form, as labelForField finds its label through the row that
// addRow made.
void setHint(QFormLayout *form, QWidget *field, const QString &hint)
{
    field->setToolTip(hint);
    if (QWidget *label = form->labelForField(field))
        label->setToolTip(hint);
}

} // namespace

// Gives "1.234,50" for 1234.5, a form that parsed can read back; refresh relies on this when it
// compares an editor's text with the row.
QString StockMovementDialog::quantityText(double value)
{
    // Trailing zeros beyond the second decimal say nothing.
    return brazilianNumber(value, {2, 4});
}

StockMovementDialog::StockMovementDialog(StockMovementPresenter &presenter, QWidget *parent)
    : QDialog(parent, Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      m_presenter(presenter), m_material(shown("EdtMaterial", 160)), m_descricao(shown("EdtDescricao", 380)),
      m_referencia(shown("EdtReferencia", 260)), m_unidade(shown("EdtUnidade", 60)),
      m_saldo(shown("EdtSaldo", 130, Qt::AlignRight)), m_reservado(shown("EdtReservado", 130, Qt::AlignRight)),
      m_sumQtde(shown("EdtSumQtde", 130, Qt::AlignRight)), m_qtde(editor("EdtQtde", 130)),
      m_qtdePecas(editor("EdtQtdePecas", 130)), m_saldoFinal(shown("EdtSaldoFinal", 130, Qt::AlignRight)),
      m_ok(new QPushButton(QStringLiteral("OK")))
{
    setWindowTitle(QStringLiteral("Movimentação do Material"));
    setModal(true);

    auto *product = new QFormLayout;
    product->addRow(QStringLiteral("Material"), m_material);
    product->addRow(QStringLiteral("Descrição"), m_descricao);
    product->addRow(QStringLiteral("Referência"), m_referencia);
    product->addRow(QStringLiteral("Unidade"), m_unidade);

    auto *operation = new QGroupBox(QStringLiteral("Operação"));
    auto *figures = new QFormLayout(operation);
    figures->setLabelAlignment(Qt::AlignRight);
    figures->addRow(QStringLiteral("Saldo atual"), m_saldo);
    figures->addRow(QStringLiteral("( - ) Reservado"), m_reservado);
    figures->addRow(QStringLiteral("( - ) Movimentado"), m_sumQtde);
    figures->addRow(QStringLiteral("( - ) Solicitado"), m_qtde);
    figures->addRow(QStringLiteral("( - ) Qtde Peças"), m_qtdePecas);
    figures->addRow(QStringLiteral("Saldo Final"), m_saldoFinal);
    setHint(figures, m_saldo, QStringLiteral("Saldo atual neste Local de Estoque"));
    setHint(figures, m_reservado, QStringLiteral("Saldo reservado em outros Pedidos/OS não faturados"));
    setHint(figures, m_sumQtde,
            QStringLiteral("Qtde já solicitada neste lançamento qdo é permitido produto duplicado."));
    QFont bold = m_saldoFinal->font();
    bold.setBold(true);
    m_saldoFinal->setFont(bold);

    auto *balances = new QGroupBox(QStringLiteral("Saldos do Material"));
    auto *inside = new QVBoxLayout(balances);
    inside->addLayout(product);
    inside->addWidget(operation);

    // Enter is the editors' own; the button takes it only when it has the focus.
    m_ok->setObjectName(QStringLiteral("BtnOK"));
    m_ok->setAutoDefault(true); // default only while focused
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_ok);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(balances);
    layout->addLayout(buttons);
    // Tab order can only be set between widgets of the same window, so this comes after the
    // layouts have given the editors and the button their parent.
    setTabOrder(m_qtde, m_qtdePecas);
    setTabOrder(m_qtdePecas, m_ok);
    setFixedSize(sizeHint());

    // textEdited fires for the user's typing but not for setText, so refresh can write to the
    // editors without sending the value back to the presenter.
    connect(m_qtde, &QLineEdit::textEdited, this, [this](const QString &text) { m_presenter.setQtde(parsed(text)); });
    connect(m_qtdePecas, &QLineEdit::textEdited, this,
            [this](const QString &text) { m_presenter.setQtdePecas(parsed(text)); });
    connect(m_qtde, &QLineEdit::returnPressed, this, &StockMovementDialog::submit);
    connect(m_qtdePecas, &QLineEdit::returnPressed, this, &StockMovementDialog::submit);
    connect(m_ok, &QPushButton::clicked, this, &StockMovementDialog::submit);
    connect(&m_presenter, &StockMovementPresenter::rowChanged, this, [this] { refresh(false); });
    connect(&m_presenter, &StockMovementPresenter::focusRequested, this, [this](StockMovementPresenter::Editor which) {
        QLineEdit *edit = which == StockMovementPresenter::Editor::Qtde ? m_qtde : m_qtdePecas;
        edit->setFocus();
        edit->selectAll();
    });
    refresh(true);
}

// Copies the presenter's row into the fields. With editorsToo both editors are rewritten;
// otherwise one is rewritten only if its text means another number. With 1.5 in the row, a typed
// "1,5" stays as it is instead of turning into "1,50" under the cursor.
void StockMovementDialog::refresh(bool editorsToo)
{
    const StockMovementRow &row = m_presenter.row();
    m_material->setText(row.material);
    m_descricao->setText(row.descricao);
    m_referencia->setText(row.referencia);
    m_unidade->setText(row.un);
    m_saldo->setText(quantityText(row.saldo));
    m_reservado->setText(quantityText(row.reservado));
    m_sumQtde->setText(quantityText(row.sumQtde));
    m_saldoFinal->setText(quantityText(row.saldoFinal()));
    // An editor being typed in keeps its text while it says the same figure.
    for (auto [edit, value] : {std::pair{m_qtde, row.qtde}, std::pair{m_qtdePecas, row.qtdePecas}})
        if (editorsToo || parsed(edit->text()) != value)
            edit->setText(quantityText(value));

    const bool pieces = m_presenter.piecesEditable();
    m_qtdePecas->setReadOnly(!pieces);
    // ClickFocus takes the read-only pieces field out of the tab order but still lets a click
    // focus it, for instance to copy the figure.
    m_qtdePecas->setFocusPolicy(pieces ? Qt::StrongFocus : Qt::ClickFocus);
    m_qtdePecas->setPalette(pieces ? m_qtde->palette() : m_saldo->palette());
}

// The row is posted before accept, which calls done, so the close check runs after the post. If it
// refuses, the dialog stays open with the row already posted.
void StockMovementDialog::submit()
{
    m_presenter.post();
    accept();
}

// Both accept and the title bar's close button end up here. Returning early leaves the dialog
// visible and its exec loop running.
void StockMovementDialog::done(int result)
{
    if (!m_presenter.mayClose())
        return;
    QDialog::done(result);
}

// The same dialog is shown again for later checks, so both editors are reloaded to drop text left
// from the previous showing. The quantity is selected so that typing replaces it.
void StockMovementDialog::showEvent(QShowEvent *event)
{
    refresh(true);
    QDialog::showEvent(event);
    m_qtde->setFocus();
    m_qtde->selectAll();
}

// Each time the window becomes active, focus returns to the editor the presenter names, even if
// the OK button had it. The quantity is focused without selecting, which leaves the selection made
// by showEvent alone.
bool StockMovementDialog::event(QEvent *event)
{
    const bool handled = QDialog::event(event);
    if (event->type() == QEvent::WindowActivate) {
        if (m_presenter.activationEditor() == StockMovementPresenter::Editor::QtdePecas) {
            m_qtdePecas->setFocus();
            m_qtdePecas->selectAll();
        } else {
            m_qtde->setFocus();
        }
    }
    return handled;
}

void StockMovementDialog::keyPressEvent(QKeyEvent *event)
{
    // No "Cancelar" here: Esc does not close; the close check decides how the dialog ends.
    if (event->key() == Qt::Key_Escape) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

// If the owner was destroyed first it took the dialog with it, and the QPointer is then null,
// which delete accepts.
QtStockDialog::~QtStockDialog()
{
    delete m_dialog.data();
}

// A dialog is bound to its presenter by reference for life, so another presenter needs a new
// dialog. Deleting the old one clears the QPointer, which leads into the creation below. The call
// returns once the dialog has closed.
void QtStockDialog::show(StockMovementPresenter &presenter)
{
    if (m_dialog && &m_dialog->presenter() != &presenter)
        delete m_dialog.data();
    if (!m_dialog)
        m_dialog = new StockMovementDialog(presenter, m_owner);
    m_dialog->exec();
}

} // namespace fv::orders::ui
