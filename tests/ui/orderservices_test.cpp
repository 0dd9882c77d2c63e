/*
 * Drives the services tab of an order entry window with simulated keys and checks the outcome in
 * the presenters, the order header and the messages shown. A fixture puts a new order with one
 * material line in place, and its typing helper sends text to whatever editor has the focus, so
 * the tests rely on the grid opening the next editor by itself. One test follows two services from
 * typing to removal beside the materials; the other closes and reopens the window to see that the
 * column layout survives. Answers to questions are queued before the key that raises them.
 */
#include "common/scriptedmessageservice.h"
#include "common/sessionsettings.h"
#include "lookups/lookupmodule.h"
#include "orders/orderentrypresenter.h"
#include "orders/orderheaderrules.h"
#include "orders/orderinstallmentspresenter.h"
#include "orders/orderitemspresenter.h"
#include "orders/orderservicesmodel.h"
#include "orders/orderservicespresenter.h"
#include "orders/stockmovement.h"
#include "orders/ui/orderentrywindow.h"
#include "orders/ui/orderitemspage.h"
#include "store/audit.h"
#include "store/formsettings.h"
#include "support/orderfixture.h"
#include "support/productfixture.h"
#include "support/orderentryrig.h"
#include "support/qtestmain.h"
#include "support/testhome.h"

#include <QApplication>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QTabWidget>
#include <QTableView>
#include <QTest>

using namespace fv;
using Column = orders::OrderServicesModel::Column;

namespace {

// A new order for a customer in MG with one material line, and two services
// to choose from.
struct Fixture : test::OrderEntryRig {
    // S01 costs 100 with a discount of 10 and S02 costs 40 with none; the totals of 270 and 350
    // checked below rest on these figures.
    Fixture()
        : OrderEntryRig(u"INSERT INTO produto (codigo, descricao, unidade, precoVenda, desconto, iss, CodigoTributario, "
                        u"CCusto_S, TipoItem) VALUES ('S01', 'INSTALACAO', 'HR', 100, 10, 5, '01', 'CC01', 'S'), "
                        u"('S02', 'MANUTENCAO', 'HR', 40, 0, 0, '01', 'CC01', 'S');")
    {
        open();
    }

    // A true result of setCodigo counts here as a refusal, and a failure aborts the run, since the
    // tests need the material line.
    void newOrderWithAMaterial()
    {
        window->startNewOrder();
        entry.setHeaderValue(QStringLiteral("CP"), QStringLiteral("00002"));
        const int line = items.addLine();
        if (line < 0 || items.setCodigo(line, QStringLiteral("10001")))
            qFatal("material line refused");
        // Drops whatever the setup raised, so a test sees the messages of its own steps.
        messages.clear();
    }

    // The page is looked up through the window at each call, so after a second open() these give
    // the new window's grid.
    orders::ui::ItemsPage &page() const { return *window->itemsPage(); }
    QTableView *grid() const { return page().servicesGrid(); }
    QModelIndex current() const { return grid()->currentIndex(); }
    orders::OrderServicesPresenter &services() { return items.services(); }

    // Types into the cell being edited and presses Enter; the grid opens the next cell's editor.
    void typeInCell(const QString &typed)
    {
        // The editor is found by focus alone, so a cell must already be in edit mode when this is
        // called.
        QWidget *editor = QApplication::focusWidget();
        QVERIFY(editor);
        // Without the selection the text would be added to what the cell holds, such as "0,0000",
        // instead of replacing it.
        if (auto *line = qobject_cast<QLineEdit *>(editor))
            line->selectAll();
        QTest::keyClicks(editor, typed);
        // Enter may destroy the editor; the guarded pointer then turns null instead of dangling.
        QPointer<QWidget> typedIn = editor;
        QTest::keyClick(editor, Qt::Key_Return);
        // Waits until the focus sits in another widget inside the grid, because the next editor
        // may open a few events later.
        QTRY_VERIFY(QApplication::focusWidget() != typedIn &&
                    grid()->viewport()->isAncestorOf(QApplication::focusWidget()));
    }
};

} // namespace

class OrderServicesPageTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void servicesAreTypedInTheirOwnGrid()
    {
        Fixture f;
        f.newOrderWithAMaterial();
        orders::ui::OrderEntryWindow &window = *f.window;
        QTest::keyClick(&window, Qt::Key_F3);
        QTest::keyClick(&window, Qt::Key_F11);
        QCOMPARE(f.page().innerTabs()->currentIndex(), int(orders::ui::ItemsPage::ServicesTab));
        QVERIFY(f.page().innerTabs()->isTabEnabled(orders::ui::ItemsPage::ServicesTab));

        // F8 on the services tab: a service whose code is being typed; Enter walks
        // code, quantity, price, discount and the extra description.
        QTest::keyClick(&window, Qt::Key_F8);
        // The new line belongs to the services alone; the material count stays at one.
        QCOMPARE(f.services().lineCount(), 1);
        QCOMPARE(f.items.lineCount(), 1);
        QCOMPARE(f.current(), f.grid()->model()->index(0, Column::Codigo));
        f.typeInCell("S01");
        QVERIFY2(f.messages.texts().isEmpty(), qPrintable(f.messages.texts().join(" | ")));
        QCOMPARE(f.current().column(), int(Column::Qtde));
        auto *qtde = qobject_cast<QLineEdit *>(QApplication::focusWidget());
        QVERIFY(qtde);
        QCOMPARE(qtde->text(), QStringLiteral("0,0000"));
        f.typeInCell("3");
        QCOMPARE(f.current().column(), int(Column::Unitario));
        // This is the price S01 already has, so the total is the same whether it is typed or taken
        // from the product.
        f.typeInCell("100");
        QCOMPARE(f.current().column(), int(Column::Desconto));
        f.typeInCell("10");
        QCOMPARE(f.current().column(), int(Column::DescricaoComplementar));
        f.typeInCell("Sala 2");
        // From the last column: a new service at the end.
        QCOMPARE(f.services().lineCount(), 2);
        QCOMPARE(f.current(), f.grid()->model()->index(1, Column::Codigo));
        QCOMPARE(f.services().row(0).text(u"DescricaoComplementar"), QStringLiteral("Sala 2"));
        // 3 x 100 is 300, less 10 percent gives 270; the iss of 5 on the product does not change
        // this total.
        QCOMPARE(f.entry.document().header.value(u"TotalServico").toDouble(), 270.0);
        QCOMPARE(qobject_cast<QLabel *>(window.field("itens.TotalServico"))->text(), QStringLiteral("270,00"));

        // The same service again is refused, and Enter stays on the code.
        f.typeInCell("S01");
        QCOMPARE(f.messages.texts(), QStringList{QStringLiteral("Serviço já lançado, averigue!")});
        // The wait in typeInCell still passes after a refusal, as the code cell is given a fresh
        // editor.
        QCOMPARE(f.current(), f.grid()->model()->index(1, Column::Codigo));
        f.messages.clear();
        f.typeInCell("S02");
        QCOMPARE(f.current().column(), int(Column::Qtde));
        f.typeInCell("2");
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        // Enter has stored the quantity before Esc leaves the price cell, so S02 adds 2 x 40 = 80
        // to the 270.
        QCOMPARE(f.entry.document().header.value(u"TotalServico").toDouble(), 350.0);

        // F9 on the services tab removes the current service, after asking.
        f.grid()->setCurrentIndex(f.grid()->model()->index(1, Column::Codigo));
        // The answer has to be waiting before F9, because the question is asked while the key is
        // handled.
        f.messages.answer(true);
        QTest::keyClick(&window, Qt::Key_F9);
        QCOMPARE(f.messages.texts().last(), QStringLiteral("Remover serviço?\r\nS02-MANUTENCAO"));
        QCOMPARE(f.services().lineCount(), 1);
        QCOMPARE(f.items.lineCount(), 1);

        // A service left without a code goes when the materials are shown;
        // there F8 and F9 act on the materials.
        QTest::keyClick(&window, Qt::Key_F8);
        QCOMPARE(f.services().lineCount(), 2);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        QTest::keyClick(&window, Qt::Key_F10);
        QCOMPARE(f.services().lineCount(), 1);
        f.page().grid()->setCurrentIndex(f.page().grid()->model()->index(0, 1));
        f.messages.clear();
        // Answered with no, so the material stays and the F8 below takes the count from one to
        // two.
        f.messages.answer(false);
        QTest::keyClick(&window, Qt::Key_F9);
        QCOMPARE(f.messages.texts(), QStringList{QStringLiteral("Remover material?\r\n10001-CAFE 500G")});
        QTest::keyClick(&window, Qt::Key_F8);
        QCOMPARE(f.items.lineCount(), 2);
        QCOMPARE(f.services().lineCount(), 1);
        f.entry.naoGravar();
    }

    void theServicesGridKeepsItsColumnsBetweenRuns()
    {
        Fixture f;
        QHeaderView *header = f.grid()->horizontalHeader();
        QVERIFY(header->isSectionHidden(Column::DescCli)); // hidden until the user shows it
        QVERIFY(header->isSectionHidden(Column::DescVend));
        QVERIFY(!header->isSectionHidden(Column::Desconto));
        header->resizeSection(Column::Descricao, 313);
        // Moving changes the visual place only; the column keeps its logical index, so
        // Column::Total still addresses it.
        header->moveSection(header->visualIndex(Column::Total), 2);
        header->setSectionHidden(Column::DescCli, false);
        // The layout has to outlive this window, as the next open() builds another one over the
        // same fixture.
        QVERIFY(f.window->close());

        f.open();
        // Fetched again, since the earlier pointer belongs to the closed window's grid.
        header = f.grid()->horizontalHeader();
        QCOMPARE(header->sectionSize(Column::Descricao), 313);
        QCOMPARE(header->visualIndex(Column::Total), 2);
        QVERIFY(!header->isSectionHidden(Column::DescCli));
        // The materials grid keeps its own layout.
        QVERIFY(f.page().grid()->horizontalHeader()->sectionSize(1) != 313);
    }
};

// The moc include after this is needed because the Q_OBJECT class is declared in a source file,
// not in a header.
FV_QTEST_MAIN(OrderServicesPageTest)
#include "orderservices_test.moc"
