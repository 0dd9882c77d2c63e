/*
 * Lets the user choose how one order is printed, then previews or prints it and has it marked
 * printed. The choices live in the presenter: the constructor restores them and copies them into
 * the widgets, and from then on a change in a widget is read back into the presenter as a whole
 * record. print() works from that record, so the widgets must be read before the report is built.
 * Accepting and cancelling both end in done(), which saves the choices and the window's layout.
 */
#include "printing/ui/printdialog.h"

#include "printing/printpresenter.h"
#include "widgets/screenlayout.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPageLayout>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QToolBar>
#include <QVBoxLayout>

namespace fv::printing::ui {

namespace {

// The printer the order is painted on: A4 with no margins of its own (the
// printout keeps its own 5 mm and 10 mm).
void setUpPrinter(QPrinter &printer, const QString &name)
{
    // An empty name leaves QPrinter on the system's default printer.
    if (!name.isEmpty())
        printer.setPrinterName(name);
    setUpA4(printer);
}

// "Exportar PDF" on the preview's toolbar: the previewed printout to a file
// the user names, offered as Especie-NFiscal.pdf in the program folder.
void addPdfExport(QPrintPreviewDialog &preview, PrintPresenter &presenter, const OrderReport &report)
{
    // Qt offers no accessor for the preview's toolbar, so it is looked up among the children;
    // without one the preview still opens, just without the export.
    auto *toolbar = preview.findChild<QToolBar *>();
    if (!toolbar)
        return;
    toolbar->addSeparator();
    QAction *exportPdf = toolbar->addAction(QStringLiteral("Exportar PDF"));
    exportPdf->setObjectName(QStringLiteral("ExportarPDF"));
    // The lambda keeps references to the caller's preview and report. They hold because print()
    // stays inside preview.exec() while the button can be clicked, and the connection ends with
    // the preview.
    QObject::connect(exportPdf, &QAction::triggered, &preview, [&preview, &presenter, &report] {
        const QString fileName =
            QFileDialog::getSaveFileName(&preview, QStringLiteral("Exportar PDF"), presenter.previewPdfFileName(report),
                                         QStringLiteral("PDF (*.pdf)"));
        // A cancelled file dialog returns an empty name, and nothing is written.
        if (!fileName.isEmpty())
            presenter.savePreviewPdf(report, fileName);
    });
}

} // namespace

// The widgets are built first, then filled from the restored choices, and connected last.
PrintDialog::PrintDialog(PrintPresenter &presenter, QString xref, store::Settings &settings, QWidget *parent)
    : QDialog(parent), m_presenter(presenter), m_xref(std::move(xref)), m_form(settings, PrintPresenter::kFormKey)
{
    setWindowTitle(QStringLiteral("Imprimir"));
    setObjectName(QStringLiteral("FRmPrint"));

    auto *modelGroup = new QGroupBox(QStringLiteral("Modelo de Impressão "), this);
    auto *laser = new QRadioButton(QStringLiteral("Laser / DeskJet"), modelGroup);
    laser->setChecked(true);
    (new QVBoxLayout(modelGroup))->addWidget(laser);

    auto *outputGroup = new QGroupBox(QStringLiteral("Imprimir em "), this);
    // Sharing outputGroup as parent makes these two buttons exclude each other, so testing one of
    // them is enough in readChoices().
    m_preview = new QRadioButton(QStringLiteral("&Vídeo"), outputGroup);
    m_printer = new QRadioButton(QStringLiteral("&Impressora"), outputGroup);
    auto *outputs = new QHBoxLayout(outputGroup);
    outputs->addWidget(m_preview);
    outputs->addWidget(m_printer);

    m_models = new QComboBox(this);
    // Each item carries its model's number as data, and the choice is stored and found by that
    // number, so the order of kPrintModels can change freely.
    for (const PrintModel model : kPrintModels)
        m_models->addItem(modelCaption(model), int(model));
    m_printers = new QComboBox(this);
    m_printers->addItems(QPrinterInfo::availablePrinterNames());

    auto *orderingGroup = new QGroupBox(QStringLiteral("Ordenação dos Materiais"), this);
    m_ordering = new QButtonGroup(this);
    auto *orderings = new QHBoxLayout(orderingGroup);
    // The enum value becomes the button's id in m_ordering. showChoices() finds the button by that
    // id, so an ordering that can be remembered needs an entry here.
    const std::pair<const char *, MaterialOrdering> choices[] = {{"Código", MaterialOrdering::Codigo},
                                                                 {"Descrição", MaterialOrdering::Descricao},
                                                                 {"Lançamento", MaterialOrdering::Lancamento}};
    for (const auto &[caption, ordering] : choices) {
        auto *button = new QRadioButton(QString::fromUtf8(caption), orderingGroup);
        m_ordering->addButton(button, int(ordering));
        orderings->addWidget(button);
    }

    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("Driver"), m_models);
    form->addRow(QStringLiteral("Impressora:"), m_printers);

    auto *buttons = new QDialogButtonBox(this);
    QPushButton *ok = buttons->addButton(QStringLiteral("&OK"), QDialogButtonBox::AcceptRole);
    buttons->addButton(QStringLiteral("&Cancelar"), QDialogButtonBox::RejectRole);
    ok->setDefault(true);
    // The box's accepted signal stays unconnected: after "&OK" the dialog closes when print()
    // reaches its own accept(), once the output is finished.
    connect(ok, &QPushButton::clicked, this, &PrintDialog::print);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(modelGroup);
    layout->addWidget(outputGroup);
    layout->addLayout(form);
    layout->addWidget(orderingGroup);
    layout->addWidget(buttons);

