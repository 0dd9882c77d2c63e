/*
 * Checks the printed customer sheet at its three stages: the data loadCustomerSheet() gathers for
 * a code, the PDF writeCustomerSheetPdf() makes of it, and the preview on screen. The fixture
 * fills one customer with distinct values, so that a missing one can be named, and gives another
 * codes that have no description. PDFs are read back through the external programs pdftotext and
 * pdfinfo, which must be installed for the tests that use them. Company, user and print time are
 * passed in as fixed values, so the expected text does not change from run to run.
 */
#include "printing/customersheet.h"
#include "printing/ui/customersheetpreview.h"
#include "store/database.h"
#include "support/customerfixture.h"
#include "support/qtestmain.h"
#include "support/testhome.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QPageLayout>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QProcess>
#include <QRegularExpression>
#include <QTest>
#include <QTimer>

using namespace fv;

namespace {

// Expected on paper as 10/12/2026 and 14:05:09. Day and month differ, so swapping them would show,
// and the 5 and the 9 prove that minutes and seconds are padded with a zero.
const QDateTime kPrintedAt(QDate(2026, 12, 10), QTime(14, 5, 9));

// The fixture customers, with Padaria D'Ouro (00002) filled in everywhere the
// sheet looks and its bearer, history and CFOPs described; Mercearia Ana
// Maria (00001) has codes that describe nothing.
struct Fixture {
    test::TestHome home;
    std::unique_ptr<store::Database> db =
        home.createDatabaseWithTables(test::customerFixtureTables() + QStringList{"historico", "cfop"});

    Fixture()
    {
        // The customers come first, because the script below updates rows that this call inserts.
        test::seedCustomers(*db);
        // Each address has a city of its own, Caucaia for deliveries and Teresina for billing, so
        // both must be printed to be found. The amounts cover thousands, a negative and a whole
        // number: 1234.56 is expected as 1.234,56 and -300 as -300,00.
        db->executeScript(uR"(
INSERT INTO portador (Codigo, Descricao) VALUES ('001', 'Banco do Nordeste');
INSERT INTO historico (codigo, descricao) VALUES ('07', 'Paga em dia');
INSERT INTO cfop (Codigo, Descricao) VALUES ('5102', 'Venda de mercadoria'), ('1202', 'Devolução de venda');
UPDATE cp SET tipologr = 'Rua', logradouro = 'das Flores', logrnumero = '120', logrcomplemento = 'Loja 2',
  endereco = 'Rua das Flores, 120', bairro = 'Aldeota', cep = '60150-000', fone1 = '85 3222-1000',
  fone2 = '85 3222-1001', cel = '85 99999-0000', fax = '85 3222-1002', im = 'IM-7788',
  Enttipologr = 'Av.', EntLogradouro = 'Santos Dumont', entlogrnumero = '900', entbairro = 'Papicu',
  entcidade = 'Caucaia', entuf = 'CE', entcep = '61600-000',
  cobnome = 'Ouro Cobranças Ltda', cobcgc = '55.666.777/0001-88', coblogradouro = 'Barão de Studart',
  cobcidade = 'Teresina', cobuf = 'PI', contato = 'Rita', email = 'compras@ouro.com.br', www = 'www.ouro.com.br',
  limitecredito = 1234.56, debitopendente = 98765.4, saldoatual = -300, desconto = 5, nascimento = '1980-07-15',
  nomemae = 'Maria das Dores', portador = '001', historico = '07', cfop_s = '5102', cfop_e = '1202'
WHERE codigo = '00002';
UPDATE cp SET portador = '999', historico = '99', cfop_s = '9999' WHERE codigo = '00001';
)");
    }

    printing::CustomerSheet sheet(const QString &codigo)
    {
        return printing::loadCustomerSheet(*db, codigo, QStringLiteral("Vesmarino Distribuidora"),
                                           QStringLiteral("ANA"), kPrintedAt);
    }

    // Gives the program's output, or a text with the reason if it did not start, ran over 30
    // seconds or ended with an error. That text does not match what the tests look for, so they
    // fail and those that print the text show the cause.
    static QString run(const QString &program, const QStringList &arguments)
    {
        QProcess process;
        process.start(program, arguments);
        if (!process.waitForFinished(30000) || process.exitCode() != 0)
            return program + QStringLiteral(" failed: ") + QString::fromUtf8(process.readAllStandardError());
        return QString::fromUtf8(process.readAllStandardOutput());
    }

