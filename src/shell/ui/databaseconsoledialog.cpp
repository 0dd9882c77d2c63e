/*
 * Builds a window with a statement editor above a result grid and hands the typed text to the
 * presenter, whose model feeds the grid. The button and the keyboard shortcut both end in
 * runStatement(), so there is one path for running a statement.
 */
#include "shell/ui/databaseconsoledialog.h"

#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QShortcut>
#include <QSplitter>
#include <QTableView>
#include <QVBoxLayout>

namespace fv::shell::ui {

DatabaseConsoleDialog::DatabaseConsoleDialog(store::Database &db, MessageService &messages, QWidget *parent)
    : QDialog(parent), m_presenter(db, messages, this), m_statement(new QPlainTextEdit), m_open(new QPushButton),
      m_grid(new QTableView)
{
    setWindowTitle(QStringLiteral("FRMTeste"));
    resize(900, 600);
    m_statement->setPlainText(DatabaseConsolePresenter::initialStatement());
    m_open->setText(QStringLiteral("Abrir"));
    m_open->setToolTip(QStringLiteral("Ctrl+Enter"));
    // The view does not take ownership of a model set on it; this one stays with the presenter.
    m_grid->setModel(&m_presenter.model());

    auto *top = new QWidget;
    auto *topLayout = new QHBoxLayout(top);
    topLayout->setContentsMargins(0, 0, 0, 0);
    topLayout->addWidget(m_statement, 1);
    topLayout->addWidget(m_open, 0, Qt::AlignTop);
    auto *splitter = new QSplitter(Qt::Vertical);
    splitter->addWidget(top);
    splitter->addWidget(m_grid);
    splitter->setStretchFactor(1, 3);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(splitter);

    connect(m_open, &QPushButton::clicked, this, &DatabaseConsoleDialog::runStatement);
    // Qt::Key_Return is the main Enter key. The one on the keypad is Qt::Key_Enter and does not
    // match this sequence.
    auto *run = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_Return), this);
    connect(run, &QShortcut::activated, this, &DatabaseConsoleDialog::runStatement);
}

void DatabaseConsoleDialog::runStatement()
{
    m_presenter.open(m_statement->toPlainText());
}

} // namespace fv::shell::ui
