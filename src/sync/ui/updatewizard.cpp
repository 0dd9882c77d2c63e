/*
 * Shows a table update run and passes the clicks on to the presenter. The three buttons call the
 * presenter's slots, and its signals come back to fill the log, the label, the bars and the
 * captions. The window keeps no run state of its own: showButtons() reads the captions and enabled
 * flags afresh whenever they change. Closing is the presenter's decision as well, so closeEvent()
 * and done() both ask canClose() before they let the window go.
 */
#include "sync/ui/updatewizard.h"

#include "sync/updatewizardpresenter.h"

#include <QCloseEvent>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QStatusBar>
#include <QVBoxLayout>

namespace fv::sync::ui {

UpdateWizard::UpdateWizard(UpdateWizardPresenter &presenter, QWidget *parent)
    : QDialog(parent), m_presenter(presenter), m_tableLabel(new QLabel(QStringLiteral("..."))),
      m_overall(new QProgressBar), m_table(new QProgressBar), m_log(new QPlainTextEdit), m_start(new QPushButton),
      m_cancel(new QPushButton), m_options(new QPushButton(QStringLiteral("Opções...")))
{
    setWindowTitle(QStringLiteral("Atualiza Tabelas do Sistema"));
    m_tableLabel->setObjectName(QStringLiteral("lbltabela"));
    m_tableLabel->setAlignment(Qt::AlignCenter);
    QFont big = m_tableLabel->font();
    // Scales the platform's own font instead of fixing a size: 10 points become 14.
    big.setPointSizeF(big.pointSizeF() * 1.4);
    big.setBold(true);
    m_tableLabel->setFont(big);
    m_overall->setObjectName(QStringLiteral("PB"));
    // An empty format keeps the bar free of text until the first progress report brings its own.
    m_overall->setFormat(QString());
    m_overall->setValue(0);
    m_table->setObjectName(QStringLiteral("PB2"));
    m_table->setTextVisible(false);
    m_log->setObjectName(QStringLiteral("cxMemo1"));
    m_log->setReadOnly(true);
    m_start->setObjectName(QStringLiteral("btnIniciar"));
    m_cancel->setObjectName(QStringLiteral("btnCancelar"));
    m_options->setObjectName(QStringLiteral("btnOpcoes"));
    m_start->setDefault(true);

    auto *obs = new QGroupBox(QStringLiteral("Obs"));
    auto *obsLayout = new QVBoxLayout(obs);
    obsLayout->addWidget(m_log);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(m_options);
    buttons->addStretch();
    buttons->addWidget(m_start);
    buttons->addWidget(m_cancel);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_tableLabel);
    layout->addWidget(new QLabel(QStringLiteral("Atualizando dados....")));
    layout->addWidget(m_overall);
    layout->addWidget(m_table);
    layout->addWidget(obs, 1);
    layout->addLayout(buttons);
    layout->addWidget(new QStatusBar);
    resize(560, 460);

    connect(m_start, &QPushButton::clicked, &m_presenter, &UpdateWizardPresenter::start);
    connect(m_cancel, &QPushButton::clicked, &m_presenter, &UpdateWizardPresenter::cancel);
    connect(m_options, &QPushButton::clicked, &m_presenter, &UpdateWizardPresenter::options);
    connect(&m_presenter, &UpdateWizardPresenter::buttonsChanged, this, &UpdateWizard::showButtons);
    connect(&m_presenter, &UpdateWizardPresenter::obsAdded, m_log, &QPlainTextEdit::appendPlainText);
    connect(&m_presenter, &UpdateWizardPresenter::tableShown, m_tableLabel, &QLabel::setText);
    connect(&m_presenter, &UpdateWizardPresenter::overallProgress, this,
            [this](int position, int maximum, const QString &text) {
                // A range of 0 to 0 would turn the bar into a busy indicator, so a maximum of 0 is
                // raised to 1 and the bar shows empty. The range goes first because QProgressBar
                // ignores a value outside its current range: with 0 to 10 still set, a position of
                // 50 out of 80 would be lost.
                m_overall->setRange(0, std::max(maximum, 1));
                m_overall->setValue(position);
                m_overall->setFormat(text);
            });
    connect(&m_presenter, &UpdateWizardPresenter::tableProgress, this, [this](int position, int maximum) {
        m_table->setRange(0, std::max(maximum, 1));
        m_table->setValue(position);
    });
    // Goes through close() and so through the canClose() check; a request made while a routine
    // runs has no effect.
    connect(&m_presenter, &UpdateWizardPresenter::closeRequested, this, &QDialog::close);
    // The start and cancel buttons were created without text, so their first captions come from
    // here.
    showButtons();
    m_start->setFocus();
}

// Called once at construction and then on each buttonsChanged; the options button keeps its fixed
// caption and only changes its enabled state.
void UpdateWizard::showButtons()
{
    m_start->setText(m_presenter.startCaption());
    m_start->setEnabled(m_presenter.startEnabled());
    m_options->setEnabled(m_presenter.optionsEnabled());
    m_cancel->setText(m_presenter.cancelCaption());
}

void UpdateWizard::closeEvent(QCloseEvent *event)
{
    if (!m_presenter.canClose()) {
        event->ignore();
        return;
    }
    // For a visible dialog, QDialog::closeEvent() calls reject(), which leads to done() and to a
    // second closed(). That repeat changes nothing, as closed() just clears the cancel flag.
    m_presenter.closed();
    QDialog::closeEvent(event);
}

void UpdateWizard::done(int result)
{
    // Esc and close() alike wait for the routine to end.
    if (!m_presenter.canClose())
        return;
    m_presenter.closed();
    QDialog::done(result);
}

} // namespace fv::sync::ui
