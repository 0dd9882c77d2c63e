#pragma once

#include "mail/ordermailpresenter.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class QTextEdit;
class QToolBar;

namespace fv::printing {
struct OrderOutputServices;
}

namespace fv::mail::ui {

// "Enviar e-mail...": addressee, copies and subject, the HTML body in a rich
// text editor with its toolbars, the attachments to add, "Enviar" and
// "Cancelar", with the model of the attached PDF. The message goes on a worker thread while the window keeps
// answering; it closes only when the server took the message.
class ComposerDialog : public QDialog {
    Q_OBJECT
public:
    explicit ComposerDialog(OrderMailPresenter &presenter, QWidget *parent = nullptr);

    QLineEdit *toEdit() const { return m_to; }
    QLineEdit *ccEdit() const { return m_cc; }
    QLineEdit *subjectEdit() const { return m_subject; }
    QTextEdit *bodyEdit() const { return m_body; }
    QCheckBox *pdfBox() const { return m_pdf; }
    QComboBox *modelCombo() const { return m_model; }
    QPushButton *sendButton() const { return m_send; }

    void enviar();

protected:
    void done(int result) override;

private:
    QToolBar *buildEditingBar();
    QToolBar *buildInsertBar();
    void readFields();
    QWidget *fieldOf(OrderMailPresenter::Field field) const;

    OrderMailPresenter &m_presenter;
    QLineEdit *m_to, *m_cc, *m_subject;
    QTextEdit *m_body;
    QCheckBox *m_pdf;
    QComboBox *m_model;
    QPushButton *m_send;
    int m_fontStep = 2; // the editor's size steps 0 to 7
};

// "&e-mail" of the order entry: the composer for the order, or, while the
// user's mailbox is not configured, "Configurar e-mail" (after saying so).
void showOrderMail(const printing::OrderOutputServices &services, const QString &xref, QWidget *parent);

} // namespace fv::mail::ui
