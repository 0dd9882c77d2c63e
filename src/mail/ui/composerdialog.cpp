/*
 * Builds the order e-mail window on top of an OrderMailPresenter, which holds the message, while
 * the dialog holds only widgets. The constructor fills the widgets from the presenter, readFields
 * copies them back, and both sending and closing go through readFields first. The presenter
 * decides whether a message goes out; the dialog lends it a sender that runs on a worker thread
 * and then closes or focuses the refused field. showOrderMail ties the pieces together for one
 * order, and opens the mailbox settings instead when the presenter cannot open.
 */
#include "mail/ui/composerdialog.h"

#include "common/sessionsettings.h"
#include "mail/mailbox.h"
#include "mail/ordermailpresenter.h"
#include "mail/ui/mailboxdialog.h"
#include "mail/ui/sendaside.h"
#include "printing/printpresenter.h"
#include "store/formsettings.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QFileDialog>
#include <QFontComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSaveFile>
#include <QTextEdit>
#include <QTextList>
#include <QToolBar>
#include <QVBoxLayout>

namespace fv::mail::ui {

namespace {

// Point sizes of the editor's seven size steps.
constexpr int kFontSizes[] = {7, 8, 10, 12, 14, 18, 24, 36};

} // namespace

// The presenter is kept by reference and must outlive the dialog, since done() still writes to it
// while closing.
ComposerDialog::ComposerDialog(OrderMailPresenter &presenter, QWidget *parent) : QDialog(parent), m_presenter(presenter)
{
    setWindowTitle(QStringLiteral("Enviar e-mail..."));
    setObjectName(QStringLiteral("FRMEnviaEmail"));

    m_to = new QLineEdit(m_presenter.to, this);
    m_cc = new QLineEdit(m_presenter.cc, this);
    m_subject = new QLineEdit(m_presenter.subject, this);
    auto *fields = new QFormLayout;
    fields->addRow(QStringLiteral("Para"), m_to);
    auto *ccRow = new QVBoxLayout;
    ccRow->addWidget(m_cc);
    ccRow->addWidget(new QLabel(QStringLiteral("separe os e-mail´s por  ;  Caso haja mais de um."), this));
    fields->addRow(QStringLiteral("Cópia para"), ccRow);
    fields->addRow(QStringLiteral("Assunto"), m_subject);

    m_body = new QTextEdit(this);
    m_body->setAcceptRichText(true);
    m_body->setHtml(m_presenter.html);

    auto *attach = new QGroupBox(QStringLiteral("Anexar"), this);
    m_pdf = new QCheckBox(QStringLiteral("PDF"), attach);
    m_pdf->setChecked(m_presenter.attachPdf);
    auto *xml = new QCheckBox(QStringLiteral("XML"), attach);
    auto *boletos = new QCheckBox(QStringLiteral("Boletos"), attach);
    xml->setEnabled(false);
    boletos->setEnabled(false);
    auto *attachments = new QHBoxLayout(attach);
    for (QCheckBox *box : {m_pdf, xml, boletos})
        attachments->addWidget(box);
    attachments->addStretch(1);

    // No choice until the user makes one (or made one last time).
    m_model = new QComboBox(this);
    m_model->setObjectName(QStringLiteral("CmbDriverLaser"));
    m_model->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    // Each entry carries the model's number as its data, so selection and reading back go by value
    // and do not depend on the order of the list.
    for (const printing::PrintModel model : printing::kPrintModels)
        m_model->addItem(printing::modelCaption(model), int(model));
    // Index -1 shows an empty combo; readFields turns it back into "no model", so an unmade choice
    // survives the round trip.
    m_model->setCurrentIndex(m_presenter.model ? m_model->findData(int(*m_presenter.model)) : -1);
    auto *modelRow = new QFormLayout;
    modelRow->addRow(QStringLiteral("&Modelo"), m_model);

    // Alt+E, Alt+C and Alt+M from any field: the composer is worked from the keyboard.
    m_send = new QPushButton(QStringLiteral("&Enviar"), this);
    auto *cancel = new QPushButton(QStringLiteral("&Cancelar"), this);
    // Push buttons in a QDialog are auto-default unless told otherwise, and Enter in a line edit
    // would then click one of them and could send a half-written message.
    m_send->setAutoDefault(false);
    cancel->setAutoDefault(false);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(attach, 1);
    buttons->addLayout(modelRow);
    buttons->addWidget(m_send);
    buttons->addWidget(cancel);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(fields);
    // Both bars connect to or capture the editor, so m_body has to be created before they are
    // built.
    layout->addWidget(buildEditingBar());
    layout->addWidget(buildInsertBar());
    layout->addWidget(m_body, 1);
    layout->addLayout(buttons);
    resize(820, 640);

    connect(m_send, &QPushButton::clicked, this, &ComposerDialog::enviar);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

// Fills the bar with actions that work on m_body. The helper lambdas are local to this method, so
// the actions capture them by value: they run long after it has returned.
QToolBar *ComposerDialog::buildEditingBar()
{
    auto *bar = new QToolBar(this);
    bar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    bar->addAction(QStringLiteral("Copiar"), m_body, &QTextEdit::copy);
    bar->addAction(QStringLiteral("Colar"), m_body, &QTextEdit::paste);
    bar->addAction(QStringLiteral("Recortar"), m_body, &QTextEdit::cut);
    bar->addAction(QStringLiteral("Desfazer"), m_body, &QTextEdit::undo);
    bar->addSeparator();
    // Starts from an empty format and sets just the property being changed. Merging then leaves
    // the rest of the selection's formatting alone: making a red word bold keeps it red. Without a
    // selection the change applies to what is typed next.
    auto format = [this](const std::function<void(QTextCharFormat &)> &change) {
        QTextCharFormat chosen;
        change(chosen);
        m_body->mergeCurrentCharFormat(chosen);
    };
    bar->addAction(QStringLiteral("N"), this, [this, format] {
        format([this](QTextCharFormat &f) {
            // Weights above Normal count as bold, so a DemiBold text goes back to Normal on the
            // first click instead of up to Bold.
            f.setFontWeight(m_body->fontWeight() > QFont::Normal ? QFont::Normal : QFont::Bold);
        });
    });
    bar->addAction(QStringLiteral("I"), this,
                   [this, format] { format([this](QTextCharFormat &f) { f.setFontItalic(!m_body->fontItalic()); }); });
    bar->addAction(QStringLiteral("S"), this, [this, format] {
        format([this](QTextCharFormat &f) { f.setFontUnderline(!m_body->fontUnderline()); });
    });
    bar->addSeparator();
    for (const auto &[caption, alignment] :
         {std::pair{"Esquerda", Qt::AlignLeft}, {"Centro", Qt::AlignHCenter}, {"Direita", Qt::AlignRight}})
        bar->addAction(QString::fromUtf8(caption), this, [this, alignment] { m_body->setAlignment(alignment); });
    // textCursor() returns a copy, but setBlockFormat on it edits the document itself, so the
    // cursor need not be set back. The floor of 0 makes "Recuar" on an unindented paragraph do
    // nothing.
    auto indent = [this](int by) {
        QTextCursor cursor = m_body->textCursor();
        QTextBlockFormat block = cursor.blockFormat();
        block.setIndent(std::max(0, block.indent() + by));
        cursor.setBlockFormat(block);
    };
    bar->addAction(QStringLiteral("Recuar"), this, [indent] { indent(-1); });
    bar->addAction(QStringLiteral("Avançar"), this, [indent] { indent(1); });
    // The step is the dialog's own counter, not read from the text under the cursor. It starts at
    // 2 (10 pt), so the first "A+" gives step 3, 12 pt, wherever the cursor is. The clamp keeps it
    // inside kFontSizes, whose indexes run from 0 to 7.
    auto size = [this, format](int by) {
        m_fontStep = std::clamp(m_fontStep + by, 0, 7);
        format([this](QTextCharFormat &f) { f.setFontPointSize(kFontSizes[m_fontStep]); });
    };
    bar->addAction(QStringLiteral("A-"), this, [size] { size(-1); });
    bar->addAction(QStringLiteral("A+"), this, [size] { size(1); });
    bar->addWidget(new QLabel(QStringLiteral(" Fonte "), bar));
    auto *fonts = new QFontComboBox(bar);
    bar->addWidget(fonts);
    // Takes only the family from the chosen font, so size, weight and slant of the text stay as
    // they are.
    connect(fonts, &QFontComboBox::currentFontChanged, this, [format](const QFont &font) {
        format([&font](QTextCharFormat &f) { f.setFontFamilies({font.family()}); });
    });
    bar->addAction(QStringLiteral("Cor"), this, [this, format] {
        const QColor color = QColorDialog::getColor(m_body->textColor(), this);
        // Cancelling the colour dialog returns an invalid colour, which leaves the text unchanged.
        if (color.isValid())
            format([&color](QTextCharFormat &f) { f.setForeground(color); });
    });
    return bar;
}

QToolBar *ComposerDialog::buildInsertBar()
{
    auto *bar = new QToolBar(this);
    bar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    // The image is inserted by its file URL, so the HTML read from the editor names the local file
    // and does not contain the picture's bytes.
    bar->addAction(QStringLiteral("Imagem"), this, [this] {
        const QString file = QFileDialog::getOpenFileName(this, QStringLiteral("Imagem"), {},
                                                          QStringLiteral("Imagens (*.png *.jpg *.jpeg *.gif)"));
        if (!file.isEmpty())
            m_body->textCursor().insertImage(QUrl::fromLocalFile(file).toString());
    });
    bar->addAction(QStringLiteral("Salvar"), this, [this] {
        const QString file = QFileDialog::getSaveFileName(this, QStringLiteral("Salvar Modelo envio e-mail"), {},
                                                          QStringLiteral("*.html"));
        // QSaveFile writes to a temporary file and replaces the chosen one at commit(), so an
        // interrupted save leaves an existing template whole. A cancelled dialog gives an empty
        // name, which is tested before open().
        QSaveFile out(file);
        if (!file.isEmpty() && out.open(QIODevice::WriteOnly)) {
            out.write(m_body->toHtml().toUtf8());
            out.commit();
        }
    });
    bar->addAction(QStringLiteral("Link"), this, [this] {
        bool given = false;
        const QString url = QInputDialog::getText(this, QStringLiteral("Link"), QStringLiteral("Endereço:"),
                                                  QLineEdit::Normal, QStringLiteral("https://"), &given);
        if (!given || url.trimmed().isEmpty())
            return;
        QTextCursor cursor = m_body->textCursor();
        // Selected text becomes the caption of the link, and insertHtml replaces the selection
        // with it; with nothing selected the address is its own caption.
        const QString text = cursor.hasSelection() ? cursor.selectedText() : url;
        // Escaping keeps quotes and "&" in the typed text from breaking the markup. Both values go
        // in one arg() call because chained calls would search the inserted address again, and a
        // "%2F" in it would be taken for the place marker %2.
        cursor.insertHtml(QStringLiteral("<a href=\"%1\">%2</a>").arg(url.toHtmlEscaped(), text.toHtmlEscaped()));
    });
    bar->addAction(QStringLiteral("Anexo"))->setEnabled(false);
    return bar;
}

// The one way from the widgets back to the presenter. It must run before the presenter is asked to
// send or remember anything, or it would work with the values from when the window opened.
void ComposerDialog::readFields()
{
    m_presenter.to = m_to->text();
    m_presenter.cc = m_cc->text();
    m_presenter.subject = m_subject->text();
    // toHtml() generates a whole document from the editor's content, so even an untouched body
    // comes back with different markup than was loaded.
    m_presenter.html = m_body->toHtml();
    m_presenter.attachPdf = m_pdf->isChecked();
    m_presenter.model = m_model->currentIndex() < 0
                            ? std::nullopt
                            : std::optional(printing::PrintModel(m_model->currentData().toInt()));
}

// Sends with what is on screen. The presenter calls the given sender with the finished mail; the
// lambda's references stay valid because sendAside joins its worker before returning.
void ComposerDialog::enviar()
{
    readFields();
    // sendAside runs an event loop inside this call, so the button is disabled for as long as one
    // sending is under way.
    m_send->setEnabled(false);
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const bool sent =
        m_presenter.enviar([](const OrderMail &mail) { return sendAside([&] { return sendOrderMail(mail); }); });
    QApplication::restoreOverrideCursor();
    m_send->setEnabled(true);
    // accept() ends in done(), which reads the fields once more. After a refusal the window stays
    // open with its text, and the focus goes to the field to correct, if there is one.
    if (sent)
        accept();
    else if (QWidget *refused = fieldOf(m_presenter.refusedField()))
        refused->setFocus();
}

// Null for None, which tells enviar to leave the focus where it is, as when the failure does not
// belong to a field.
QWidget *ComposerDialog::fieldOf(OrderMailPresenter::Field field) const
{
    switch (field) {
    case OrderMailPresenter::Field::To:
        return m_to;
    case OrderMailPresenter::Field::Cc:
        return m_cc;
    case OrderMailPresenter::Field::Model:
        return m_model;
    case OrderMailPresenter::Field::None:
        break;
    }
    return nullptr;
}

// accept(), reject() and the window's close button all end here, so the choices are remembered
// after "Cancelar" as well as after a successful sending.
void ComposerDialog::done(int result)
{
    readFields();
    m_presenter.rememberChoices();
    QDialog::done(result);
}

void showOrderMail(const printing::OrderOutputServices &services, const QString &xref, QWidget *parent)
{
    // Declared before the presenter, whose export callback refers to it, so it is destroyed after
    // the presenter.
    printing::PrintPresenter print(services.db, services.messages, services.session, services.pdfFolder);
    // Loads the print form's saved settings, so the PDF is exported with them although that form
    // is not opened here.
    print.restore(store::FormSettings(services.settings, printing::PrintPresenter::kFormKey));
    OrderMailPresenter presenter(
        services.db, services.messages, services.session, services.settings, xref,
        [&print](const QString &order, printing::PrintModel model) { return print.exportaPdf(order, model); });
    // After the mailbox settings close, the method returns whatever their result; the composer
    // appears the next time the user asks for it.
    if (!presenter.open()) {
        MailboxPresenter mailbox(services.db, services.messages, services.settings, services.session.usuarioAtual);
        mailbox.load();
        MailboxDialog settings(mailbox, parent);
        settings.exec();
        return;
    }
    ComposerDialog composer(presenter, parent);
    composer.exec();
}

} // namespace fv::mail::ui
