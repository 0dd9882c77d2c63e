// Customers registered on the device, offline, through every road by which the
// customer tables are loaded again from the company.
#include "customers/customerdocument.h"
#include "support/tableupdaterig.h"

#include <gtest/gtest.h>

using namespace fv;
using sync::UpdateMode;
using sync::UpdateOutcome;

namespace {

const QString kMain = QStringLiteral("9000000001");
const QString kDependant = QStringLiteral("9000000002");

// A device of seller 002 after its first load, with two customers registered
// on it and not yet at the company: a main customer with a contact and the
// other as its dependant.
class CustomerReloadTest : public test::TableUpdateRig {
protected:
    void SetUp() override
    {
        TableUpdateRig::SetUp();
        ASSERT_FALSE(HasFatalFailure());
        ASSERT_EQ(run(UpdateMode::CargaInicialCadastros), UpdateOutcome::Completed);
        companyCustomers = rows("SELECT count(*) FROM cp");
        ASSERT_GT(companyCustomers, 0);
        registerHere(kDependant, "Agregado do Aparelho", "A", {});
        registerHere(kMain, "Mercado do Aparelho", "C", {"Marta"}, {kDependant});
    }

    void registerHere(const QString &code, const QString &name, const QString &category, const QStringList &contacts,
                      const QStringList &dependants = {})
    {
        customers::CustomerDocument document = customers::newCustomerDocument(data.db());
        document.customer.setValue(u"codigo", code);
        document.customer.setValue(u"nome", name);
        document.customer.setValue(u"cliente", "True");
        document.customer.setValue(u"Categoria", category);
        document.customer.setValue(u"uf", "MG");
        document.customer.setValue(u"vendedor", "002");
        document.customer.setValue(u"datacadastro", "2027-01-02");
        for (const QString &contact : contacts) {
            store::Row row = customers::newContactRow(data.db());
            row.setValue(u"contato_nome", contact);
            document.contacts.append(row);
        }
        for (const QString &dependant : dependants)
            document.relationships.append({QVariant(), dependant, QString()});
        ASSERT_TRUE(customers::saveCustomer(data.db(), document));
    }
    QStringList column(const QString &sql, const QVariantList &values = {})
    {
        QStringList texts;
        const store::RowSet rows = data.db().query(sql, values);
        for (int i = 0; i < rows.size(); ++i)
            texts.append(rows.value(i, 0).toString());
        return texts;
    }
    QVariant onServerScalar(const QString &statement)
    {
        auto database = appserver::ServerDatabase::open(server.databaseFile());
        return database ? database.value()->company().db.scalar(statement) : QVariant();
    }
    // The device's contact of the main customer takes the number after the
    // company's contacts, and the company then gives that number to a contact of
    // its own customer: the device's number (invalid when the server cannot be read).
    QVariant companyTakesTheDevicesContactNumber()
    {
        const QVariant localSeq = onServerScalar("SELECT max(seq) + 1 FROM contatos");
        if (!localSeq.isValid())
            return {};
        data.db().execute(u"UPDATE contatos SET seq = ? WHERE cliente = ?", {localSeq, kMain});
        onServer("INSERT INTO contatos (seq, cliente, contato_nome, DHUA) VALUES (?, ?, 'Novo da Empresa', "
                 "'2027-01-02 10:00:00')",
                 {localSeq, firstCompanyCustomer()});
        return localSeq;
    }
    QString firstCompanyCustomer()
    {
        return column("SELECT codigo FROM cp WHERE DHUA IS NOT NULL ORDER BY codigo LIMIT 1").value(0);
    }
    // The company registers the main customer (with these contacts), then the customers are loaded again.
    void companyTakesTheMainCustomer(const QStringList &contacts)
    {
        onServer(
            "INSERT INTO cp (codigo, nome, cliente, ativo, TipoPessoa, uf, Categoria, Disponivel_FV, datacadastro, "
            "DHUA) VALUES (?, 'MERCADO DA EMPRESA', 'True', 'True', 'J', 'MG', 'C', 'Sim', '2027-01-02', "
            "'2027-01-02 10:00:00')",
            {kMain});
        onServer("INSERT INTO cpsegmentos VALUES (?, '1')", {kMain});
        for (const QString &contact : contacts)
            onServer("INSERT INTO contatos (cliente, contato_nome, DHUA) VALUES (?, ?, '2027-01-02 10:00:00')",
                     {kMain, contact});
        data.db().execute(u"UPDATE versao SET ImportaCadastros = 'S'");
        ASSERT_EQ(run(UpdateMode::CargaInicialCadastros), UpdateOutcome::Completed);
        EXPECT_EQ(column("SELECT nome || ' ' || DHUA FROM cp WHERE codigo = ?", {kMain}),
                  QStringList{"MERCADO DA EMPRESA 2027-01-02 10:00:00"});
        EXPECT_EQ(column("SELECT nome FROM cp WHERE codigo = ?", {kDependant}), QStringList{"Agregado do Aparelho"});
        EXPECT_EQ(column("SELECT clienterel FROM relacionamentocp WHERE cliente = ?", {kMain}),
                  QStringList{kDependant});
    }
    void expectRegisteredCustomersKept(const char *road)
    {
        SCOPED_TRACE(road);
        EXPECT_EQ(column("SELECT nome FROM cp WHERE codigo IN (?, ?) ORDER BY codigo", {kMain, kDependant}),
                  (QStringList{"Mercado do Aparelho", "Agregado do Aparelho"}));
        EXPECT_EQ(column("SELECT contato_nome FROM contatos WHERE cliente = ?", {kMain}), QStringList{"Marta"});
        EXPECT_EQ(column("SELECT clienterel FROM relacionamentocp WHERE cliente = ?", {kMain}),
                  QStringList{kDependant});
        EXPECT_EQ(rows("SELECT count(*) FROM cp"), companyCustomers + 2); // the company's all came again
    }

