/*
 * Drives the price lookup window through simulated keys and menu actions, and checks what the user
 * would see. Keys and actions go into the window, results land in the model held by the presenter,
 * and the checks read the grid, the footer, the focus and the messages recorded by the scripted
 * service. Every test builds its own Fixture, so rows, options and settings changed by one test do
 * not reach the next. Totals in the footer arrive after the rows, which is why they are polled
 * while row counts are compared directly.
 */
#include "common/scriptedmessageservice.h"
#include "common/sessionsettings.h"
#include "lookups/lookupmodule.h"
#include "presentation/querymodel.h"
#include "products/pricelookuppresenter.h"
#include "products/ui/pricelookupwindow.h"
#include "products/ui/productgridpanel.h"
#include "products/ui/productoptionsmenu.h"
#include "support/materialfixture.h"
#include "support/qtestmain.h"
#include "support/testhome.h"
#include "support/toolbarkeys.h"
#include "widgets/groupingbar.h"

#include <QAction>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTableView>
#include <QToolButton>
#include <QTreeView>
#include <QtTest>

using namespace fv;
using products::PriceLookupPresenter;
using products::ui::PriceLookupWindow;

namespace {

// Member order matters: members are destroyed in reverse, so the window goes before the presenter
// it was given by reference, and the presenter before the lookups, messages and database it was
// given.
struct Fixture {
    test::TestHome home;
    std::unique_ptr<store::Database> db;
    SessionSettings session;
    ScriptedMessageService messages;
    std::unique_ptr<lookups::LookupModule> lookups;
    std::unique_ptr<PriceLookupPresenter> presenter;
    std::unique_ptr<PriceLookupWindow> window;

    Fixture()
    {
        // The tables must exist before the materials are seeded, and both come before the lookups
        // and the presenter are built on the database.
        db = home.createDatabaseWithTables(test::materialFixtureTables());
        test::seedMaterials(*db);
        lookups = std::make_unique<lookups::LookupModule>(*db, session);
        presenter = std::make_unique<PriceLookupPresenter>(*db, messages, *lookups);
        window = std::make_unique<PriceLookupWindow>(*presenter, home.settings());
        window->show();
        QApplication::setActiveWindow(window.get());
        // The tests compare QApplication::focusWidget(), which is meaningful only once the window
        // is active. Stopping here gives a clear cause instead of a string of failed focus checks.
        if (!QTest::qWaitForWindowActive(window.get()))
            qFatal("price lookup not active");
    }

    // Types as a user would, into an emptied box, so a second search in the same test does not
    // append to the first text. Return then starts the search.
    void search(const QString &text)
    {
        window->searchEdit()->clear();
        QTest::keyClicks(window->searchEdit(), text);
        QTest::keyClick(window->searchEdit(), Qt::Key_Return);
    }

    // Reads by column name from the presenter's model, so it does not depend on how the header is
    // arranged. The row is the model's row.
    QString gridText(int row, QStringView column) const { return presenter->model()->value(row, column).toString(); }
    QString caption(int visual) const
    {
        // Goes from the position on screen to the model's column through logicalIndex(), so moved
        // columns are reported in the order the user sees them.
        const QHeaderView *header = window->grid()->horizontalHeader();
        return window->grid()->model()->headerData(header->logicalIndex(visual), Qt::Horizontal).toString();
    }
};

} // namespace

class PriceLookupTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void enterSearchesAndShowsRowsWithTheirFooter()
    {
        Fixture f;
        QCOMPARE(f.window->windowTitle(), QStringLiteral("Consulta Saldos e Preços de Venda"));
        QCOMPARE(test::keyTips(*f.window), (QStringList{"Refresh (Alt+R)", "Opções (Alt+O)", "Fechar (Alt+F)"}));
        QCOMPARE(QApplication::focusWidget(), f.window->searchEdit());
        QCOMPARE(f.window->searchEdit()->placeholderText(),
                 QStringLiteral("Digite parte do Código, Descrição, Referência, ID e tecle ENTER para pesquisar..."));

        f.search(QStringLiteral("caixa"));
        QVERIFY(f.messages.texts().isEmpty());
        QCOMPARE(f.window->grid()->model()->rowCount(), 2);
        QCOMPARE(f.gridText(0, u"codigo"), QStringLiteral("10006"));
        // A search that finds rows moves the focus to the grid; the blank search further down
        // leaves it in the box.
        QCOMPARE(QApplication::focusWidget(), f.window->grid());
        QVERIFY(f.window->grid()->currentIndex().isValid());
        // Counted and summed once the rows are shown.
        QTRY_COMPARE(f.window->footerCodes()->text(), QStringLiteral("2"));
        QCOMPARE(f.window->footerSaldo()->text(), QStringLiteral("6,00"));
        QVERIFY(f.window->footerCodes()->isVisible());
        QVERIFY(f.window->footerSaldo()->isVisible());

        // The "Material" band first; hidden columns hidden.
        QCOMPARE(f.caption(0), QStringLiteral("Código"));
        QCOMPARE(f.caption(1), QStringLiteral("Descrição"));
        QCOMPARE(f.caption(2), QStringLiteral("UN"));
        const int barras = f.presenter->model()->columnIndex(u"codigobarras");
        QVERIFY(f.window->grid()->isColumnHidden(barras));
        QVERIFY(!f.window->grid()->isColumnHidden(f.presenter->model()->columnIndex(u"saldo_atual")));
        QCOMPARE(
            f.window->grid()->model()->headerData(f.presenter->model()->columnIndex(u"saldo_atual"), Qt::Horizontal),
            QVariant(QStringLiteral("Saldo")));

        // F4 from the grid goes back to the search box; a blank text searches nothing.
        QTest::keyClick(f.window->grid(), Qt::Key_F4);
        QCOMPARE(QApplication::focusWidget(), f.window->searchEdit());
        // Three spaces count as blank: the message appears and the two rows of the "caixa" search
        // stay in the grid.
        f.search(QStringLiteral("   "));
        QCOMPARE(f.messages.texts(),
                 QStringList{"Preencha o campo \"Pesquisa por\" e pressione ENTER para continuar."});
        QCOMPARE(QApplication::focusWidget(), f.window->searchEdit());
        QCOMPARE(f.window->grid()->model()->rowCount(), 2);

        // The service keeps its texts until cleared, so without this the next comparison would
        // also see the earlier message.
        f.messages.clear();
        f.search(QStringLiteral("arroz")); // no balance row
        QCOMPARE(f.messages.texts(), QStringList{"Sua consulta não retornou nenhum registro..."});
        QTRY_COMPARE(f.window->footerCodes()->text(), QStringLiteral("0"));
    }

    // F5 anywhere in the window: every material with a balance, no message.
    void f5RunsTheFilterSearchFromAnyControl()
    {
        Fixture f;
        QTest::keyClick(f.window->searchEdit(), Qt::Key_F5);
        QCOMPARE(f.window->grid()->model()->rowCount(), test::materialsWithBalance().size());
        // The first row is compared too, so the expected list has to be in the grid's order, not
        // just of the same length.
        QCOMPARE(f.gridText(0, u"codigo"), test::materialsWithBalance().first());
        QVERIFY(f.messages.texts().isEmpty());
        QTRY_COMPARE(f.window->footerSaldo()->text(), QStringLiteral("2.170,56"));

        // The product grid groups as the customer list does: every row in one group of its class.
        f.window->optionsMenu()->groupingAction()->trigger();
        auto *bar = static_cast<widgets::GroupingBar *>(f.window->groupingBar());
        // MatchFixedString compares without regard to case, so "classe" is found however the
        // column's name is capitalised. If nothing matched, findData() would give -1 and no column
        // would be selected.
        bar->columnBox()->setCurrentIndex(bar->columnBox()->findData("classe", Qt::UserRole, Qt::MatchFixedString));
        QTreeView *tree = f.window->gridPanel()->groupedGrid();
        QVERIFY(tree->isVisible());
        QVERIFY(tree->model()->rowCount() > 1);
        int grouped = 0;
        // The count is taken from the end of the group's caption: "A (12)" is cut after its last
        // bracket to "12)", then to "12". Using the last bracket keeps a class name with brackets
        // of its own from upsetting the sum, which must equal the ungrouped row count.
        for (int row = 0; row < tree->model()->rowCount(); ++row)
            grouped += tree->model()->index(row, 0).data().toString().section(u'(', -1).chopped(1).toInt();
        QCOMPARE(grouped, test::materialsWithBalance().size());
        f.window->optionsMenu()->groupingAction()->trigger();
        QVERIFY(f.window->grid()->isVisible());

        products::ProductFilter filter;
        filter.classeOn = true;
        filter.classes = {"Z"};
        // Setting the filter is followed by F5, which runs the search with it. No material has
        // class Z yet, so the grid empties, and unlike a typed search this gives no message.
        f.presenter->setFilter(filter);
        f.window->grid()->setFocus();
        QTest::keyClick(f.window->grid(), Qt::Key_F5);
        QCOMPARE(f.window->grid()->model()->rowCount(), 0);
        QVERIFY(f.messages.texts().isEmpty());

        // "Refresh" on an empty result runs nothing.
        f.db->execute(u"UPDATE produto SET Classe = 'Z' WHERE codigo = '10001'");
        // Material 10001 now matches the filter, so a query run here would show one row. Staying
        // at 0 proves that none ran, and the F5 below then finds the row.
        f.window->refreshAction()->trigger();
        QCOMPARE(f.window->grid()->model()->rowCount(), 0);
        QTest::keyClick(f.window->grid(), Qt::Key_F5);
        QCOMPARE(f.window->grid()->model()->rowCount(), 1);
    }

    void optionsKeepTheFieldItemsAndSwitchTheGridParts()
    {
        Fixture f;
        QStringList captions;
        for (int i = 0; i < 6; ++i)
            captions.append(f.window->optionsMenu()->fieldAction(i)->text());
        QCOMPARE(captions, (QStringList{"Código", "Descrição", "Descrição Reduzida", "Referência", "ID Fabricante",
                                        "Outros Códigos equivalentes"}));
        // The sixth item, index 5, is shown but can be neither ticked nor used.
        QVERIFY(!f.window->optionsMenu()->fieldAction(5)->isEnabled());
        QVERIFY(!f.window->optionsMenu()->fieldAction(5)->isChecked());

        f.window->optionsMenu()->fieldAction(1)->trigger();            // "Descrição" unticked ...
        QVERIFY(f.window->optionsMenu()->fieldAction(1)->isChecked()); // ... and ticked again
        // The text differs from the one shown at opening ("Codigo" unaccented, "ID Fabricante",
        // three spaces before "e"), so the comparison also shows that triggering an item rebuilds
        // it.
        QCOMPARE(f.window->searchEdit()->placeholderText(),
                 QStringLiteral("Digite parte do Codigo, Descrição, Referência, ID Fabricante,   e tecle ENTER para "
                                "pesquisar..."));

        QVERIFY(f.window->footer()->isVisible());
        f.window->optionsMenu()->footerAction()->trigger();
        QVERIFY(!f.window->footer()->isVisible());
        QVERIFY(!f.window->groupingBar()->isVisible());
        f.window->optionsMenu()->groupingAction()->trigger();
        QVERIFY(f.window->groupingBar()->isVisible());
        QVERIFY(f.window->gridTitle()->isVisible());
        QCOMPARE(f.window->gridTitle()->text(), QStringLiteral("Materiais"));
        f.window->optionsMenu()->gridTitleAction()->trigger();
        QVERIFY(!f.window->gridTitle()->isVisible());
        // The option is read before and after the trigger, so the check proves a change and not
        // just a default.
        QVERIFY(f.presenter->options().exibirTituloPesquisa);
        f.window->optionsMenu()->searchTitleAction()->trigger();
        QVERIFY(!f.presenter->options().exibirTituloPesquisa);
    }

    // Closed maximised inside the main window's MDI area and opened again:
    // the normal size and place, the columns, the row height and the options.
    void closingRemembersTheScreen()
    {
        Fixture f;
        // Declared after the fixture, so it is destroyed first and takes any window still inside
        // it while the presenter is alive.
        QMdiArea area;
        area.resize(1200, 800);
        area.show();
        QApplication::setActiveWindow(&area);
        QVERIFY(QTest::qWaitForWindowActive(&area));
        QMdiSubWindow *frame = area.addSubWindow(f.window.get());
        // This normal geometry fits the 1200 by 800 area (10 + 900 and 20 + 560) and is set before
        // maximising, so it is the one expected back later.
        frame->setGeometry(10, 20, 900, 560);
        frame->show();
        f.search(QStringLiteral("desconto"));
        QTableView *grid = f.window->grid();
        const int preco = f.presenter->model()->columnIndex(u"precovenda");
        const int ncm = f.presenter->model()->columnIndex(u"NCM");
        grid->setColumnWidth(preco, 117);
        grid->setColumnHidden(ncm, true);
        grid->verticalHeader()->resizeSection(0, 29); // one row's border dragged: every row
        QCOMPARE(grid->verticalHeader()->defaultSectionSize(), 29);
        // Needs a search with at least two rows: row 1 was never resized itself, and a missing row
        // would report height 0.
        QCOMPARE(grid->rowHeight(1), 29);
        f.window->optionsMenu()->footerAction()->trigger();
        frame->showMaximized();
        f.window->closeAction()->trigger();
        // The frame has owned the window since addSubWindow(). If the fixture kept its pointer,
        // its destructor would delete the window a second time.
        f.window.release(); // freed with its frame
        // Deferred deletes wait for an event loop that this test function never returns to, so
        // they are delivered by hand before the area is checked.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(area.subWindowList().isEmpty());

        // Assigning destroys the old presenter, so the old window has to be gone by now. The new
        // pair shares only the database, services and settings with the old one, so what it
        // restores must have been saved.
        f.presenter = std::make_unique<PriceLookupPresenter>(*f.db, f.messages, *f.lookups);
        auto *window = new PriceLookupWindow(*f.presenter, f.home.settings());
        QMdiSubWindow *again = area.addSubWindow(window);
        again->show();
        QCOMPARE(again->geometry(), QRect(10, 20, 900, 560));
        QVERIFY(!again->isMaximized());
        QVERIFY(!window->optionsMenu()->footerAction()->isChecked());
        QVERIFY(!window->footer()->isVisible());
        QTest::keyClick(window->searchEdit(), Qt::Key_F5);
        QCOMPARE(window->grid()->model()->rowCount(), test::materialsWithBalance().size());
        // The column numbers come from the first presenter's model, so this relies on the new
        // model having the same column order.
        QCOMPARE(window->grid()->columnWidth(preco), 117);
        QVERIFY(window->grid()->isColumnHidden(ncm));
        QCOMPARE(window->grid()->verticalHeader()->defaultSectionSize(), 29);
        again->close();
    }
};

FV_QTEST_MAIN(PriceLookupTest)
#include "pricelookup_test.moc"
