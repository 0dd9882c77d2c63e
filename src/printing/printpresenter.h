#pragma once

#include "common/result.h"
#include "printing/orderrenderer.h"

#include <QObject>
#include <QStringList>

namespace fv {
class MessageService;
struct SessionSettings;
} // namespace fv
namespace fv::store {
class Database;
class FormSettings;
class Settings;
} // namespace fv::store

namespace fv::printing {

// "Imprimir em ": the preview or the printer.
enum class PrintOutput { Video, Impressora };

// What the print dialog lets the user choose, remembered between runs.
struct PrintChoices {
    PrintModel model = PrintModel::Modelo07;
    PrintOutput output = PrintOutput::Video;
    QString printer; // empty: the system's current one
    MaterialOrdering ordering = MaterialOrdering::Lancamento;
    bool operator==(const PrintChoices &) const = default;
};

// What the windows that print an order or send it by e-mail need from the program.
struct OrderOutputServices {
    store::Database &db;
    MessageService &messages;
    const SessionSettings &session;
    store::Settings &settings;
    QString pdfFolder; // the program folder: PDFs go there while the branch names no folder
};

// "PED_" + series + "_" + number + ".PDF" in the folder; series and number
// keep only letters, digits, "-" and "_", so no order can name a file elsewhere.
QString orderPdfFileName(const QString &folder, const QString &serie, const QString &nfiscal);

// Behaviour of the print dialog "Imprimir" and of the PDF export the e-mail
// composer asks for: the choices, an order's printout read in the chosen
// ordering, the printed flag recorded after a preview or a print, and the
// PDF file under the branch's configured folder.
class PrintPresenter : public QObject {
    Q_OBJECT
public:
    static inline const QString kFormKey = QStringLiteral("Parametros/Form/FrmPrint");

    // `programFolder`: where PDFs go while the branch names no folder, and
    // what a folder it names relatively is read against.
    PrintPresenter(store::Database &db, MessageService &messages, const SessionSettings &session, QString programFolder,
                   QObject *parent = nullptr);

    void restore(const store::FormSettings &settings);
    void save(store::FormSettings &settings) const;
    const PrintChoices &choices() const { return m_choices; }
    void setChoices(const PrintChoices &choices) { m_choices = choices; }

    // The order as the chosen ordering lists its lines; an unknown key gives an empty report.
    OrderReport report(const QString &xref) const;
    RenderOptions renderOptions() const;

    // After a preview or a print: the order is marked printed in a
    // transaction; false, rolled back and said, when the file refuses it.
    bool markPrinted(const QString &xref);

    // "Exporta_NFePDF": the order's PDF in the remembered model (or the one
    // given) under the configured folder, a folder of the user's alone; the
    // file's full name, or empty (said) on failure.
    QString exportaPdf(const QString &xref);
    QString exportaPdf(const QString &xref, PrintModel model);
    // The same to a file the caller names.
    bool exportPdf(const QString &xref, const QString &fileName);

    // What the preview offers to save its PDF as: Especie-NFiscal.pdf in the program folder.
    QString previewPdfFileName(const OrderReport &report) const;
    // The report as the preview shows it, in the chosen model, to a file the
    // user named; false (said) when it cannot be written.
    bool savePreviewPdf(const OrderReport &report, const QString &fileName);

    // The branch's folder as `resolvePdfFolder` reads it; a failure says why, for the log.
    Result<QString> pdfFolder() const;

private:
    bool writePdf(const QString &xref, const QString &fileName, PrintModel model);

    store::Database &m_db;
    MessageService &m_messages;
    const SessionSettings &m_session;
    QString m_programFolder;
    PrintChoices m_choices;
};

} // namespace fv::printing
