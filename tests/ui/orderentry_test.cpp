#include "common/scriptedmessageservice.h"
#include "common/sessionsettings.h"
#include "orders/orderentrypresenter.h"
#include "orders/orderheaderrules.h"
#include "orders/orderitemspresenter.h"
#include "orders/stockmovement.h"
#include "orders/ui/orderentrywindow.h"
#include "store/audit.h"
#include "support/orderfixture.h"
#include "support/testhome.h"

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QTabWidget>
#include <QTableView>
#include <QTest>

using namespace fv;

namespace {
// The stock dialog's part: the quantity asked is confirmed.
struct ConfirmingStockDialog : orders::StockDialog {
    void show(orders::StockMovementPresenter &) override {}
};
} // namespace

class OrderEntryWindowTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void newOrderWithCustomerAndCarrierIsSaved()
    {
        test::TestHome home;
        auto db = home.createDatabaseWithTables(test::orderEntryTables(
            {"vendedor", "vendedorcodigos", "transportadora", "empresas", "produto", "tipolancamento"}));
        test::seedSalesOperation(*db);
        db->executeScript(uR"(
INSERT INTO cp (codigo, nome, apelido, cidade, uf, ativo, vendedor) VALUES ('00002', 'Padaria Ouro', 'Ouro', 'Betim', 'MG', 'True', '001');
INSERT INTO transportadora (Codigo, Nome, Cidade, UF) VALUES ('007', 'Rápido Sete', 'Betim', 'MG');
)");
        SessionSettings session = test::orderSession();
        ScriptedMessageService messages;
        store::Audit audit(*db, session, messages);
        orders::OrderEntryPresenter entry(*db, messages, session, audit, nullptr);
        entry.create();
        orders::OrderHeaderRules rules(*db, messages, entry);
        ConfirmingStockDialog stock;
        orders::OrderItemsPresenter items(entry, *db, messages, session, stock);
        QString searched;
        orders::ui::OrderEntryWindow window(entry, rules, items, [&](const QString &text, customers::SelectionTarget target) {
            // The dialog's part: the user picks the customer the text found.
            searched = text;
            auto &order = std::get<customers::OrderEntryTarget>(target);
            order.edit();
            order.trocaCliente("00002", "MG", "Não", "R");
            return true;
        });
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QVERIFY(!window.action("&Gravar")->isEnabled());
        QVERIFY(!window.action("&Novo")->isEnabled()); // the orders list starts a new order in a closed form

        entry.novo();
        QCOMPARE(window.windowTitle(), QStringLiteral("Pedido [] - Incluido"));
        QVERIFY(window.action("&Gravar")->isEnabled());
        QVERIFY(!window.action("&Novo")->isEnabled());

        QTest::keyClicks(window.customerSearchEdit(), "ouro");
        QTest::keyClick(window.customerSearchEdit(), Qt::Key_Return);
        QCOMPARE(searched, QStringLiteral("ouro"));
        QVERIFY(window.customerSearchEdit()->text().isEmpty());
        QCOMPARE(window.field("cliente.nome")->text(), QStringLiteral("Padaria Ouro"));
        QCOMPARE(window.field("Vendedor")->text(), QStringLiteral("001"));

        // F3 and F8: a new line with the code cell being edited; left empty, the save drops it.
        QTest::keyClick(&window, Qt::Key_F3);
        QCOMPARE(window.tabs()->currentIndex(), 1);
        QTest::keyClick(&window, Qt::Key_F8);
        QCOMPARE(window.itemsGrid()->model()->rowCount(), 1);
        QCOMPARE(window.itemsGrid()->currentIndex().row(), 0);
        QCOMPARE(window.itemsGrid()->model()->headerData(window.itemsGrid()->currentIndex().column(), Qt::Horizontal)
                     .toString(),
                 QStringLiteral("Código"));

        QTest::keyClick(&window, Qt::Key_F5);
        QCOMPARE(window.tabs()->currentIndex(), 3);
        auto *carrier = window.findChild<QLineEdit *>("EdtTransportadora");
        carrier->setFocus();
        QTest::keyClicks(carrier, "7");
        QTest::keyClick(carrier, Qt::Key_Tab);
        QCOMPARE(window.field("TrNome")->text(), QStringLiteral("Rápido Sete"));
        QCOMPARE(carrier->text(), QStringLiteral("007")); // the code as the lookup found it

        QTest::keyClick(&window, Qt::Key_F2);
        QCOMPARE(window.tabs()->currentIndex(), 0);
        window.action("&Gravar")->trigger();
        QVERIFY2(messages.texts().isEmpty(), qPrintable(messages.texts().join(" | ")));
        QVERIFY(window.windowTitle().startsWith(QStringLiteral("Lançamento [00-PED-VEN-")));
        QCOMPARE(window.field("Total")->text(), QStringLiteral("0,00"));
        QVERIFY(window.action("&Novo")->isEnabled());
        QCOMPARE(db->scalar(u"SELECT Transportadora FROM movim").toString(), QStringLiteral("007"));
        QCOMPARE(db->scalar(u"SELECT count(*) FROM movimmater").toInt(), 0);
        QVERIFY(window.close());
    }
};

QTEST_MAIN(OrderEntryWindowTest)
#include "orderentry_test.moc"
