/*
 * Declares a dialog that owns its presenter and keeps plain pointers to the widgets it shares
 * through accessors.
 */
#pragma once

#include "shell/databaseconsolepresenter.h"

#include <QDialog>

class QPlainTextEdit;
class QPushButton;
class QTableView;

namespace fv::shell::ui {

class DatabaseConsoleDialog : public QDialog {
    Q_OBJECT
public:
    DatabaseConsoleDialog(store::Database &db, MessageService &messages, QWidget *parent = nullptr);

    QPlainTextEdit *statementEdit() const { return m_statement; }
    QPushButton *openButton() const { return m_open; }
    QTableView *grid() const { return m_grid; }

private:
    void runStatement();

    // Destroyed before the base class deletes the child widgets, so the widgets briefly outlive
    // it.
    DatabaseConsolePresenter m_presenter;
    QPlainTextEdit *m_statement;
    QPushButton *m_open;
    QTableView *m_grid;
};

} // namespace fv::shell::ui