    int companyCustomers = 0;
};

} // namespace

// Every road to a full reload of the customers keeps the ones registered here,
// with their contacts and dependants.
TEST_F(CustomerReloadTest, EveryFullReloadKeepsTheCustomersRegisteredHere)
{
    const struct {
        const char *road;
        std::function<void()> prepare;
        UpdateMode mode;
    } roads[] = {
        {"the initial load again", [&] { data.db().execute(u"UPDATE versao SET ImportaCadastros = 'S'"); },
         UpdateMode::CargaInicialCadastros},
        {"the system update with a stale _CLIENTES",
         [&] {
             backOffice({"cache", "_CLIENTES"});
         },
         UpdateMode::AtualizaSistema},
        {"the force-update dialog at 0",
         [&] {
             data.db().execute(u"UPDATE controlecache SET ID = 0 WHERE Tabela = '_CLIENTES'");
             session.forcaClientes = true;
         },
         UpdateMode::AtualizaSistema},
        {"a rebuild of the customer tables",
         [&] {
             for (const char *table : {"cp", "contatos", "relacionamentocp"})
                 backOffice({"dicionario", table, "Revisao"});
             const std::optional<sync::StructureChanges> changes = sync::atualizaEstruturaBD(client, data);
             ASSERT_TRUE(changes);
             EXPECT_EQ(changes->rebuilt, (QStringList{"contatos", "cp", "relacionamentocp"}));
             // Until the reload only what the device registered is there.
             EXPECT_EQ(rows("SELECT count(*) FROM cp"), 2);
             EXPECT_EQ(rows("SELECT count(*) FROM contatos"), 1);
             EXPECT_EQ(rows("SELECT count(*) FROM relacionamentocp"), 1);
         },
         UpdateMode::CargaInicialCadastros},
    };
    for (const auto &road : roads) {
        SCOPED_TRACE(road.road);
        road.prepare();
        ASSERT_EQ(run(road.mode), UpdateOutcome::Completed) << messages.texts().join('\n').toStdString();
        expectRegisteredCustomersKept(road.road);
        session.forcaClientes = false;
    }
}

// The company's record of a customer registered here (an order took it there)
// replaces the local one, and so do its contacts of the customer; without any,
// the local contacts stay. The dependant, still only here, stays with its link,
// which the company cannot have.
TEST_F(CustomerReloadTest, TheCompanysRecordAndContactsOfACustomerWin)
{
    companyTakesTheMainCustomer({"Contato da Empresa"});
    EXPECT_EQ(column("SELECT contato_nome FROM contatos WHERE cliente = ?", {kMain}),
              QStringList{"Contato da Empresa"});
}

