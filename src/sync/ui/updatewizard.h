#pragma once

#include <QDialog>

class QLabel;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;

namespace fv::sync {
class UpdateWizardPresenter;
}

namespace fv::sync::ui {

// "Atualiza Tabelas do Sistema": the table being loaded, the run's and the
// table's progress, the "Obs" log and the three buttons. It cannot be closed
// while a routine runs.
class UpdateWizard : public QDialog {
    Q_OBJECT
public:
    explicit UpdateWizard(UpdateWizardPresenter &presenter, QWidget *parent = nullptr);

    QPushButton *startButton() const { return m_start; }
    QPushButton *cancelButton() const { return m_cancel; }
    QPushButton *optionsButton() const { return m_options; }
    QProgressBar *overallBar() const { return m_overall; }
    QProgressBar *tableBar() const { return m_table; }
    QPlainTextEdit *log() const { return m_log; }
    QLabel *tableLabel() const { return m_tableLabel; }

    void done(int result) override;

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void showButtons();

    UpdateWizardPresenter &m_presenter;
    QLabel *m_tableLabel;
    QProgressBar *m_overall;
    QProgressBar *m_table;
    QPlainTextEdit *m_log;
    QPushButton *m_start;
    QPushButton *m_cancel;
    QPushButton *m_options;
};

} // namespace fv::sync::ui
