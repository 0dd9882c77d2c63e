/*
 * Exports, previews and marks as printed one seeded order and checks the outcome from outside:
 * PDFs are read back with pdftotext or rendered with pdftoppm, which must both be installed, and
 * the database, messages and stored settings are looked at afterwards. A test that needs an order
 * builds its own Fixture, adjusts rows where the case calls for it and takes a PrintPresenter from
 * it. The presenter holds the print choices, loads the order into a report and writes the files;
 * the print dialog works on top of such a presenter. The dialog tests queue their clicks on
 * timers, because modal windows block the code that opens them.
 */
#include "common/privatefolder.h"
#include "common/scriptedmessageservice.h"
#include "common/sessionsettings.h"
#include "printing/pdffolder.h"
#include "printing/printpresenter.h"
#include "printing/ui/printdialog.h"
#include "store/database.h"
#include "store/formsettings.h"
#include "support/orderfixture.h"
#include "support/qtestmain.h"
#include "support/testhome.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QImage>
#include <QPrintPreviewDialog>
#include <QProcess>
#include <QRadioButton>
#include <QRegularExpression>
#include <QTest>
#include <QTimer>

using namespace fv;
using printing::PrintModel;

namespace {

// Order 00000077 (number 000123, series 1) of Padaria Ouro with three lines
// entered as CAFE, ACUCAR, OLEO, two installments and the issuing company.
struct Fixture {
    // home comes first because the database and the folder lie in it, and it must outlive them.
    // folder is just a path at this point: tests that need it on disk beforehand create it.
    test::TestHome home;
    std::unique_ptr<store::Database> db = home.createDatabaseWithTables(
        test::orderEntryTables({"empresas", "produto", "vendedor", "condicaopagto", "formapagto", "portador",
                                "corretores", "tipolancamento", "situacaolancamento"}));
    SessionSettings session;
    ScriptedMessageService messages;
    QString folder = home.path(QStringLiteral("pdf"));

    Fixture()
    {
        session.empresaAtual = "010";
        session.filialAtual = "00";
        session.usuarioAtual = "ANA";
        // The figures hang together, so changing one means changing others: 216 + 21.36 + 997.20
        // gives the subtotal 1234.56, the line IPI of 10.80 + 1.07 + 49.86 gives 61.73, and two
        // installments of 645.14 give the total 1290.28. The due dates are 30 and 60 days after
        // 2026-12-10.
        db->executeScript(
            u"INSERT INTO empresas (Codigo, Empresa, filial, Endereco, Bairro, Cidade, UF, Tel, cnpj, cgf) VALUES "
            u"('010', 'Vesmarino Distribuidora', '00', 'Av. Central 100', 'Centro', 'Fortaleza', 'CE', '85 3333-0000', "
            u"'11.222.333/0001-81', '06.123.456-7');"
            u"INSERT INTO parametros (filial, QtdeDigitosUnitario, QtdeDigitosQtde) VALUES ('00', 2, 3);"
            u"INSERT INTO cp (codigo, nome, apelido, cidade, uf, cnpj, email, datacadastro) VALUES "
            u"('00002', 'Padaria Ouro Ltda', 'Ouro', 'Betim', 'MG', '12.345.678/0001-95', 'compras@ouro.com.br', '');"
            u"INSERT INTO vendedor (Codigo, Nome) VALUES ('001', 'Ana Souza');"
            u"INSERT INTO condicaopagto (Codigo, Descricao) VALUES ('306', '30/60 dias');"
            u"INSERT INTO formapagto (Codigo, Descricao) VALUES ('BOL', 'Boleto');"
            u"INSERT INTO situacaolancamento (ID_Situacao, Situacao) VALUES (1, 'Digitado'), (7, 'Cancelado');"
            u"INSERT INTO tipolancamento VALUES (1, 'Pedido de Venda', 1, 'Sim');"
            u"INSERT INTO produto (codigo, descricao, unidade) VALUES ('10001', 'CAFE 500G', 'UN'), "
            u"('10002', 'ACUCAR 1KG', 'UN'), ('10003', 'OLEO 900ML', 'UN');"
            u"INSERT INTO movim (xref, Filial, Tipomov, CP, ID_TipoLancamento, Especie, Serie, NFiscal, Emissao, "
            u"EntradaSaida, DataLancamento, DataAlteracao, Hora, SubTotal, SubTotalBruto, Total, Desconto, ValorIPI, "
            u"ValorICMSST, QtdeTotal, Vendedor, CondicaoPagto, FormaPagto, ID_Situacao, Obs_New, Printed) VALUES "
            u"('00000077', '00', '010', '00002', 1, 'PED', '1', '000123', '2026-12-10', '2026-12-12', '2026-12-10', "
            u"'2026-12-10', '09:00:00', 1234.56, 1300, 1290.28, 10, 61.73, 4.0, 17, '001', '306', 'BOL', 1, "
            u"'Entregar pela manhã', 'False');"
            u"INSERT INTO movimmater (xref, item, codigo, data, qtde, unitario, UnitarioLiquido, total, icms, ipi, "
            u"valoripi, adicionalicmsst, QtdePecas, itemsaida) VALUES "
            u"('00000077', 1, '10001', '2026-12-10', 12, 20, 18, 216, 18, 5, 10.8, 0, 12, 'M'),"
            u"('00000077', 2, '10002', '2026-12-10', 3, 7.5, 7.12, 21.36, 18, 5, 1.07, 4.0, 3, 'M'),"
            u"('00000077', 3, '10003', '2026-12-10', 2, 500, 498.6, 997.2, 18, 5, 49.86, 0, 2, 'M');"
            u"INSERT INTO movimdupls (Xref, parcela, Valor, Dias, Vencimento, VencOriginal) VALUES "
            u"('00000077', 1, 645.14, 30, '2027-01-09', '2027-01-09'), "
            u"('00000077', 2, 645.14, 60, '2027-02-08', '2027-02-08');");
    }