TEST_F(CustomerReloadTest, TheLocalContactsStayWhenTheCompanyHasNone)
{
    companyTakesTheMainCustomer({});
    EXPECT_EQ(column("SELECT contato_nome FROM contatos WHERE cliente = ?", {kMain}), QStringList{"Marta"});
}

// A dependant stands in one relationship: the company's relationship of a dependant registered
// here (under a customer of its own) replaces the local one.
TEST_F(CustomerReloadTest, TheCompanysRelationshipOfADependantWins)
{
    const QString companyMain = column("SELECT codigo FROM cp WHERE DHUA IS NOT NULL ORDER BY codigo LIMIT 1").value(0);
    onServer(
        "INSERT INTO cp (codigo, nome, cliente, ativo, TipoPessoa, uf, Categoria, Disponivel_FV, datacadastro, DHUA) "
        "VALUES (?, 'AGREGADO DA EMPRESA', 'True', 'True', 'J', 'MG', 'A', 'Sim', '2027-01-02', '2027-01-02 10:00:00')",
        {kDependant});
    onServer("INSERT INTO cpsegmentos VALUES (?, '1')", {kDependant});
    onServer("INSERT INTO relacionamentocp (cliente, clienterel, DHUA) VALUES (?, ?, '2027-01-02 10:00:00')",
             {companyMain, kDependant});
    data.db().execute(u"UPDATE versao SET ImportaCadastros = 'S'");
    ASSERT_EQ(run(UpdateMode::CargaInicialCadastros), UpdateOutcome::Completed);

    EXPECT_EQ(column("SELECT cliente FROM relacionamentocp WHERE clienterel = ?", {kDependant}),
              QStringList{companyMain});
    EXPECT_EQ(column("SELECT nome FROM cp WHERE codigo = ?", {kMain}), QStringList{"Mercado do Aparelho"});
    EXPECT_EQ(column("SELECT contato_nome FROM contatos WHERE cliente = ?", {kMain}), QStringList{"Marta"});
}

// The company's next contact takes the number the device gave its own contact:
// the company's keeps it (its later updates replace rows by it), the device's
// gets a number of its own.
TEST_F(CustomerReloadTest, AContactWhoseNumberTheCompanyTookGetsANewOne)
{
    // The device numbered its contact after the ones it had; the company meanwhile
    // added contacts of customers this seller does not see.
    const QVariant localSeq = companyTakesTheDevicesContactNumber();
    ASSERT_TRUE(localSeq.isValid());
    const QString companyCustomer = firstCompanyCustomer();
    data.db().execute(u"UPDATE versao SET ImportaCadastros = 'S'");
    ASSERT_EQ(run(UpdateMode::CargaInicialCadastros), UpdateOutcome::Completed)
        << messages.texts().join('\n').toStdString();

    EXPECT_EQ(column("SELECT contato_nome FROM contatos WHERE seq = ?", {localSeq}), QStringList{"Novo da Empresa"});
    EXPECT_EQ(column("SELECT contato_nome FROM contatos WHERE cliente = ?", {kMain}), QStringList{"Marta"});
    EXPECT_GT(rows("SELECT seq FROM contatos WHERE cliente = ?", {kMain}), localSeq.toInt());
}

// The same between two full loads: the company's contact comes with a change of
// its customer and takes the number of the device's contact, which stays.
TEST_F(CustomerReloadTest, AnIncrementalContactTakesANumberWithoutReplacingTheDevicesContact)
{
    const QVariant localSeq = companyTakesTheDevicesContactNumber();
    ASSERT_TRUE(localSeq.isValid());
    const QString companyCustomer = firstCompanyCustomer();
    backOffice({"cliente-nome", companyCustomer, "Nome Novo"});
    ASSERT_EQ(run(UpdateMode::AtualizaSistema), UpdateOutcome::Completed) << messages.texts().join('\n').toStdString();

    EXPECT_EQ(column("SELECT nome FROM cp WHERE codigo = ?", {companyCustomer}), QStringList{"Nome Novo"});
    EXPECT_EQ(column("SELECT contato_nome FROM contatos WHERE seq = ?", {localSeq}), QStringList{"Novo da Empresa"});
    EXPECT_EQ(column("SELECT contato_nome FROM contatos WHERE cliente = ?", {kMain}), QStringList{"Marta"});
}
