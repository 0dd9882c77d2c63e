// The PDF of a 500-line order, from reading the order to the file written,
// next to the PDF of a one-line order (one page) made the same way.
#include "printing/orderrenderer.h"
#include "store/database.h"
#include "store/localdatabase.h"
#include "store/localschema.h"
#include "store/transaction.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QGuiApplication>
#include <QTemporaryDir>
#include <QTextStream>

#include <algorithm>
#include <vector>

using namespace fv;

namespace {

// Measures how long an order's PDF takes on a temporary database holding two seeded orders, one of
// a single line and one of kLines lines. main prepares Qt, opens and fills the database, then
// passes each order to pdfOf, which loads the report, counts its pages and writes the file kRuns
// times. The one-line order is the base of the printed ratio. A PDF that cannot be written ends
// the program with 1, while a missed time target is only printed.
constexpr int kLines = 500;
constexpr int kRuns = 5;

void seedOrder(store::Database &db, const QString &xref, int lines)
{
    // One transaction holds the header, the lines and the instalments, so SQLite does not commit
    // after each insert.
    store::Transaction transaction(db);
    db.execute(u"INSERT INTO movim (xref, Filial, Tipomov, CP, Especie, Serie, NFiscal, Emissao, EntradaSaida, "
               u"DataLancamento, DataAlteracao, Hora, SubTotal, Total, ID_Situacao) VALUES (?, '00', '010', '00001', "
               u"'PED', '1', ?, '2026-12-10', '2026-12-10', '2026-12-10', '2026-12-10', '09:00:00', ?, ?, 1)",
               {xref, xref.right(6), lines * 21.5, lines * 22.6});
    for (int i = 0; i < lines; ++i)
        db.execute(u"INSERT INTO movimmater (xref, codigo, data, qtde, unitario, UnitarioLiquido, total, icms, ipi, "
                   u"valoripi, adicionalicmsst, itemsaida) VALUES (?, ?, '2026-12-10', ?, 23.9, 21.5, ?, 18, 5, 1.07, "
                   u"0.3, 'M')",
                   {xref, QString::number(100000 + i), 1 + i % 7, (1 + i % 7) * 21.5});
    for (int parcela = 1; parcela <= 3; ++parcela)
        db.execute(u"INSERT INTO movimdupls (Xref, parcela, Valor, Dias, Vencimento, VencOriginal) VALUES "
                   u"(?, ?, 100, 30, '2027-01-09', '2027-01-09')",
                   {xref, parcela});
    transaction.commit();
}

// The least of several runs, in milliseconds, and the pages of the last.
std::pair<double, int> pdfOf(store::Database &db, const QString &xref, const QString &file)
{
    std::vector<double> times;
    int pages = 0;
    QElapsedTimer clock;
    for (int run = 0; run < kRuns; ++run) {
        clock.start();
        const printing::OrderReport report = printing::loadOrderReport(db, xref, QStringLiteral("010"));
        printing::RenderOptions options{QStringLiteral("BENCH"), QDateTime::currentDateTime()};
        // The count is taken while the clock runs, so its renderer is part of the measured time.
        pages = printing::OrderRenderer(report, printing::PrintModel::Modelo07, options).pageCount();
        // The negative time marks a failure; main tests for it before it divides or prints.
        if (!printing::writeOrderPdf(file, report, printing::PrintModel::Modelo07, options))
            return {-1, 0};
        times.push_back(clock.nsecsElapsed() / 1e6);
    }
    // min_element needs at least one entry, so kRuns must stay above zero.
    return {*std::min_element(times.begin(), times.end()), pages};
}

} // namespace

int main(int argc, char **argv)
{
    // Qt reads this variable when the application object is built, so it must be set before. A
    // value already in the environment is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QTextStream out(stdout);
    // Declared before the database, so it is destroyed after it and the directory is removed once
    // the connection is gone.
    QTemporaryDir dir;
    auto opened = store::openLocalDatabase(dir.filePath(QStringLiteral("fvdb.3db")), QByteArrayLiteral("bench key"));
    if (!opened) {
        out << opened.error() << Qt::endl;
        return 1;
    }
    store::Database &db = *opened.value();
    // Only missing tables are created; base objects and those of another kind are passed over.
    for (const store::SchemaObject &object : store::localSchema())
        if (!object.base && !db.tableExists(object.table) && object.kind == u"table")
            db.execute(object.sql);
    seedOrder(db, QStringLiteral("00000001"), 1);
    seedOrder(db, QStringLiteral("00000500"), kLines);

    const auto [one, onePages] = pdfOf(db, QStringLiteral("00000001"), dir.filePath(QStringLiteral("one.pdf")));
    const auto [full, pages] = pdfOf(db, QStringLiteral("00000500"), dir.filePath(QStringLiteral("full.pdf")));
    if (one < 0 || full < 0) {
        out << "the PDF could not be written" << Qt::endl;
        return 1;
    }
    out << QString("PDF of a 1-line order (%1 page): %2 ms, %3 KiB")
               .arg(onePages)
               .arg(one, 0, 'f', 1)
               .arg(QFileInfo(dir.filePath(QStringLiteral("one.pdf"))).size() / 1024)
        << Qt::endl;
    out << QString("PDF of a %1-line order (%2 pages): %3 ms (x%4 the one page; %5 ms a page), %6 KiB; target < 1000 ms: %7")
               .arg(kLines)
               .arg(pages)
               .arg(full, 0, 'f', 1)
               .arg(full / one, 0, 'f', 1)
               .arg(full / pages, 0, 'f', 1)
               .arg(QFileInfo(dir.filePath(QStringLiteral("full.pdf"))).size() / 1024)
               .arg(full < 1000 ? "met" : "NOT met")
        << Qt::endl;
    return 0;
}
