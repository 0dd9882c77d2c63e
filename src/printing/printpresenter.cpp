/*
 * Stands between the print dialog and the order printouts: it keeps the user's choices, loads an
 * order's report, gathers the rendering options and writes PDFs. The choices pass through
 * restore() and save(), and the printing methods read them from m_choices. Exports reload the
 * order and put the file where the caller or the branch's setting says, while the preview's PDF is
 * made from a report already loaded. Failures to write a PDF or to mark an order reach the user
 * through the message service and the caller through false or an empty name.
 */
#include "printing/printpresenter.h"

#include "common/logcategories.h"
#include "common/messageservice.h"
#include "common/privatefolder.h"
#include "common/sessionsettings.h"
#include "printing/pdffolder.h"
#include "store/database.h"
#include "store/formsettings.h"
#include "store/sqlerror.h"
#include "store/transaction.h"

#include <QDebug>
#include <QDir>
#include <QRegularExpression>

namespace fv::printing {

namespace {

namespace remembered {
// Keys under which the choices are stored. Changing one makes restore() miss what was saved under
// the old key.
const QString model = QStringLiteral("Driver"), output = QStringLiteral("ImprimirEm"),
              printer = QStringLiteral("Impressora"), ordering = QStringLiteral("Ordenacao");
} // namespace remembered

// Replaces each character other than ASCII letters, digits, "_" and "-" by "_", so "A/1" becomes
// "A_1". Separators and dots cannot reach the file name, and a blank text stays empty.
QString safePart(const QString &text)
{
    static const QRegularExpression unsafe(QStringLiteral("[^A-Za-z0-9_-]"));
    return QString(text.trimmed()).replace(unsafe, QStringLiteral("_"));
}

} // namespace

// Series "1" and number "123" give PED_1_123.PDF in the folder.
QString orderPdfFileName(const QString &folder, const QString &serie, const QString &nfiscal)
{
    return QDir(folder).filePath(QStringLiteral("PED_%1_%2.PDF").arg(safePart(serie), safePart(nfiscal)));
}

// The database, the messages and the session are held by reference and must outlive the presenter.
// Session values are read at each use, so a later change of branch or user takes effect.
PrintPresenter::PrintPresenter(store::Database &db, MessageService &messages, const SessionSettings &session,
                               QString programFolder, QObject *parent)
    : QObject(parent), m_db(db), m_messages(messages), m_session(session), m_programFolder(std::move(programFolder))
{}

void PrintPresenter::restore(const store::FormSettings &settings)
{
    PrintChoices choices;
    // An unknown or missing caption falls back to the first model.
    choices.model = modelOfCaption(settings.text(remembered::model)).value_or(PrintModel::Modelo07);
    choices.output = settings.number(remembered::output, 0) == 1 ? PrintOutput::Impressora : PrintOutput::Video;
    choices.printer = settings.text(remembered::printer);
    const int ordering = settings.number(remembered::ordering, int(MaterialOrdering::Lancamento));
    // The stored number is checked before the cast. The test relies on Lancamento being the last
    // enumerator: 0 to 2 are accepted, while -1 or 3 gives Lancamento.
    choices.ordering = ordering >= 0 && ordering <= int(MaterialOrdering::Lancamento) ? MaterialOrdering(ordering)
                                                                                      : MaterialOrdering::Lancamento;
    m_choices = choices;
}

void PrintPresenter::save(store::FormSettings &settings) const
{
    // Stored as the caption and not as a number, so modelOfCaption() must keep recognising what
    // modelCaption() returns.
    settings.setText(remembered::model, modelCaption(m_choices.model));
    settings.setNumber(remembered::output, m_choices.output == PrintOutput::Impressora ? 1 : 0);
    settings.setText(remembered::printer, m_choices.printer);
    settings.setNumber(remembered::ordering, int(m_choices.ordering));
}

OrderReport PrintPresenter::report(const QString &xref) const
{
    return loadOrderReport(m_db, xref, m_session.empresaAtual, m_choices.ordering);
}

RenderOptions PrintPresenter::renderOptions() const
{
    RenderOptions options;
    options.userName = m_session.usuarioAtual;
    options.printedAt = QDateTime::currentDateTime();
    // Selects all columns because the local table may lack some of them; field() then gives an
    // empty value where naming the column in the query would fail.
    if (const std::optional<store::Row> digits =
            m_db.firstRow(u"SELECT * FROM parametros WHERE filial = ?", {m_session.filialAtual})) {
        const QVariant unit = OrderReport::field(*digits, u"QtdeDigitosUnitario");
        const QVariant quantity = OrderReport::field(*digits, u"QtdeDigitosQtde");
        // Missing, zero or negative digits leave the defaults of 2 for unit prices and 3 for
        // quantities.
        if (unit.toInt() > 0)
            options.unitDigits = unit.toInt();
        if (quantity.toInt() > 0)
            options.quantityDigits = quantity.toInt();
    }
    return options;
}

bool PrintPresenter::markPrinted(const QString &xref)
{
    try {
        // On an SqlError the commit is skipped and the transaction goes out of scope before the
        // message is shown.
        store::Transaction transaction(m_db);
        m_db.execute(u"UPDATE movim SET printed = 'True' WHERE xref = ?", {xref});
        transaction.commit();
        return true;
    } catch (const store::SqlError &) {
        m_messages.error(QStringLiteral("Não foi possível atualizar a tabela de lançamentos - Printed"));
        return false;
    }
}

Result<QString> PrintPresenter::pdfFolder() const
{
    // Stays empty when the branch has no row or no folder set, which resolves to the program
    // folder.
    QString folder;
    if (const std::optional<store::Row> parameters =
            m_db.firstRow(u"SELECT * FROM parametros WHERE filial = ?", {m_session.filialAtual}))
        folder = OrderReport::field(*parameters, u"PathNFeProcNFe").toString();
    return resolvePdfFolder(folder, m_programFolder);
}

bool PrintPresenter::exportPdf(const QString &xref, const QString &fileName)
{
    return writePdf(xref, fileName, m_choices.model);
}

bool PrintPresenter::writePdf(const QString &xref, const QString &fileName, PrintModel model)
{
    // The lines in their stored order, whatever the dialog's ordering.
    const OrderReport order = loadOrderReport(m_db, xref, m_session.empresaAtual, MaterialOrdering::Lancamento);
    // The checks run in this order so that an unknown order creates neither a folder nor a file.
    if (!order.master || !makePrivateFolder(QFileInfo(fileName).absolutePath()) ||
        !writeOrderPdf(fileName, order, model, renderOptions())) {
        m_messages.error(QStringLiteral("Não foi possível gerar o PDF."));
        return false;
    }
    return true;
}

QString PrintPresenter::exportaPdf(const QString &xref)
{
    return exportaPdf(xref, m_choices.model);
}

QString PrintPresenter::exportaPdf(const QString &xref, PrintModel model)
{
    const Result<QString> folder = pdfFolder();
    if (!folder) {
        // The reason goes to the log, while the user sees just the general message.
        qCWarning(lcPrinting).noquote() << "PDF of order" << xref << "refused:" << folder.error();
        m_messages.error(QStringLiteral("Não foi possível gerar o PDF."));
        return QString();
    }
    const std::optional<store::Row> order = m_db.firstRow(u"SELECT serie, nfiscal FROM movim WHERE xref = ?", {xref});
    // An order that isn't found gives empty parts here; writePdf() then refuses it, so no file of
    // that name is written and the result is empty.
    const QString fileName = orderPdfFileName(folder.value(), order ? order->text(u"serie") : QString(),
                                              order ? order->text(u"nfiscal") : QString());
    return writePdf(xref, fileName, model) ? fileName : QString();
}

// Proposes a name in the program folder, such as "PED-123.pdf" for especie "PED" and number 123;
// nothing is written here.
QString PrintPresenter::previewPdfFileName(const OrderReport &report) const
{
    const QString especie = safePart(report.header(u"especie").toString());
    const QString nfiscal = safePart(report.header(u"nfiscal").toString());
    return QDir(m_programFolder).filePath(QStringLiteral("%1-%2.pdf").arg(especie, nfiscal));
}

// Writes the report as it was loaded, so the lines keep the ordering chosen for the preview, in
// contrast to writePdf(). The model is the one selected now.
bool PrintPresenter::savePreviewPdf(const OrderReport &report, const QString &fileName)
{
    // The program's own folder is closed like the PDF folder; a folder the
    // user chose elsewhere keeps its access as it is.
    const QString folder = QFileInfo(fileName).absolutePath();
    if (!report.master || (isWithinFolder(folder, m_programFolder) && !makePrivateFolder(folder)) ||
        !writeOrderPdf(fileName, report, m_choices.model, renderOptions())) {
        m_messages.error(QStringLiteral("Não foi possível gerar o PDF."));
        return false;
    }
    return true;
}

} // namespace fv::printing