    // The sheet of `codigo` as a PDF, read back as text by a PDF reader.
    QString pdfText(const QString &codigo)
    {
        const QString file = home.path(QStringLiteral("ficha.pdf"));
        // A failed write also comes back as text, so it appears in the output of the comparison
        // that fails.
        if (!printing::writeCustomerSheetPdf(file, sheet(codigo)))
            return QStringLiteral("not written");
        // The last argument sends the text to standard output. With -layout, things printed side
        // by side stay on one line, which the check of the name's row relies on.
        return run(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), file, QStringLiteral("-")});
    }
};

} // namespace

class CustomerSheetTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void theSheetCarriesTheDescriptionsOfTheCustomersCodes()
    {
        // The descriptions stand in the order in which the loop below reads the columns, so the
        // two lists have to change together.
        const struct {
            const char *codigo;
            QString nome;
            QVariantList descriptions; // group, route, seller, bearer, history, outgoing and incoming CFOP
        } cases[] = {
            {"00002",
             "Padaria D'Ouro",
             {"Atacado", "Norte", "Beatriz", "Banco do Nordeste", "Paga em dia", "Venda de mercadoria",
              "Devolução de venda"}},
            // Codes that describe nothing leave the customer on the sheet.
            {"00001", "Mercearia Ana Maria", {"Varejo", "Centro", "Carlos", {}, {}, {}, {}}},
        };
        // One fixture serves both customers, since loading a sheet changes nothing in the
        // database.
        Fixture f;
        for (const auto &c : cases) {
            const printing::CustomerSheet sheet = f.sheet(QString::fromLatin1(c.codigo));
            // Checked first, with the code as the message, so an unknown customer is not mistaken
            // for one without descriptions.
            QVERIFY2(!sheet.isEmpty(), c.codigo);
            QCOMPARE(sheet.customer.text(u"nome"), c.nome);
            QVariantList descriptions;
            for (const char16_t *column :
                 {u"agrupamento1", u"rota1", u"vendedor1", u"portador1", u"historico1", u"cfos1", u"cfoe1"})
                descriptions << sheet.customer.value(QStringView(column));
            QCOMPARE(descriptions, c.descriptions);
            QCOMPARE(sheet.empresa, QStringLiteral("Vesmarino Distribuidora"));
            QCOMPARE(sheet.usuario, QStringLiteral("ANA"));
            QCOMPARE(sheet.printedAt, kPrintedAt);
        }
    }

    void theCodeIsBoundNeverPartOfTheStatement()
    {
        Fixture f;
        // The doubled quote is SQL's way to write one, so the stored code is 77'7. Finding it
        // shows that a quote inside a code is taken as data.
        f.db->execute(u"INSERT INTO cp (codigo, nome) VALUES ('77''7', 'Bar do Zé')");
        QCOMPARE(f.sheet(QStringLiteral("77'7")).customer.text(u"nome"), QStringLiteral("Bar do Zé"));
        // Pasted into the statement, the third code would match every row and the fourth would end
        // it and start a delete. As bound values they are just codes that no customer has, like
        // the unknown and the empty one.
        for (const char *codigo : {"99999", "", "00002' OR '1'='1", "x'; DELETE FROM cp; --"})
            QVERIFY2(f.sheet(QString::fromLatin1(codigo)).isEmpty(), codigo);
        // The six rows include the one inserted above, so nothing was deleted.
        QCOMPARE(f.db->scalar(u"SELECT count(*) FROM cp").toInt(), 6);
    }

    void thePdfShowsTheWholeSheetOnOnePage()
    {
        Fixture f;
        const QString file = f.home.path(QStringLiteral("ficha.pdf"));
        QVERIFY(printing::writeCustomerSheetPdf(file, f.sheet(QStringLiteral("00002"))));
        // The line break in the pattern ends the number, so 10 or 12 pages would not pass as 1.
        QVERIFY(Fixture::run(QStringLiteral("pdfinfo"), {file}).contains(QRegularExpression("Pages:\\s+1\\n")));
        const QString text = Fixture::run(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), file, "-"});
        // Every text is looked for by itself, and a failure prints the missing one with the whole
        // page. The accented ones are read as UTF-8.
        for (const char *expected :
             {// The heading and the sections.
              "Ficha Cadastral", "Vesmarino Distribuidora", "10/12/2026", "14:05:09", "Dados Cadastrais",
              "Endereços para Entregas", "Endereço para Cobrança", "Outros", "Fichário", "Limite de Crédito",
              "Vornel Dizezura",
              // The customer, its addresses and contacts.
              "00002", "Padaria D'Ouro", "Nome / Razão Social", "22.333.444/0001-90", "0034", "IM-7788", "das Flores",
              "Loja 2", "Rua das Flores, 120", "Aldeota", "Fortaleza", "60150-000", "85 3222-1001", "85 99999-0000",
              "Santos Dumont", "Papicu", "Caucaia", "61600-000", "Ouro Cobranças Ltda", "55.666.777/0001-88",
              "Barão de Studart", "Teresina", "Rita", "compras@ouro.com.br", "www.ouro.com.br", "Maria das Dores",
              // Descriptions, dates and money as the program shows them.
              "Atacado", "Norte", "Beatriz", "Banco do Nordeste", "Paga em dia", "Venda de mercadoria",
              "Devolução de venda", "15/07/1980", "05/03/2026", "1.234,56", "98.765,40", "-300,00", "5,00"})
            QVERIFY2(text.contains(QString::fromUtf8(expected)), qPrintable(QString::fromUtf8(expected) + "\n" + text));
        // The layout may put any number of spaces between the caption and the name.
        QVERIFY2(text.contains(QRegularExpression(QStringLiteral("Usuário:\\s*ANA"))), qPrintable(text));
        // The same day is expected above as 05/03/2026, so the year-first form must not reach the
        // paper.
        QVERIFY(!text.contains(QStringLiteral("2026-03-05")));
    }

    void longAndMultiLineTextsStayInTheirBoxes()
    {
        Fixture f;
        // Sixty capital Ws are far wider than the name's box; the nickname
        // follows it on the same row.
        const QString wide(60, u'W');
        // The name is passed as a bound value, and the sheet is loaded afterwards, inside
        // pdfText().
        f.db->execute(u"UPDATE cp SET nome = ? WHERE codigo = '00002'", {wide});
        f.db->execute(u"UPDATE historico SET descricao = ?", {QStringLiteral("Paga\r\nem dia")});
        const QString text = f.pdfText(QStringLiteral("00002"));
        // Rebuilds the one line that holds the name: the end of what comes before the first "WWW",
        // the letters themselves, and the rest up to the next line break. From "a\nNome WWWW…
        // Ouro\nb" it would give "Nome WWWW… Ouro".
        const QString row = text.section(QStringLiteral("WWW"), 0, 0).section(u'\n', -1) + QStringLiteral("WWW") +
                            text.section(QStringLiteral("WWW"), 1).section(u'\n', 0, 0);
        // The name has to end in an ellipsis, with the nickname still readable after it.
        QVERIFY2(row.contains(QRegularExpression(QStringLiteral("W+…\\s+Ouro"))), qPrintable(row));
        // The full sixty letters must not be found anywhere, which proves the text was cut and not
        // merely drawn over its neighbour.
        QVERIFY2(!text.contains(wide), qPrintable(row));
        // The line break inside the description has become a space, so it stays on one line.
        QVERIFY2(text.contains(QStringLiteral("Paga em dia")), qPrintable(text));
    }

    void aFileThatCannotBeWrittenIsNotLeftBehind()
    {
        Fixture f;
        // This folder is not created, so the file cannot be opened. The writer has to report that
        // and must not make the folder to get around it.
        const QString folder = f.home.path(QStringLiteral("ausente"));
        QVERIFY(!printing::writeCustomerSheetPdf(folder + QStringLiteral("/ficha.pdf"), f.sheet("00002")));
        QVERIFY(!QDir(folder).exists());
    }

    void thePreviewShowsTheSheetOnAnA4PageOfItsOwn()
    {
        Fixture f;
        const printing::CustomerSheet sheet = f.sheet(QStringLiteral("00002"));
        bool seen = false;
        // Scheduled before the call below, which does not return while the preview is open. If
        // some other window were active, "seen" would stay false and the test would fail.
        QTimer::singleShot(0, [&seen] {
            auto *preview = qobject_cast<QPrintPreviewDialog *>(QApplication::activeModalWidget());
            if (!preview)
                return;
            const auto *pages = preview->findChild<QPrintPreviewWidget *>();
            const QPageLayout layout = preview->printer()->pageLayout();
            // No margins and a full page mean the sheet is placed on the whole paper and not
            // inside a printer's border. All of it is read now, while the dialog exists.
            seen = preview->windowTitle() == u"Ficha Cadastral" && pages && pages->pageCount() == 1 &&
                   layout.pageSize().id() == QPageSize::A4 && layout.margins().isNull() &&
                   preview->printer()->fullPage();
            // Closes the preview, which lets showCustomerSheetPreview() return.
            preview->reject();
        });
        printing::ui::showCustomerSheetPreview(sheet, nullptr);
        QVERIFY(seen);
    }
};

FV_QTEST_MAIN(CustomerSheetTest)
#include "customersheet_test.moc"