    // This must come before the connections below. showChoices() sets the widgets one at a time,
    // and a readChoices() fired halfway would overwrite the restored choices with values from
    // widgets not yet set.
    m_presenter.restore(m_form);
    showChoices();
    for (QRadioButton *button : {m_preview, m_printer})
        connect(button, &QRadioButton::toggled, this, &PrintDialog::readChoices);
    connect(m_models, &QComboBox::currentIndexChanged, this, &PrintDialog::readChoices);
    connect(m_printers, &QComboBox::currentIndexChanged, this, &PrintDialog::readChoices);
    connect(m_ordering, &QButtonGroup::idToggled, this, &PrintDialog::readChoices);
}

// Gives null for an id that has no button.
QRadioButton *PrintDialog::orderingButton(int ordering) const
{
    return qobject_cast<QRadioButton *>(m_ordering->button(ordering));
}

void PrintDialog::showChoices()
{
    // A reference to the presenter's own record, not a copy: a setChoices() during this method
    // would change the values still to be shown.
    const PrintChoices &choices = m_presenter.choices();
    m_models->setCurrentIndex(m_models->findData(int(choices.model)));
    (choices.output == PrintOutput::Impressora ? m_printer : m_preview)->setChecked(true);
    // The remembered printer when it is still there, else the system's current one.
    int printer = m_printers->findText(choices.printer);
    // findText() gives -1 for a missing name. If the default printer is missing too, the box is
    // left without a selection, readChoices() reads an empty name, and setUpPrinter() then names
    // no printer.
    if (printer < 0)
        printer = m_printers->findText(QPrinterInfo::defaultPrinterName());
    m_printers->setCurrentIndex(printer);
    m_ordering->button(int(choices.ordering))->setChecked(true);
}

void PrintDialog::readChoices()
{
    // Starts from a fresh record and fills every field, so a field added to PrintChoices must be
    // read here too or it falls back to its default at each change.
    PrintChoices choices;
    choices.model = PrintModel(m_models->currentData().toInt());
    choices.output = m_printer->isChecked() ? PrintOutput::Impressora : PrintOutput::Video;
    choices.printer = m_printers->currentText();
    // checkedId() is -1 while no button is checked; max() turns that into 0 before the cast.
    choices.ordering = MaterialOrdering(std::max(0, m_ordering->checkedId()));
    m_presenter.setChoices(choices);
}

void PrintDialog::print()
{
    readChoices();
    // The report is read in the presenter's current ordering, hence readChoices() first.
    const OrderReport report = m_presenter.report(m_xref);
    const OrderRenderer renderer(report, m_presenter.choices().model, m_presenter.renderOptions());
    QPrinter printer(QPrinter::HighResolution);
    setUpPrinter(printer, m_presenter.choices().printer);
    if (m_presenter.choices().output == PrintOutput::Video) {
        QPrintPreviewDialog preview(&printer, this);
        preview.setWindowTitle(QStringLiteral("Visualizar impressão"));
        // Qt emits this whenever the preview needs its pages again, and also when the user prints
        // from it, so one renderer may paint several times.
        connect(&preview, &QPrintPreviewDialog::paintRequested, this,
                [&renderer](QPrinter *device) { renderer.render(*device); });
        addPdfExport(preview, m_presenter, report);
        preview.resize(900, 1000);
        preview.exec();
    } else {
        renderer.render(printer);
    }
    // Also after a preview: the order has been seen on paper's terms.
    if (report.master)
        m_presenter.markPrinted(m_xref);
    accept();
}

// accept() and reject() both arrive here, so "&Cancelar" remembers the choices as well. The layout
// is saved before the base class hides the window.
void PrintDialog::done(int result)
{
    readChoices();
    m_presenter.save(m_form);
    widgets::saveScreenLayout(*this, m_form);
    QDialog::done(result);
}

// The base class runs first because it may position the dialog itself, which would undo the
// restored place. m_placed limits the restoring to the first showing, so a later one leaves the
// window where the user put it.
void PrintDialog::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (std::exchange(m_placed, true))
        return;
    widgets::restoreWindowLayout(*this, m_form);
    keepOnDesktop();
}

// A remembered position off a smaller desktop is brought back onto it.
void PrintDialog::keepOnDesktop()
{
    const QScreen *screen = this->screen();
    if (!screen)
        return;
    const QRect desktop = screen->availableGeometry();
    // On a desktop spanning 0 to 1919, a remembered x of 2500 becomes 1919 - 165 = 1754, leaving a
    // strip of the window in reach. The inner max() keeps the upper bound from falling below the
    // lower one on a tiny desktop, which std::clamp does not allow.
    const int left = std::clamp(x(), desktop.left(), std::max(desktop.left(), desktop.right() - 165));
    const int top = std::clamp(y(), desktop.top(), std::max(desktop.top(), desktop.bottom() - 160));
    move(left, top);
}

void showPrintDialog(const OrderOutputServices &services, const QString &xref, QWidget *parent)
{
    // Declared before the dialog so that it outlives it: the dialog holds a reference and uses it
    // until done().
    PrintPresenter presenter(services.db, services.messages, services.session, services.pdfFolder);
    PrintDialog dialog(presenter, xref, services.settings, parent);
    dialog.exec();
}

} // namespace fv::printing::ui
