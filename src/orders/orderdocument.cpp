/*
 * Moves whole orders between the database and memory. Loading fills a document from the header row
 * and its three child tables, and saving deletes the stored rows and inserts the document's again,
 * all inside one transaction. Each step of the save runs under its own user message, which travels
 * out as an exception and becomes the returned failure. The stored flag set on loading or saving
 * is what later tells a new order from an existing one.
 */
#include "orders/orderdocument.h"

#include "orders/ordernumbering.h"
#include "store/database.h"
#include "store/rowwrite.h"
#include "store/shownfailure.h"
#include "store/sqlerror.h"
#include "store/transaction.h"

#include <stdexcept>

namespace fv::orders {

namespace {

// A failed step of the save: the message the user sees.
struct StepFailed {
    QString message;
};

// Logs the error and replaces it with the user's message. StepFailed does not derive from
// std::exception, so the general handler in saveOrder cannot swallow it.
void runStep(const QString &failure, const std::function<void()> &step)
{
    try {
        step();
    } catch (const std::exception &error) {
        throw StepFailed{store::loggedFailure(error, failure)};
    }
}

// Takes the next number for the header's branch and series, records it through numeraLancamento,
// then puts it in the header. Padding fills to six digits and cuts nothing: 57 becomes 000057,
// while 1234567 stays as it is.
void number(store::Database &db, store::Row &header)
{
    const QString filial = header.text(u"Filial");
    const QString serie = header.text(u"Serie");
    const QString nfiscal = QString::number(getProxNFiscal(db, filial, QStringLiteral("010"), serie)).rightJustified(6, u'0');
    numeraLancamento(db, {header.text(u"xref"), nfiscal, header.text(u"Especie"), serie,
                          header.text(u"UtilizaSerieSaida")});
    header.setValue(u"NFiscal", nfiscal);
}

} // namespace

OrderDocument loadOrder(store::Database &db, const QString &xref)
{
    OrderDocument document;
    const store::RowSet header = db.query(u"SELECT * FROM movim WHERE xref = ?", {xref});
    // Returning here leaves stored false, which is how abreLancamento recognises a key without an
    // order.
    if (header.isEmpty())
        return document;
    document.header = header.row(0);
    document.stored = true;
    document.lines = db.query(u"SELECT * FROM movimmater WHERE xref = ? ORDER BY item", {xref}).toRows();
    document.installments = db.query(u"SELECT * FROM movimdupls WHERE Xref = ? ORDER BY parcela", {xref}).toRows();
    document.occurrences = db.query(u"SELECT * FROM movimocorrencia WHERE XRef = ? ORDER BY ID", {xref}).toRows();
    return document;
}

OrderDocument newOrderDocument(store::Database &db, const QString &xref)
{
    OrderDocument document;
    document.header = store::emptyRowOf(db, QStringLiteral("movim"));
    document.header.setValue(u"xref", xref);
    return document;
}

void writeOccurrences(store::Database &db, const QString &xref, QList<store::Row> &occurrences)
{
    // An empty list still runs the delete, so it clears every stored occurrence of the order.
    db.execute(u"DELETE FROM movimocorrencia WHERE XRef = ?", {xref});
    for (store::Row &occurrence : occurrences) {
        occurrence.setValue(u"XRef", xref);
        store::insertRow(db, QStringLiteral("movimocorrencia"), occurrence, QStringLiteral("ID"));
    }
}

// All changes go to a copy, so a failed save leaves the caller's document without a number or new
// item keys, and a retry starts from the same state.
Result<void> saveOrder(store::Database &db, OrderDocument &document, const SaveOptions &options)
{
    // The document changes only once the file has taken it all.
    OrderDocument written = document;
    const QString xref = written.xref();
    try {
        store::Transaction tx(db);
        // Numbering shares the transaction with the rows, so a later failure undoes it too.
        if (!written.stored && options.numberNewOrder)
            runStep(QStringLiteral("Erro ao tentar Numerar o lançamento."), [&] { number(db, written.header); });

        // Lines are written in the document's order, so new ones are numbered
        // as the user sees them; a failure names the kind of line that failed.
        runStep(QStringLiteral("Erro ao salvar os Materiais. Verifique!"),
                [&] { db.execute(u"DELETE FROM movimmater WHERE xref = ?", {xref}); });
        for (int i = 0; i < written.lines.size(); ++i) {
            runStep(written.isService(i) ? QStringLiteral("Erro ao salvar os Serviços. Verifique!")
                                         : QStringLiteral("Erro ao salvar os Materiais. Verifique!"),
                    [&] {
                        written.lines[i].setValue(u"xref", xref);
                        store::insertRow(db, QStringLiteral("movimmater"), written.lines[i], QStringLiteral("item"));
                    });
        }
        runStep(QStringLiteral("Erro ao salvar as Parcelas. Verifique!"), [&] {
            db.execute(u"DELETE FROM movimdupls WHERE Xref = ?", {xref});
            for (store::Row &installment : written.installments) {
                installment.setValue(u"Xref", xref);
                store::insertRow(db, QStringLiteral("movimdupls"), installment);
            }
        });
        runStep(QStringLiteral("O Registro não pode ser salvo, verifique!"), [&] {
            writeOccurrences(db, xref, written.occurrences);
            // Set just before the header is inserted: a new order leaves its initial 0 here and is
            // stored as 1.
            written.header.setValue(u"ID_Situacao", 1);
            db.execute(u"DELETE FROM movim WHERE xref = ?", {xref});
            store::insertRow(db, QStringLiteral("movim"), written.header);
        });
        tx.commit();
    } catch (const StepFailed &failure) {
        // The transaction object was destroyed without a commit before this handler runs, so
        // nothing of the save remains.
        return Failure{failure.message};
    } catch (const std::exception &error) {
        return Failure{store::shownFailure(error, QStringLiteral("O Registro não pode ser salvo, verifique!"))};
    }
    written.stored = true;
    document = std::move(written);
    return {};
}

} // namespace fv::orders
