#include "orders/cartmodel.h"
#include "orders/cataloguepresenter.h"
#include "orders/ui/cartpanel.h"
#include "orders/ui/cataloguewindow.h"
#include "products/ui/productfilterpanel.h"
#include "support/orderentryrig.h"
#include "support/qtestmain.h"
#include "support/toolbarkeys.h"

#include <QCheckBox>
#include <QDockWidget>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QTimer>

using namespace fv;
using orders::ui::CatalogueWindow;
using Focus = orders::OrderEntryPresenter::Focus;

namespace {

// A new order for Padaria Ouro (MG) in the order entry, whose "Adicionar
// [F8]" opens the real catalogue over it.
struct Fixture : test::OrderEntryRig {
    int opened = 0;

    explicit Fixture(bool withCustomer = true)
    {
        open({}, [this] {
            ++opened;
            return orders::ui::openCatalogue(entry, items, rules.tabelas(),
                                             {*db, messages, lookups, home.settings(), stock}, window.get());
        });
        entry.novo();
        if (withCustomer)
            entry.setHeaderValue(QStringLiteral("CP"), QStringLiteral("00002"));
        messages.clear();
    }

    // Presses F8 on the items page and does in the catalogue what `user`
    // does; a catalogue the user left open is then closed without questions.
    void inCatalogue(const std::function<void(CatalogueWindow &)> &user)
    {
        QApplication::setActiveWindow(window.get()); // back from an earlier catalogue
        QTest::keyClick(window.get(), Qt::Key_F3);
        QTimer::singleShot(0, window.get(), [user] {
            auto *catalogue = qobject_cast<CatalogueWindow *>(QApplication::activeModalWidget());
            QVERIFY(catalogue);
            QApplication::setActiveWindow(catalogue); // offscreen windows are not activated on their own
            QVERIFY(QTest::qWaitForWindowActive(catalogue));
            user(*catalogue);
            if (catalogue->isVisible())
                catalogue->done(QDialog::Rejected);
        });
        QTest::keyClick(window.get(), Qt::Key_F8);
    }

    QStringList orderCodes() const
    {
        QStringList codes;
        for (int i = 0; i < items.lineCount(); ++i)
            codes << items.line(i).codigo;
        return codes;
    }
};

void searchFor(CatalogueWindow &catalogue, const char *text)
{
    QCOMPARE(QApplication::focusWidget(), catalogue.searchEdit());
    QTest::keyClicks(catalogue.searchEdit(), text);
    QTest::keyClick(catalogue.searchEdit(), Qt::Key_Return);
}

} // namespace

class CatalogueWindowTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void threeProductsGoFromTheCatalogueIntoTheOrder()
    {
        Fixture f;
        f.inCatalogue([&f](CatalogueWindow &catalogue) {
            QVERIFY(catalogue.windowTitle().startsWith("Consulta Materiais - "));
            QVERIFY(catalogue.windowTitle().endsWith("] - Padaria Ouro - Ouro"));
            QCOMPARE(test::keyTips(catalogue),
                     (QStringList{"Refresh (Alt+S)", "Reservas (Alt+R)", "Pesagens (Alt+P)", "Ficha (Alt+F)",
                                  "Excel (Alt+X)", "Opções (Alt+O)", "Fechar (Alt+E)"}));
            searchFor(catalogue, "100");
            QTableView *products = catalogue.productGrid();
            QCOMPARE(QApplication::focusWidget(), products);
            QCOMPARE(products->model()->rowCount(), 3); // the inactive FARINHA is not listed
            // Enter on a product puts it in the cart; the focus stays on the products.
            QTest::keyClick(products, Qt::Key_Return);
            for (int next = 1; next < 3; ++next) {
                QTest::keyClick(products, Qt::Key_Down);
                QTest::keyClick(products, Qt::Key_Return);
            }
            QCOMPARE(QApplication::focusWidget(), products);
            QVERIFY2(f.messages.texts().isEmpty(), qPrintable(f.messages.texts().join(" | ")));

            // Three pieces of coffee typed in the cart.
            QTableView *cart = catalogue.cartPanel()->grid();
            QCOMPARE(cart->model()->rowCount(), 3);
            QCOMPARE(cart->model()->index(1, orders::CartModel::Codigo).data().toString(), QStringLiteral("10001"));
            catalogue.cartPanel()->focusGrid();
            cart->setCurrentIndex(cart->model()->index(1, orders::CartModel::Qtde));
            QTest::keyClicks(cart, "3");
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
            QTRY_COMPARE(cart->model()->index(1, orders::CartModel::Qtde).data().toString(), QStringLiteral("3,000"));
            // 7,50 + 3 x 20,00 + 12,34 with IPI 5 %.
            QCOMPARE(catalogue.dock(CatalogueWindow::CartPanelDock)->windowTitle(),
                     QStringLiteral("[F6] - Carrinho de Compras - (3)  -  R$ 83,84"));

            QTest::keyClick(cart, Qt::Key_F10);
            QVERIFY(!catalogue.isVisible());
        });
        QCOMPARE(f.opened, 1);
        QCOMPARE(f.orderCodes(), (QStringList{"10002", "10001", "10003"}));

        // The lines are the order's own: as if their codes and quantities had been typed.
        test::OrderEntryRig typed;
        typed.entry.novo();
        typed.entry.setHeaderValue(QStringLiteral("CP"), QStringLiteral("00002"));
        for (const auto &[code, qtde] : {std::pair{"10002", 1.0}, {"10001", 3.0}, {"10003", 1.0}}) {
            const int line = typed.items.addLine();
            QVERIFY(!typed.items.setCodigo(line, QString::fromLatin1(code)));
            QVERIFY(!typed.items.setQtde(line, qtde));
        }
        for (int i = 0; i < 3; ++i) {
            QCOMPARE(f.items.line(i).qtde, typed.items.line(i).qtde);
            QCOMPARE(f.items.line(i).figures.unitarioLiquido, typed.items.line(i).figures.unitarioLiquido);
            QCOMPARE(f.items.line(i).figures.total, typed.items.line(i).figures.total);
            QCOMPARE(f.items.line(i).figures.valorIpi, typed.items.line(i).figures.valorIpi);
        }
        QCOMPARE(f.entry.document().header.value(u"Total").toDouble(),
                 typed.entry.document().header.value(u"Total").toDouble());
    }

    // A quantity typed into a cart cell and not confirmed with Enter goes with
    // the command that follows; a refused one stops the command, its cell open.
    void anUnconfirmedCartCellGoesWithTheCommand_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<double>("ordered"); // the coffee's quantity in the order; 0: the catalogue stays open
        QTest::newRow("F10") << "F10" << "3" << 3.0;
        QTest::newRow("the send button") << "button" << "3" << 3.0;
        QTest::newRow("F9 declined, then F10") << "F9" << "3" << 3.0;
        QTest::newRow("closing, then F10") << "close" << "3" << 3.0;
        QTest::newRow("a refused quantity") << "F10" << "0" << 0.0;
    }
    void anUnconfirmedCartCellGoesWithTheCommand()
    {
        QFETCH(QString, command);
        QFETCH(QString, typed);
        QFETCH(double, ordered);
        Fixture f;
        f.inCatalogue([&](CatalogueWindow &catalogue) {
            searchFor(catalogue, "100");
            QTableView *products = catalogue.productGrid();
            for (int row = 0; row < 3; ++row) {
                products->setCurrentIndex(products->model()->index(row, 0));
                QTest::keyClick(products, Qt::Key_Return);
            }
            QTableView *cart = catalogue.cartPanel()->grid();
            QCOMPARE(cart->model()->index(1, orders::CartModel::Codigo).data().toString(), QStringLiteral("10001"));
            catalogue.cartPanel()->focusGrid();
            const QModelIndex qtde = cart->model()->index(1, orders::CartModel::Qtde);
            cart->setCurrentIndex(qtde);
            QTest::keyClicks(cart, qPrintable(typed)); // no Enter: the cell's editor stays open
            QWidget *editor = QApplication::focusWidget();
            QCOMPARE(cart->indexWidget(qtde), editor);
            f.messages.clear();

            if (command == u"button") {
                catalogue.cartPanel()->sendButton()->click();
            } else if (command == u"F9") {
                f.messages.answer(false); // "Remover o Material?"
                QTest::keyClick(editor, Qt::Key_F9);
                QCOMPARE(f.messages.texts().size(), 1);
                QCOMPARE(cart->model()->rowCount(), 3);
                QCOMPARE(qtde.data().toString(), QStringLiteral("3,000"));
            } else if (command == u"close") {
                f.messages.answer(false); // "Existem alterações não enviadas ... Sair mesmo assim?"
                catalogue.close();
                QVERIFY(catalogue.isVisible());
                QCOMPARE(qtde.data().toString(), QStringLiteral("3,000"));
            }
            if (command != u"button")
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_F10);

            if (ordered == 0) {
                QCOMPARE(f.messages.texts(), QStringList{"O Campo QTDE não pode ser nulo."});
                QVERIFY(catalogue.isVisible());
                QCOMPARE(cart->indexWidget(qtde), editor); // typed again in its cell
                QCOMPARE(QApplication::focusWidget(), editor);
                QCOMPARE(qtde.data().toString(), QStringLiteral("1,000"));
            } else {
                QVERIFY(!catalogue.isVisible());
            }
        });
        if (ordered == 0) {
            QCOMPARE(f.items.lineCount(), 0);
            return;
        }
        QCOMPARE(f.orderCodes(), (QStringList{"10002", "10001", "10003"}));
        QCOMPARE(f.items.line(1).qtde.value_or(0), ordered);
    }

    void withoutACustomerTheCatalogueDoesNotOpen()
    {
        Fixture f(false);
        QTest::keyClick(f.window.get(), Qt::Key_F3);
        QTest::keyClick(f.window.get(), Qt::Key_F8);
        QCOMPARE(f.opened, 1);
        QCOMPARE(f.messages.texts(),
                 QStringList{"Preencha primeiramente o campo Destinatário para que \r\no sistema determine a "
                             "alíquota de ICMS. "});
        QCOMPARE(f.window->tabs()->currentIndex(), 0);
        QCOMPARE(QApplication::focusWidget(), f.window->customerSearchEdit());
    }

    void unsentChangesAreGivenUpOnlyAfterTwoYeses()
    {
        Fixture f;
        f.inCatalogue([&f](CatalogueWindow &catalogue) {
            searchFor(catalogue, "CAFE");
            QTest::keyClick(catalogue.productGrid(), Qt::Key_Return);
            f.messages.clear();
            f.messages.answer(true);
            f.messages.answer(false);
            QTest::keyClick(catalogue.productGrid(), Qt::Key_Escape);
            QCOMPARE(f.messages.texts(),
                     (QStringList{"Existem alterações não enviadas para a tela de Pedidos. Sair mesmo assim?",
                                  "Tem certeza?"}));
            QVERIFY(catalogue.isVisible());
            f.messages.answer(true);
            f.messages.answer(true);
            QTest::keyClick(catalogue.productGrid(), Qt::Key_Escape);
            QVERIFY(!catalogue.isVisible());
        });
        QCOMPARE(f.items.lineCount(), 0);
    }

    void functionKeysShowAndHideThePanelsAndTheArrangementIsRemembered()
    {
        Fixture f;
        f.inCatalogue([](CatalogueWindow &catalogue) {
            QDockWidget *filters = catalogue.dock(CatalogueWindow::FilterPanel);
            QDockWidget *purchases = catalogue.dock(CatalogueWindow::PurchasesPanel);
            QDockWidget *cart = catalogue.dock(CatalogueWindow::CartPanelDock);
            QVERIFY(filters->isHidden());
            QTest::keyClick(catalogue.searchEdit(), Qt::Key_F4);
            QVERIFY(!filters->isHidden());
            QCOMPARE(QApplication::focusWidget(), catalogue.filterPanel()->apenasAtivos());
            QVERIFY(catalogue.filterPanel()->apenasAtivos()->isChecked());
            // F5 with the filters shown: every active material.
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_F5);
            QCOMPARE(catalogue.productGrid()->model()->rowCount(), 3);
            QCOMPARE(QApplication::focusWidget(), catalogue.productGrid());
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_F4);
            QVERIFY(filters->isHidden());
            QCOMPARE(QApplication::focusWidget(), catalogue.productGrid());

            QTest::keyClick(QApplication::focusWidget(), Qt::Key_F6);
            QVERIFY(cart->isHidden());
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_F7);
            QVERIFY(!purchases->isHidden());
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_F8);
            QCOMPARE(QApplication::focusWidget(), catalogue.searchEdit());
            QTest::keyClick(catalogue.searchEdit(), Qt::Key_Escape); // nothing in the cart: no question
            QVERIFY(!catalogue.isVisible());
        });
        f.inCatalogue([](CatalogueWindow &catalogue) {
            QVERIFY(catalogue.dock(CatalogueWindow::CartPanelDock)->isHidden());
            QVERIFY(!catalogue.dock(CatalogueWindow::PurchasesPanel)->isHidden());
        });
        QCOMPARE(f.opened, 2);
    }
};

FV_QTEST_MAIN(CatalogueWindowTest)
#include "catalogue_test.moc"
