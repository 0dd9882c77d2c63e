/*
 * The dialog lists the orders to be sent and follows the presenter while it sends them. Transmitir
 * calls the presenter directly, and the presenter reports back by signals: the start locks the
 * buttons and sets up the bar, row changes and progress update the display, and the end closes the
 * dialog. As the run occupies the UI thread, each of those steps pumps events so that the change
 * becomes visible. Until the run is over, reject and closeEvent both refuse to close.
 */
#include "orders/ui/transmissiondialog.h"

#include "orders/orderslistpresenter.h"
#include "orders/ordersmodel.h"
#include "orders/ordertransmissionpresenter.h"
#include "orders/ui/situationicons.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QTableView>
#include <QVBoxLayout>

#include <algorithm>
#include <utility>

namespace fv::orders::ui {

TransmissionDialog::TransmissionDialog(OrderTransmissionPresenter &presenter, lookups::LookupModule *lookups,
                                       QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint), m_presenter(presenter),
      m_model(new OrdersModel(presenter, transmissionColumns(), lookups, this)), m_grid(new QTableView),
      m_footer(new QLabel), m_progress(new QProgressBar), m_transmit(new QPushButton(QStringLiteral("&Transmitir"))),
      m_close(new QPushButton(QStringLiteral("&Fechar")))
{
    setWindowTitle(QStringLiteral("FRMPedidosTransmissao"));
    setObjectName(QStringLiteral("FRMPedidosTransmissao"));

    // The model goes in before the header is set up, because the column sections sized below exist
    // only once the view has a model.
    m_grid->setModel(m_model);
    m_grid->setItemDelegate(new OrderCellDelegate(*m_model, m_grid));
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grid->setSelectionMode(QAbstractItemView::SingleSelection);
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->setAlternatingRowColors(true);
    m_grid->setWordWrap(false);
    m_grid->verticalHeader()->hide();
    m_grid->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    m_grid->verticalHeader()->setDefaultSectionSize(m_grid->fontMetrics().height() + 8);
    QHeaderView *header = m_grid->horizontalHeader();
    const QFontMetrics metrics(header->font());
    // Situação and Número as wide as their values, Apelido a fixed share, Nome the rest.
    header->resizeSection(0, metrics.horizontalAdvance(pendingTransmissionCaption()) + 34);
    header->resizeSection(1, metrics.horizontalAdvance(QStringLiteral("000000000")) + 20);
    header->resizeSection(3, 130);
    header->setSectionResizeMode(2, QHeaderView::Stretch);
    m_grid->setFocusPolicy(Qt::NoFocus); // nothing to do in it: the keyboard stays on the buttons

    // The count of numbers, under the grid as its footer.
    m_footer->setObjectName(QStringLiteral("footerCount"));
    m_footer->setFrameShape(QFrame::StyledPanel);
    // The text is read once here; the slots that follow a run don't refresh it.
    m_footer->setText(m_presenter.footerText());
    QFont bold = m_footer->font();
    bold.setBold(true);
    m_footer->setFont(bold);

    m_progress->setObjectName(QStringLiteral("pb1"));
    m_progress->setFormat(QStringLiteral("Transmitindo"));
    m_progress->setTextVisible(true);
    m_progress->setAlignment(Qt::AlignCenter);
    // A range of 0 to 0 would turn the bar into a busy indicator, so an empty list still gets a
    // maximum of 1.
    m_progress->setRange(0, std::max(1, m_presenter.rowCount()));
    m_progress->setValue(0);
    m_progress->setEnabled(false);

    m_transmit->setObjectName(QStringLiteral("btnTransmitir"));
    m_close->setObjectName(QStringLiteral("btnCancelar"));
    // Worked from the keyboard: Enter or Alt+T sends, Alt+F closes.
    m_transmit->setDefault(true);
    m_transmit->setFocus();
    // Without auto-default, moving the focus to Fechar doesn't take the default role away from
    // Transmitir.
    m_close->setAutoDefault(false);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_transmit);
    buttons->addWidget(m_close);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_grid, 1);
    layout->addWidget(m_footer);
    layout->addWidget(m_progress);
    layout->addLayout(buttons);
    setFixedSize(700, 380);

    connect(m_transmit, &QPushButton::clicked, &m_presenter, &OrderTransmissionPresenter::transmitir);
    connect(m_close, &QPushButton::clicked, this, &TransmissionDialog::reject);
    connect(&m_presenter, &OrderTransmissionPresenter::runStarted, this, &TransmissionDialog::started);
    connect(&m_presenter, &OrderTransmissionPresenter::progressed, this, &TransmissionDialog::progressed);
    connect(&m_presenter, &OrderTransmissionPresenter::rowChanged, this, &TransmissionDialog::rowChanged);
    connect(&m_presenter, &OrderTransmissionPresenter::finished, this, &TransmissionDialog::finished);
}

TransmissionDialog::~TransmissionDialog() = default;

// The range is set again from the count the run reports, replacing the one taken from the rows at
// construction. Both buttons are disabled before the repaint, so the locked state is on screen
// before the first blocking call.
void TransmissionDialog::started(int orders)
{
    m_progress->setRange(0, std::max(1, orders));
    m_progress->setValue(0);
    m_progress->setEnabled(true);
    m_transmit->setEnabled(false);
    m_close->setEnabled(false);
    repaintNow();
}

void TransmissionDialog::progressed(int done)
{
    m_progress->setValue(done);
    repaintNow();
}

// The model announces the change first, then the row is scrolled into view, so the repaint shows
// the new state even for an order below the visible part of the grid.
void TransmissionDialog::rowChanged(int row)
{
    m_model->rowChanged(row);
    m_grid->scrollTo(m_model->index(row, 0));
    repaintNow();
}

// accept doesn't pass through reject, so the running check there can't hold the dialog open at
// this point. The buttons are enabled again in case the dialog is shown once more.
void TransmissionDialog::finished()
{
    m_transmit->setEnabled(true);
    m_close->setEnabled(true);
    accept();
}

// The run goes on the UI thread, one order after another: the dialog shows
// each step before the next call blocks again. User input waits.
void TransmissionDialog::repaintNow()
{
    // Only user input is held back: timers and posted events do run here, so other code may
    // execute in the middle of a run.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

// Covers the ways out that don't depend on the disabled Fechar button, such as Esc or a call from
// code.
void TransmissionDialog::reject()
{
    if (m_presenter.running())
        return;
    QDialog::reject();
}

void TransmissionDialog::closeEvent(QCloseEvent *event)
{
    if (m_presenter.running()) {
        // Ignoring the event keeps the window open and makes close() return false to its caller.
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}

void TransmissionDialog::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // exchange returns the old flag while setting it, so only the first showing centres the dialog
    // and later ones keep the position the user left it in.
    if (std::exchange(m_centred, true))
        return;
    const QScreen *screen = parentWidget() ? parentWidget()->screen() : QGuiApplication::primaryScreen();
    if (screen) {
        // The frame is centred rather than the client area, since move places a window by its
        // frame. On a free area of 1920 by 1040 at the origin, a 700 by 380 frame lands at 610,
        // 330.
        QRect frame = frameGeometry();
        frame.moveCenter(screen->availableGeometry().center());
        move(frame.topLeft());
    }
}

} // namespace fv::orders::ui
