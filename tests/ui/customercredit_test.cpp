/*
 * Runs the credit check end to end: a loopback server answers from its own database while the
 * registration form works on a separate local one. The test writes one set of figures for customer
 * 000002 on the server and another locally, opens the form on that customer and clicks the button.
 * The request passes from the form through the credit queries and their source to the login
 * session. The labels must then show the server's numbers while the local record stays unchanged.
 * The server lives for the whole test class and must exist before its database file and port are
 * asked for.
 */
#include "common/scriptedmessageservice.h"
#include "common/sessionsettings.h"
#include "customers/creditposition.h"
#include "customers/ui/customerregistrationscreen.h"
#include "lookups/lookupmodule.h"
#include "remote/login.h"
#include "serverdatabase.h"
#include "support/customerfixture.h"
#include "support/loopbackserver.h"
#include "support/qtestmain.h"
#include "support/testhome.h"
#include "wire/builtincredentials.h"

#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QtTest>

#include <memory>

using namespace fv;
using customers::CustomerPage;

namespace {

// The four figures of the credit page, as shown.
QStringList shownFigures(const QWidget &form)
{
    QStringList texts;
    for (const char *name : {"EdtLimite", "EdtDebito", "Vencidos", "EdtSaldo"}) {
        const auto *figure = form.findChild<QLabel *>(QString::fromLatin1(name));
        // A missing label yields a text such as "(sem EdtSaldo)", so a renamed widget shows up by
        // name in the failed comparison instead of crashing on a null pointer.
        texts << (figure ? figure->text() : QStringLiteral("(sem %1)").arg(QLatin1String(name)));
    }
    return texts;
}

} // namespace

// "Checar" on the registration form asks the reference server for the
// customer's credit position over the session service.
class CustomerCreditTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { m_server = std::make_unique<test::LoopbackServer>(test::LoopbackServer::demoCompany()); }
    void cleanupTestCase() { m_server.reset(); }

    // The page shows the server's figures alone, whatever the local record
    // holds; nothing of them is written into it.
    void checarShowsTheServersPositionOnly()
    {
        // The server's database is changed directly and before the form asks, so the reply can
        // only carry these figures.
        auto serverDb = appserver::ServerDatabase::open(m_server->databaseFile());
        QVERIFY(serverDb);
        // The reference server reports saldoatual as what is overdue.
        serverDb.value()->company().db.execute(
            u"UPDATE cp SET limitecredito = 2500, debitopendente = 400, saldoatual = 150 WHERE codigo = '000002'");

        test::TestHome home;
        std::unique_ptr<store::Database> db = home.createDatabaseWithTables(
            test::customerFixtureTables() +
            QStringList{"contatos", "relacionamentocp", "vendedoruf", "tabelaprecosvendedor", "historico", "cfop"});
        // The seeded customer 00001 is renamed below to 000002, the code used on the server. Its
        // limit of 9999 differs from the server's 2500, so the source of a shown figure is
        // unmistakable.
        test::seedCustomers(*db);
        db->executeScript(u"INSERT INTO parametros (filial, GeraIDNaIclusao, AutoNumeracaoCP, DoAuditoria) "
                          u"VALUES ('00', 'Não', 'Sim', 'Não');"
                          u"INSERT INTO empresas (Codigo, filial, Empresa, UF) VALUES ('010', '00', 'Vesmarino', 'CE');"
                          u"UPDATE cp SET codigo = '000002', limitecredito = 9999, debitopendente = 1, "
                          u"saldoatual = 9998 WHERE codigo = '00001';");
        SessionSettings session;
        session.filialAtual = "00";
        ScriptedMessageService messages;
        lookups::LookupModule lookups{*db, session};

        ScriptedMessageService sessionMessages;
        remote::Login login({QStringLiteral("127.0.0.1:%1").arg(m_server->sessionPort()), wire::builtin::sessionLogin,
                             wire::builtin::sessionServiceUser, wire::builtin::sessionServicePassword, 5000},
                            sessionMessages);
        customers::SessionCreditSource<remote::Login> source(login);
        customers::CreditQueries queries(source);

        // The form borrows the objects declared above, so it has to be gone before they are.
        // QPointer becomes null if closing already destroys the form, which makes the later delete
        // harmless.
        QPointer<customers::ui::CustomerRegistrationWindow> form = customers::ui::createCustomerRegistration(
            {*db, messages, session, home.settings(), lookups, {}, {}, &queries});
        form->show();
        QVERIFY(form->presenter().openCustomer(QStringLiteral("000002")));
        form->pages()->setCurrentIndex(int(CustomerPage::Credito));
        // Opening the record and its credit page asks nothing yet: zeros stand there although the
        // local limit is 9999.
        QCOMPARE(shownFigures(*form), (QStringList{"0,00", "0,00", "0,00", "0,00"}));

        auto *checar = form->findChild<QPushButton *>(QStringLiteral("btnChecarLimiteCliente"));
        QVERIFY(checar);
        QTest::mouseClick(checar, Qt::LeftButton);
        // The balance is the limit less the open debt, 2500 - 400 = 2100; the overdue 150 is not
        // subtracted. The comparison is retried because the reply need not be there when the click
        // returns.
        QTRY_COMPARE_WITH_TIMEOUT(shownFigures(*form), (QStringList{"2.500,00", "400,00", "150,00", "2.100,00"}),
                                  15000);
        QVERIFY2(messages.texts().isEmpty(), qPrintable(messages.texts().join(" | ")));

        // The record keeps its own columns: nothing to save, nothing written.
        QVERIFY(!form->presenter().hasPendingChanges());
        QCOMPARE(db->scalar(u"SELECT limitecredito FROM cp WHERE codigo = '000002'").toDouble(), 9999.0);
        form->close();
        delete form;
    }

private:
    std::unique_ptr<test::LoopbackServer> m_server;
};

FV_QTEST_MAIN(CustomerCreditTest)
#include "customercredit_test.moc"