    // A new presenter on each call: choices set on one are not seen by the next unless they go
    // through save() and restore().
    printing::PrintPresenter presenter() { return {*db, messages, session, folder}; }

    // The PDF's text as a reader extracts it, page by page ("\f" between pages).
    QString pdfText(const QString &file)
    {
        // -layout keeps what stands side by side on one line of text, which the check of figures
        // along a row needs. The last argument sends the text to standard output.
        QProcess reader;
        reader.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), file, QStringLiteral("-")});
        // A tool that does not start, a run of over 30 seconds and an error exit all end here. The
        // returned text then takes the place of the PDF's and shows up in the checks that print
        // what they read.
        if (!reader.waitForFinished(30000) || reader.exitCode() != 0)
            return QStringLiteral("pdftotext failed: ") + QString::fromUtf8(reader.readAllStandardError());
        return QString::fromUtf8(reader.readAllStandardOutput());
    }

    // The file name comes from the order and not from the model, so a second export of the same
    // order lands on the same path as the first.
    QString exportedFile(PrintModel model)
    {
        printing::PrintPresenter print = presenter();
        print.setChoices({model});
        return print.exportaPdf(QStringLiteral("00000077"));
    }

    QString exported(PrintModel model)
    {
        const QString file = exportedFile(model);
        return file.isEmpty() ? QString() : pdfText(file);
    }

    // Light grey dots on a page as a reader renders it (30 dpi): the readers'
    // text extraction drops diagonal text, so the overlay is seen, not read.
    static int greyDots(const QString &file, int page)
    {
        // With -singlefile pdftoppm adds no page number, so the picture is page.png beside the
        // PDF, and a later call for the same folder overwrites it.
        const QString prefix = QFileInfo(file).absolutePath() + QStringLiteral("/page");
        QProcess render;
        render.start(QStringLiteral("pdftoppm"), {"-r", "30", "-f", QString::number(page), "-l", QString::number(page),
                                                  "-singlefile", "-png", file, prefix});
        // -1 sets a failed rendering apart from a page without grey, which gives 0.
        if (!render.waitForFinished(30000) || render.exitCode() != 0)
            return -1;
        const QImage image(prefix + QStringLiteral(".png"));
        int dots = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) {
                const QColor c = image.pixelColor(x, y);
                // Counts lighter tones whose channels are nearly equal: (200, 200, 200) counts,
                // while black, white and (200, 150, 150) do not. The condition is added as 0 or 1.
                dots += c.red() > 150 && c.red() < 240 && qAbs(c.red() - c.green()) < 8 && qAbs(c.red() - c.blue()) < 8;
            }
        return dots;
    }
};

} // namespace

class OrderPrintTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void everyModelPrintsTheOrderItsCustomerLinesAndTotals()
    {
        // Modelo 09 has the taxes in its prices: (216.00 + 10.80) / 12 = 18.90 per unit and 226.80
        // for the line, where the other three show 18.00 and 216.00.
        const struct {
            PrintModel model;
            QStringList columns;
            QStringList figures; // of the CAFE line, in the model's order
        } models[] = {
            {PrintModel::Modelo07,
             {"Qtde", "Unitário", "% ICMS", "R$ ICMS-ST"},
             {"12,000", "18,00", "216,00", "10,80"}},
            {PrintModel::Modelo08, {"Peças", "Qtde", "R$ IPI"}, {"12,000", "12,000", "18,00", "216,00"}},
            {PrintModel::Modelo09, {"Peças", "Qtde", "Unitário", "Total"}, {"12,000", "18,90", "226,80"}},
            {PrintModel::Modelo10, {"Solicitado", "Atendido", "XrefPedido"}, {"12,000", "18,00", "216,00"}},
        };
        for (const auto &m : models) {
            Fixture f;
            const QString text = f.exported(m.model);
            const QString model = printing::modelCaption(m.model);
            QVERIFY2(text.contains("Pedido: 000123"), qPrintable(model + "\n" + text));
            // Common to the four models. Many of these texts come from joined tables and not from
            // the order's own row, so a lost join shows up here: the order holds 306, and the page
            // must say 30/60 dias.
            for (const char *expected : {"Movimento: 00000077",
                                         "Situação: Digitado",
                                         "Pedido de Venda",
                                         "Usuario: ANA",
                                         "PÁGINA: 1/1",
                                         "Vesmarino Distribuidora",
                                         "Padaria Ouro Ltda / Ouro",
                                         "compras@ouro.com.br",
                                         "Ana Souza",
                                         "30/60 dias",
                                         "Boleto",
                                         "CAFE 500G",
                                         "ACUCAR 1KG",
                                         "OLEO 900ML",
                                         "Financeiro",
                                         "000123/1",
                                         "645,14",
                                         "09/01/2027",
                                         "Entregar pela manhã",
                                         "( = ) Total do Pedido:",
                                         "1.290,28",
                                         "Expedição",
                                         "Liberação",
                                         "Vornel Dizezura"})
                QVERIFY2(text.contains(QString::fromUtf8(expected)), qPrintable(model + ": " + expected + "\n" + text));
            for (const QString &column : m.columns)
                QVERIFY2(text.contains(column), qPrintable(model + ": " + column));
            // Cuts the text down to what follows CAFE 500G on its own line, so that equal figures
            // in other lines or in the totals cannot match.
            const QString cafe = text.section(QStringLiteral("CAFE 500G"), 1).section(u'\n', 0, 0);
            qsizetype at = 0;
            for (const QString &figure : m.figures) {
                at = cafe.indexOf(figure, at);
                QVERIFY2(at >= 0, qPrintable(model + ": " + figure + " in " + cafe));
                // Steps past the start of the match, so that a repeated figure has to be found
                // twice: Modelo 08 shows 12,000 for the pieces and again for the quantity.
                ++at;
            }
            QVERIFY(!text.contains("CANCELADO"));
        }
    }

    void theGlobalDiscountCountsLineDiscountsOnlyWhereTheGrossSubtotalIsKnown()
    {
        Fixture f;
        // 1300.00 gross less 1234.56 net is 65.44 in line discounts, and with the order's own
        // 10.00 that makes 75.44. With a gross subtotal of 0 there is nothing to subtract from,
        // and the order's 10.00 stands alone.
        QVERIFY(f.exported(PrintModel::Modelo07).contains(QRegularExpression("Descto\\. Global:\\s+75,44")));
        f.db->execute(u"UPDATE movim SET SubTotalBruto = 0");
        QVERIFY(f.exported(PrintModel::Modelo07).contains(QRegularExpression("Descto\\. Global:\\s+10,00")));
    }

    void aCancelledOrderCarriesTheOverlayOnEveryPage()
    {
        Fixture f;
        // Enough lines for three pages.
        for (int item = 4; item <= 150; ++item)
            f.db->execute(u"INSERT INTO movimmater (xref, item, codigo, data, qtde, unitario, UnitarioLiquido, total, "
                          u"itemsaida) VALUES ('00000077', ?, '10001', '2026-12-10', 1, 20, 18, 18, 'M')",
                          {item});
        const QString open = f.exportedFile(PrintModel::Modelo07);
        // Both exports get the same file name, so the first is moved aside before the second would
        // replace it. It is the baseline for the grey count below.
        QVERIFY(QFile::rename(open, open + QStringLiteral(".aberto")));
        f.db->execute(u"UPDATE movim SET ID_Situacao = 7 WHERE xref = '00000077'");
        const QString cancelled = f.exportedFile(PrintModel::Modelo07);
        // pdftotext ends a page with a form feed, the last page too; without SkipEmptyParts that
        // would count as one more, empty page.
        const QStringList pages = f.pdfText(cancelled).split(u'\f', Qt::SkipEmptyParts);
        QVERIFY2(pages.size() >= 3, qPrintable(QString::number(pages.size())));
        for (int page = 0; page < pages.size(); ++page) {
            QVERIFY(pages[page].contains(QStringLiteral("PÁGINA: %1/%2").arg(page + 1).arg(pages.size())));
            QVERIFY(pages[page].contains("Pedido: 000123"));
            QVERIFY(pages[page].contains("Situação: Cancelado"));
            // The same page of the order before it was cancelled has no grey diagonal.
            const int overlaid = Fixture::greyDots(cancelled, page + 1);
            const int plain = Fixture::greyDots(open + QStringLiteral(".aberto"), page + 1);
            // A page may have grey of its own, for instance from smoothed letter edges at this low
            // resolution, so the cancelled page has to exceed the plain one by more than 1500
            // dots. A failed rendering of the cancelled page, -1, does not pass either.
            QVERIFY2(plain >= 0 && overlaid > plain + 1500,
                     qPrintable(QStringLiteral("page %1: %2 against %3").arg(page + 1).arg(overlaid).arg(plain)));
        }
        // The totals belong after the last line of the order: they are on the last page and not
        // yet on the first.
        QVERIFY(pages.last().contains("( = ) Total do Pedido:"));
        QVERIFY(!pages.first().contains("( = ) Total do Pedido:"));
    }

    void theOrderingListsTheLinesAsChosen()
    {
        const struct {
            printing::MaterialOrdering ordering;
            QStringList codes;
        } cases[] = {
            {printing::MaterialOrdering::Lancamento, {"10001", "10002", "10003"}},
            {printing::MaterialOrdering::Codigo, {"10001", "10002", "10003"}},
            {printing::MaterialOrdering::Descricao, {"10002", "10001", "10003"}},
        };
        Fixture f;
        // Without this, entry order and code order would be the same and could not be told apart.
        // The item of CAFE becomes 11, after 2 and 3, so entry order is 10002, 10003, 10001, while
        // code order still starts with 10001 and description order with ACUCAR, 10002.
        f.db->execute(u"UPDATE movimmater SET item = item + 10 WHERE codigo = '10001'"); // entered last
        for (const auto &c : cases) {
            printing::PrintPresenter print = f.presenter();
            printing::PrintChoices choices;
            choices.ordering = c.ordering;
            print.setChoices(choices);
            // The report's lines already stand in the chosen order, so no PDF has to be written
            // and read back.
            const printing::OrderReport report = print.report(QStringLiteral("00000077"));
            QStringList codes;
            for (int i = 0; i < report.lines.size(); ++i)
                codes << report.lines.value(i, u"codigo").toString();
            QCOMPARE(codes, c.ordering == printing::MaterialOrdering::Lancamento
                                ? QStringList({"10002", "10003", "10001"})
                                : c.codes);
        }
    }

    // The name is put together from kind, series and number, here PED, 1 and 000123. Characters
    // that could form a path turn into underscores one for one: the series ../.. gives five of
    // them, and the number 12/3 becomes 12_3.
    void thePdfGoesToTheConfiguredFolderUnderASafeName()
    {
        Fixture f;
        // Nothing has created this folder yet; the export is expected to make it.
        const QString configured = f.home.path(QStringLiteral("NFe"));
        f.db->execute(u"UPDATE parametros SET PathNFeProcNFe = ?", {configured});
        printing::PrintPresenter print = f.presenter();
        QCOMPARE(print.exportaPdf(QStringLiteral("00000077")), configured + QStringLiteral("/PED_1_000123.PDF"));
        QVERIFY(QFile::exists(configured + QStringLiteral("/PED_1_000123.PDF")));

        // Series and number never lead out of the folder.
        QCOMPARE(printing::orderPdfFileName(configured, "../..", "12/3"), configured + "/PED_______12_3.PDF");
        // No folder configured: the program's own.
        f.db->execute(u"UPDATE parametros SET PathNFeProcNFe = NULL");
        QCOMPARE(f.presenter().exportaPdf(QStringLiteral("00000077")), f.folder + QStringLiteral("/PED_1_000123.PDF"));

        // An order that is not there: the message, no file.
        f.messages.clear();
        QCOMPARE(f.presenter().exportaPdf(QStringLiteral("99999999")), QString());
        QCOMPARE(f.messages.texts(), QStringList{"Não foi possível gerar o PDF."});
    }

    // The branch's folder is written for the Windows notebooks; here it is
    // read below the program folder, and a relative name may not leave it.
    void theBranchFolderStaysInTheProgramFolderUnlessAbsolute()
    {
#ifdef Q_OS_WIN
        QSKIP("the Windows form is this platform's own there");
#endif
        Fixture f;
        // Lies beside the program folder and not in it: an absolute path in this platform's own
        // form is taken as it stands.
        const QString elsewhere = f.home.path(QStringLiteral("outra"));
        // Surrounding blanks are dropped. A Windows path through the program's own folder keeps
        // what follows that folder, whatever the case of its letters. On another drive just the
        // drive goes, so D:\Notas\NFe ends in Notas/NFe, and a network path loses server and
        // share. A path whose .. steps climb above the program folder is refused with either kind
        // of slash: NFe/../../fora goes down one level and up two.
        const struct {
            QString configured;
            QString folder; // empty: refused
        } cases[] = {
            {"NFe", f.folder + "/NFe"},
            {" NFe/2026 ", f.folder + "/NFe/2026"},
            {"../../..", {}},
            {"NFe/../../fora", {}},
            {"..\\..\\..", {}},
            {"C:\\Vornel Dizezura\\KTR\\NFe", f.folder + "/NFe"},
            {"c:\\vornel dizezura\\ktr", f.folder},
            {"D:\\Notas\\NFe", f.folder + "/Notas/NFe"},
            {"C:\\..\\..\\etc", {}},
            {"\\\\servidor\\notas\\NFe", f.folder + "/NFe"},
            {elsewhere, elsewhere},
        };
        for (const auto &c : cases) {
            // texts() collects over the cases; without this a second refusal would be compared
            // with two messages.
            f.messages.clear();
            f.db->execute(u"UPDATE parametros SET PathNFeProcNFe = ?", {c.configured});
            const QString written = f.presenter().exportaPdf(QStringLiteral("00000077"));
            if (c.folder.isEmpty()) {
                QVERIFY2(written.isEmpty(), qPrintable(c.configured + " -> " + written));
                QCOMPARE(f.messages.texts(), QStringList{"Não foi possível gerar o PDF."});
            } else {
                QCOMPARE(written, c.folder + QStringLiteral("/PED_1_000123.PDF"));
                QVERIFY2(QFileInfo(written).isFile(), qPrintable(c.configured));
            }
        }
    }

    // The PDF is a new file of the user's alone: a link standing in its place is
    // replaced, never written through.
    void thePdfIsANewPrivateFile()
    {
        Fixture f;
        QVERIFY(QDir().mkpath(f.folder));
        const QString victim = f.home.path(QStringLiteral("alheio.txt"));
        {
            // The inner block closes the file, and so flushes it, before the link is made and the
            // export runs.
            QFile file(victim);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("intacto");
        }
        const QString pdf = f.folder + QStringLiteral("/PED_1_000123.PDF");
        // The link bears the very name the export will use, so writing through it would change
        // alheio.txt.
        QVERIFY(QFile::link(victim, pdf));

        QCOMPARE(f.presenter().exportaPdf(QStringLiteral("00000077")), pdf);
        QFile kept(victim);
        QVERIFY(kept.open(QIODevice::ReadOnly));
        QCOMPARE(kept.readAll(), QByteArray("intacto"));
        QVERIFY(!QFileInfo(pdf).isSymLink());
        QVERIFY(f.pdfText(pdf).contains(QStringLiteral("000123")));
#ifdef Q_OS_UNIX
        // The owner's bits are not in the mask: mode 0600 leaves nothing of it, while 0640 would
        // leave ReadGroup.
        const QFileDevice::Permissions others = QFileDevice::ReadGroup | QFileDevice::WriteGroup |
                                                QFileDevice::ExeGroup | QFileDevice::ReadOther |
                                                QFileDevice::WriteOther | QFileDevice::ExeOther;
        QCOMPARE(QFile::permissions(pdf) & others, QFileDevice::Permissions());
#endif
        // Hidden files are listed too, so that a temporary file left behind by the export would
        // show up.
        QCOMPARE(QDir(f.folder).entryList(QDir::Files | QDir::Hidden), QStringList{"PED_1_000123.PDF"});
    }

    // Windows has no modes: the folder the PDF is made in gets the access list
    // of the user's alone, as the database's folder does.
    void thePdfFolderIsTheUsersAlone()
    {
#ifndef Q_OS_WIN
        QSKIP("the file's own mode keeps it private here (thePdfIsANewPrivateFile)");
#else
        Fixture f;
        const QString configured = f.home.path(QStringLiteral("NFe"));
        f.db->execute(u"UPDATE parametros SET PathNFeProcNFe = ?", {configured});
        QCOMPARE(f.presenter().exportaPdf(QStringLiteral("00000077")),
                 configured + QStringLiteral("/PED_1_000123.PDF"));
        const QString list = accessListOf(configured);
        // An empty list would pass the loop below without proving anything.
        QVERIFY2(!list.isEmpty(), "no access list read");
        // In Windows security descriptor strings an entry ends with its trustee: WD is Everyone,
        // BU the built-in Users group and AU authenticated users. None of the three may appear.
        for (const char *others : {";WD)", ";BU)", ";AU)"})
            QVERIFY2(!list.contains(QLatin1String(others)), qPrintable(list));
#endif
    }

    // The e-mail's PDF is in the model the composer chose, whatever the print dialog remembers.
    void thePdfForTheMailIsInTheModelAsked()
    {
        Fixture f;
        printing::PrintPresenter print = f.presenter();
        print.setChoices({PrintModel::Modelo07});
        // The model given here holds for this call alone: the choices set above still say Modelo
        // 07 at the end.
        const QString file = print.exportaPdf(QStringLiteral("00000077"), PrintModel::Modelo10);
        QCOMPARE(file, f.folder + QStringLiteral("/PED_1_000123.PDF"));
        const QString text = f.pdfText(file);
        QVERIFY2(text.contains(QStringLiteral("Solicitado")) && text.contains(QStringLiteral("Atendido")),
                 qPrintable(text));
        QCOMPARE(print.choices().model, PrintModel::Modelo07);
    }

    // What the preview offers to save: Especie-NFiscal.pdf in the program
    // folder, never a name that leads elsewhere; the file written is the
    // previewed printout (its ordering, the chosen model) and the user's alone.
    void thePreviewsPdfIsOfferedUnderItsOrdersNameAndWrittenPrivate()
    {
        Fixture f;
        printing::PrintPresenter print = f.presenter();
        print.setChoices(
            {PrintModel::Modelo08, printing::PrintOutput::Video, {}, printing::MaterialOrdering::Descricao});
        // Loaded before the row is altered below, so it keeps PED and 000123. This is the report
        // that gets saved, while the one loaded after the change is used for its file name alone.
        const printing::OrderReport report = print.report(QStringLiteral("00000077"));
        QCOMPARE(print.previewPdfFileName(report), f.folder + QStringLiteral("/PED-000123.pdf"));
        f.db->execute(u"UPDATE movim SET Especie = '../x', NFiscal = '1/2'");
        QCOMPARE(print.previewPdfFileName(print.report(QStringLiteral("00000077"))), f.folder + "/___x-1_2.pdf");

        // Unlike exportaPdf(), savePreviewPdf() is not expected to make the folder: the last check
        // gives it a missing one and wants false and the message.
        QVERIFY(QDir().mkpath(f.folder));
        const QString file = f.folder + QStringLiteral("/PED-000123.pdf");
        QVERIFY(print.savePreviewPdf(report, file));
        const QString text = f.pdfText(file);
        QVERIFY2(text.contains(QStringLiteral("Peças")), qPrintable(text));
        // Entry order would put CAFE first, so this shows that the saved file follows the report's
        // ordering.
        QVERIFY2(text.indexOf(QStringLiteral("ACUCAR 1KG")) < text.indexOf(QStringLiteral("CAFE 500G")),
                 qPrintable(text));
#ifdef Q_OS_UNIX
        const QFileDevice::Permissions others = QFileDevice::ReadGroup | QFileDevice::WriteGroup |
                                                QFileDevice::ExeGroup | QFileDevice::ReadOther |
                                                QFileDevice::WriteOther | QFileDevice::ExeOther;
        QCOMPARE(QFile::permissions(file) & others, QFileDevice::Permissions());
#endif
        f.messages.clear();
        QVERIFY(!print.savePreviewPdf(report, f.home.path(QStringLiteral("nao/existe/PED-000123.pdf"))));
        QCOMPARE(f.messages.texts(), QStringList{"Não foi possível gerar o PDF."});
    }

    // Only the program's own folders are closed when the preview's PDF goes
    // there: a neighbour sharing the name's start, or a way out, is not one of them.
    void aFolderIsTheProgramsOnlyWhenWithinIt()
    {
        // /fv/KTR2 begins with the same letters, so a plain prefix comparison would accept it, and
        // /fv/KTR/../outra comes to /fv/outra once resolved. The folder itself counts as within,
        // with or without a trailing slash; its parent does not.
        const struct {
            const char *path;
            bool within;
        } cases[] = {{"/fv/KTR", true},   {"/fv/KTR/", true},          {"/fv/KTR/NFe/2026", true},
                     {"/fv/KTR2", false}, {"/fv/KTR/../outra", false}, {"/fv", false}};
        for (const auto &c : cases)
            QVERIFY2(printing::isWithinFolder(QString::fromLatin1(c.path), QStringLiteral("/fv/KTR")) == c.within,
                     c.path);
    }

    // "Exportar PDF" on the preview's toolbar asks where, offering the order's
    // name in the program folder, and writes the previewed printout there.
    void thePreviewExportsThePdfUnderThePresetName()
    {
        Fixture f;
        QVERIFY(QDir().mkpath(f.folder));
        printing::PrintPresenter print = f.presenter();
        printing::ui::PrintDialog dialog(print, QStringLiteral("00000077"), f.home.settings());
        dialog.show();
        QString offered, caption;
        // The Return key sent below does not come back until the preview closes, because a modal
        // dialog runs its own event loop. The timer is therefore set first and fires inside that
        // loop, where the preview is the active modal widget. If it is not, caption and offered
        // stay empty and the checks fail.
        QTimer::singleShot(0, &dialog, [&] {
            auto *preview = qobject_cast<QPrintPreviewDialog *>(QApplication::activeModalWidget());
            if (!preview)
                return;
            QAction *action = preview->findChild<QAction *>(QStringLiteral("ExportarPDF"));
            if (action) {
                // The same pattern one level down: trigger() blocks while the file chooser is
                // open, so the timer that accepts it has to be queued before.
                QTimer::singleShot(0, preview, [&] {
                    auto *chooser = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
                    if (!chooser)
                        return;
                    offered = chooser->selectedFiles().value(0);
                    // accept() is protected in QFileDialog but public in QDialog. It is virtual,
                    // so the call through the base class still runs the chooser's own version.
                    static_cast<QDialog *>(chooser)->accept(); // "Salvar" with the offered name
                });
                caption = action->text();
                action->trigger();
            }
            preview->reject();
        });
        QTest::keyClick(&dialog, Qt::Key_Return);
        QCOMPARE(caption, QStringLiteral("Exportar PDF"));
        QCOMPARE(offered, f.folder + QStringLiteral("/PED-000123.pdf"));
        QVERIFY2(f.pdfText(offered).contains(QStringLiteral("Pedido: 000123")), qPrintable(f.pdfText(offered)));
    }

    void printingMarksTheOrderPrintedOrSaysWhyNot()
    {
        Fixture f;
        printing::PrintPresenter print = f.presenter();
        QVERIFY(print.markPrinted(QStringLiteral("00000077")));
        QCOMPARE(f.db->scalar(u"SELECT printed FROM movim WHERE xref = '00000077'").toString(), QStringLiteral("True"));

        // From here on the database refuses updates of the order's table, so markPrinted() has to
        // return false and give its message.
        f.db->execute(u"CREATE TRIGGER nao_imprime BEFORE UPDATE ON movim BEGIN SELECT RAISE(ABORT, 'bloqueado'); END");
        QVERIFY(!print.markPrinted(QStringLiteral("00000077")));
        QCOMPARE(f.messages.texts(), QStringList{"Não foi possível atualizar a tabela de lançamentos - Printed"});
    }

    void theChoicesAreRemembered()
    {
        Fixture f;
        printing::PrintPresenter print = f.presenter();
        // Model, output and ordering differ from the defaults, so the comparison after restore()
        // cannot hold by accident.
        const printing::PrintChoices chosen{PrintModel::Modelo09, printing::PrintOutput::Impressora, "Laser do balcão",
                                            printing::MaterialOrdering::Descricao};
        print.setChoices(chosen);
        store::FormSettings form(f.home.settings(), printing::PrintPresenter::kFormKey);
        print.save(form);
        printing::PrintPresenter again = f.presenter();
        again.restore(form);
        QCOMPARE(again.choices(), chosen);
        printing::PrintPresenter fresh = f.presenter();
        // Nothing was saved under this key, so restore() has to leave the defaults in place.
        fresh.restore(store::FormSettings(f.home.settings(), QStringLiteral("Parametros/Form/Outro")));
        QCOMPARE(fresh.choices(), printing::PrintChoices{}); // Modelo 07, preview, entry order
    }

    void theDialogPreviewsMarksPrintedAndRemembersTheChoices()
    {
        Fixture f;
        printing::PrintPresenter print = f.presenter();
        {
            printing::ui::PrintDialog dialog(print, QStringLiteral("00000077"), f.home.settings());
            dialog.show();
            QCOMPARE(dialog.modelCombo()->currentText(), QStringLiteral("Modelo 07 - Modelo Novo"));
            QVERIFY(dialog.previewButton()->isChecked());
            QVERIFY(dialog.orderingButton(int(printing::MaterialOrdering::Lancamento))->isChecked());
            dialog.modelCombo()->setCurrentIndex(2);
            dialog.orderingButton(int(printing::MaterialOrdering::Descricao))->click();
            // The preview opens over the dialog; the user closes it.
            bool previewed = false;
            // Queued before the key click, which blocks until the preview is rejected. previewed
            // stays false if some other window, or none, is open by then.
            QTimer::singleShot(0, &dialog, [&previewed] {
                auto *preview = qobject_cast<QPrintPreviewDialog *>(QApplication::activeModalWidget());
                previewed = preview != nullptr;
                if (preview)
                    preview->reject();
            });
            QTest::keyClick(&dialog, Qt::Key_Return); // "&OK" is the default
            QVERIFY(previewed);
            QVERIFY(!dialog.isVisible());
        }
        // Confirming with the preview chosen marks the order as well, although nothing went to a
        // printer.
        QCOMPARE(f.db->scalar(u"SELECT printed FROM movim WHERE xref = '00000077'").toString(), QStringLiteral("True"));

        // A new presenter knows nothing of the choices made above, so what the second dialog shows
        // has come through the stored settings.
        printing::PrintPresenter again = f.presenter();
        printing::ui::PrintDialog next(again, QStringLiteral("00000077"), f.home.settings());
        QCOMPARE(next.modelCombo()->currentText(), QStringLiteral("Modelo 09 - Modelo Novo - Totais com Impostos"));
        QVERIFY(next.orderingButton(int(printing::MaterialOrdering::Descricao))->isChecked());
    }
};

// The test class has Q_OBJECT and is defined in a .cpp, so its moc output is included below, after
// the class definition it refers to.
FV_QTEST_MAIN(OrderPrintTest)
#include "orderprint_test.moc"
