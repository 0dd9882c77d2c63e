/*
 * Builds the order entry screen for widget tests, with real presenters over a seeded database and
 * a stock dialog that does nothing. The constructor inserts the rows, then starts the entry
 * presenter and ties the item lines to the header rules. A test can work on the presenters
 * directly, or call `open()` to get an active window over the same ones.
 */
#pragma once

#include "common/scriptedmessageservice.h"
#include "common/sessionsettings.h"
#include "lookups/lookupmodule.h"
#include "orders/orderentrypresenter.h"
#include "orders/orderheaderrules.h"
#include "orders/orderinstallmentspresenter.h"
#include "orders/orderitemspresenter.h"
#include "orders/orderoccurrencespresenter.h"
#include "orders/stockmovement.h"
#include "orders/ui/orderentrywindow.h"
#include "store/audit.h"
#include "store/formsettings.h"
#include "support/orderfixture.h"
#include "support/productfixture.h"
#include "support/testhome.h"

#include <QApplication>
#include <QTest>

#include <memory>

namespace fv::test {

// The stock dialog's part: the quantity asked is confirmed.
struct ConfirmingStockDialog : orders::StockDialog {
    void show(orders::StockMovementPresenter &) override {}
};

// The order entry's window over its real presenters and an encrypted file
// with the priced products of seedPricedProducts and customer 00002 (Padaria
// Ouro, MG); `seed` adds what a test needs beyond that.
struct OrderEntryRig {
    // Members are built from those above them, so the order counts. `window` stays last so that it
    // is destroyed before the presenters it shows.
    TestHome home;
    std::unique_ptr<store::Database> db = home.createDatabaseWithTables(
        orderEntryTables({"vendedor", "vendedorcodigos", "transportadora", "auxgrid2", "cfop"}) +
        pricedProductTables());
    SessionSettings session = orderSession();
    ScriptedMessageService messages;
    store::Audit audit{*db, session, messages};
    orders::OrderEntryPresenter entry{*db, messages, session, audit, nullptr};
    orders::OrderHeaderRules rules{*db, messages, entry};
    ConfirmingStockDialog stock;
    orders::OrderItemsPresenter items{entry, *db, messages, session, stock};
    orders::OrderInstallmentsPresenter installments{entry, *db, messages};
    orders::OrderOccurrencesPresenter occurrences{entry, *db, messages, session};
    lookups::LookupModule lookups{*db, session};
    store::FormSettings form{home.settings(), QStringLiteral("Parametros/Form/FRMPedidosLanc")};
    std::unique_ptr<orders::ui::OrderEntryWindow> window;

    explicit OrderEntryRig(QStringView seed = {})
    {
        session.empresaAtual = QStringLiteral("010");
        seedSalesOperation(*db);
        // The same state as the company's, so the seeded CFOP is 5102; another state would give
        // 6102.
        seedPricedProducts(*db, QStringLiteral("MG"));
        db->execute(u"INSERT INTO cp (codigo, nome, apelido, cidade, uf, ativo, vendedor, tp_cliente, SuspensaoIPI) "
                    u"VALUES ('00002', 'Padaria Ouro', 'Ouro', 'Betim', 'MG', 'True', '001', 'R', 'Não')");
        // Runs after the base rows, which it may therefore change, and before the presenters load.
        if (!seed.isEmpty())
            db->executeScript(seed);
        entry.create();
        // `rules` is built before `items`, so the hooks can only be handed over here.
        rules.setLineHooks(items.headerHooks());
        items.reload();
    }

    orders::ui::OrderEntryParts parts(orders::ui::CustomerSearch customerSearch = {},
                                      orders::ui::CatalogueOpener catalogue = {})
    {
        // Without a search from the test, each customer search returns false; an empty `catalogue`
        // is passed on as it is.
        if (!customerSearch)
            customerSearch = [](const QString &, customers::SelectionTarget) { return false; };
        return {entry,          rules, items, installments, lookups, form, std::move(customerSearch),
                std::move(catalogue), {},   {},    &occurrences};
    }

    // The window as the next run of the screen shows it.
    void open(orders::ui::CustomerSearch customerSearch = {}, orders::ui::CatalogueOpener catalogue = {})
    {
        // On a second call the new window is built before the old one is destroyed, and both use
        // the same presenters, whose state carries over.
        window = std::make_unique<orders::ui::OrderEntryWindow>(
            parts(std::move(customerSearch), std::move(catalogue)));
        window->show();
        QApplication::setActiveWindow(window.get());
        // qFatal ends the whole run, since simulated keys and focus can't be relied on in an
        // inactive window.
        if (!QTest::qWaitForWindowActive(window.get()))
            qFatal("order entry not active");
    }
};

} // namespace fv::test
