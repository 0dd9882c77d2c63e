/*
 * Takes the presenter of the customer form through opening, editing, saving, cancelling, deleting
 * and closing, with no window, and checks both what the form holds and what the tables hold
 * afterwards. save() returns the page and field to correct, or nothing when it worked, so
 * EXPECT_FALSE(form.save()) means a successful save. Answers to questions are queued in the
 * message service before the call that asks them. Tests that change the settings in parametros
 * call create() again before they go on. Edits live in the form until save() writes them, so many
 * checks compare the two sides.
 */
#include "common/scriptedmessageservice.h"
#include "common/sessionsettings.h"
#include "customers/customercredit.h"
#include "customers/customerregistrationpresenter.h"
#include "lookups/lookupmodel.h"
#include "store/audit.h"
#include "support/customerfixture.h"
#include "support/testhome.h"
#include "support/warninglog.h"

#include <QSignalSpy>

#include <gtest/gtest.h>
#include <limits>

using namespace fv;
using customers::CustomerFocus;
using customers::CustomerPage;
using Presenter = customers::CustomerRegistrationPresenter;
using State = Presenter::State;

namespace {

// The tables of the customer list plus those for contacts, dependants, sellers' areas and prices,
// and vehicles. It is called while the fixture's members are being built, before SetUp() runs.
QStringList registrationTables()
{
    return test::customerFixtureTables() +
           QStringList{"contatos", "relacionamentocp", "vendedoruf", "tabelaprecosvendedor", "veiculos"};
}

// Every test gets its own database and form. The order of the members matters: audit refers to the
// database, the session and the messages, and the form refers to all four, so it is built last and
// destroyed first.
class CustomerRegistrationTest : public testing::Test {
protected:
    void SetUp() override
    {
        test::seedCustomers(*db);
        // Customer 00001 gets what later tests count on: three contacts, 00002 as its dependant,
        // and credit figures that add up, 300 owed and 700 available within a limit of 1000.
        db->executeScript(
            u"INSERT INTO parametros (filial, GeraIDNaIclusao, AutoNumeracaoCP, UtilizaTabelaPrecos, "
            u"TabelaPrecosPorClasse, DoAuditoria) VALUES ('00', 'Não', 'Sim', 'Sim', 'Não', 'Não');"
            u"INSERT INTO empresas (Codigo, filial, Empresa, UF) VALUES ('010', '00', 'Vesmarino', 'CE');"
            u"INSERT INTO tabelaprecos (Codigo, Descricao, Percentual, ValorMinimo) VALUES ('001', 'Varejo', 5, 100),"
            u" ('002', 'Atacado', 10, 500);"
            u"INSERT INTO tabelaprecosvendedor VALUES ('001', '001'), ('002', '002');"
            u"INSERT INTO contatos (cliente, contato_nome) VALUES ('00001', 'Ana'), ('00001', 'Bia'), ('00001', "
            u"'Caio');"
            u"INSERT INTO relacionamentocp (cliente, clienterel) VALUES ('00001', '00002');"
            u"UPDATE cp SET debitopendente = 300, limitecredito = 1000, saldoatual = 700 WHERE codigo = '00001';");
        // Names the branch of the parametros and empresas rows above, and is set before create()
        // so that the form can find them.
        session.filialAtual = "00";
        form.create();
    }

    int count(const QString &sql) { return db->scalar(sql).toInt(); }
    // Clears the messages so that a test compares only those it caused itself. ASSERT needs a void
    // function and leaves only this helper when it fails, not the test that called it.
    void startNew()
    {
        ASSERT_TRUE(form.newCustomer());
        messages.clear();
    }
    // Works also while the form holds unsaved edits; tests that loop over cases open the same
    // customer again without saving or cancelling.
    void open(const QString &codigo)
    {
        ASSERT_TRUE(form.openCustomer(codigo));
        messages.clear();
    }
    // A new company customer that passes every check.
    void fillNew(const QString &document = "11.444.777/0001-61")
    {
        startNew();
        // A new record starts as a company, so the company document given here suits its mask
        // without setting the person type first.
        ASSERT_TRUE(form.setValue("cnpj", document));
        ASSERT_TRUE(form.setValue("nome", "Armazém Novo"));
    }

    test::TestHome home;
    std::unique_ptr<store::Database> db = home.createDatabaseWithTables(registrationTables());
    SessionSettings session;
    ScriptedMessageService messages;
    store::Audit audit{*db, session, messages};
    Presenter form{*db, messages, session, audit};
};

} // namespace

TEST_F(CustomerRegistrationTest, ANewCustomerStartsWithItsDefaultsAndFollowsItsPersonType)
{
    startNew();
    EXPECT_EQ(form.state(), State::Insert);
    EXPECT_EQ(form.value("TipoPessoa"), "J");
    EXPECT_EQ(form.value("cliente"), "True");
    EXPECT_EQ(form.value("Categoria"), "C");
    EXPECT_EQ(form.value("tp_cliente"), "R");
    // The state is that of the company row for the current branch, seeded in SetUp().
    EXPECT_EQ(form.value("uf"), "CE");
    EXPECT_EQ(form.value("datacadastro"), QDate::currentDate().toString(Qt::ISODate));
    EXPECT_EQ(form.value("codigo").toString(), ""); // numbered when saved
    EXPECT_EQ(form.statusText(), "Inserindo o Registro corrente...");
    EXPECT_EQ(form.caption(), "Cadastro de Clientes");
    const customers::CustomerEnabling on = form.enabling();
    EXPECT_TRUE(on.tipoPessoa);
    EXPECT_FALSE(on.codigo);
    // Contacts and credit belong to a stored customer, so both pages stay closed until the first
    // save.
    EXPECT_FALSE(on.pages[int(CustomerPage::Contatos)]);
    EXPECT_FALSE(on.pages[int(CustomerPage::Credito)]);
    // Commands not named here take the defaults of the struct and are compared as well.
    EXPECT_EQ(form.commands(), (customers::CustomerCommands{.salvar = true, .cancelar = true, .fechar = false}));
    EXPECT_EQ(form.personType().documentMask, "00.000.000/0000-00;_");

    // Typed while the record is still a company, so that the change of type has a document to
    // remove.
    ASSERT_TRUE(form.setValue("cnpj", "11.444.777/0001-61"));
    ASSERT_TRUE(form.setValue("TipoPessoa", "F"));
    EXPECT_EQ(form.value("cnpj").toString(), ""); // the document follows the new mask
    EXPECT_EQ(form.personType().documento, "CPF");
    EXPECT_EQ(form.personType().cgf, "Identidade");
    EXPECT_EQ(form.personType().im, "Orgão Emissor");
    EXPECT_EQ(form.personType().documentMask, "000.000.000-00;_");
}

TEST_F(CustomerRegistrationTest, TheDocumentIsCheckedAsItIsTyped)
{
    // taken is what setValue() returns and kept is what the field holds afterwards, and the two
    // are independent. Wrong check digits are taken with a message, a letter is refused and the
    // field left empty, a duplicate is refused yet stays in the field.
    struct Case {
        QString tipo, typed;
        bool taken;
        QVariant kept;
        QString message;
    };
    // For 11.444.777/0001 the weighted sum is 214, which leaves 5 when divided by 11, so the first
    // check digit is 11 - 5 = 6. With it the second sum is 230, the remainder 10 and the digit 1.
    // The document must end in 61, and 16 is reported.
    const Case cases[] = {
        {"J", "11.444.777/0001-61", true, "11.444.777/0001-61", {}},
        {"J", "11.444.777/0001-16", true, "11.444.777/0001-16", "CNPJ incorreto, 11.444.777/0001-16 verifique!"},
        {"F", "111.111.111-11", true, "111.111.111-11", {}}, // one repeated digit passes
        {"F", "123.456.789-08", true, "123.456.789-08", "CPF incorreto, 123.456.789-08 verifique!"},
        {"F", "12A.456.789-09", false, QString(),
         "O Valor digitado : 12A.456.789-09 Não corresponde a um CPF/CNPJ Válido! Averigue."},
        // A duplicate is refused but stays as typed, to be corrected.
        {"J", "11.222.333/0001-81", false, "11.222.333/0001-81",
         "CNPJ já utilizado no Registro : \r\nCódigo : 00001 \r\nRazão Social : Mercearia Ana Maria \r\nCNPJ : "
         "11.222.333/0001-81 "},
        {"F", "123.456.789-09", false, "123.456.789-09",
         "CPF já utilizado no Registro : \r\nCódigo : 00003 \r\nRazão Social : João 50% Desconto \r\nCNPJ : "
         "123.456.789-09 "},
        {"F", "..-", true, QString(), {}}, // a mask left blank is no document
    };
    for (const Case &c : cases) {
        startNew();
        // Comes before the document, because a change of type empties that field.
        ASSERT_TRUE(form.setValue("TipoPessoa", c.tipo));
        EXPECT_EQ(form.setValue("cnpj", c.typed), c.taken) << c.typed.toStdString();
        // Compared as text, so an absent value and an empty one count as the same.
        EXPECT_EQ(form.value("cnpj").toString(), c.kept.toString()) << c.typed.toStdString();
        EXPECT_EQ(messages.texts(), c.message.isEmpty() ? QStringList{} : QStringList{c.message})
            << c.typed.toStdString();
    }

    // A customer's own document is no duplicate of itself.
    open("00001");
    EXPECT_TRUE(form.setValue("cnpj", "11.222.333/0001-81"));
    EXPECT_TRUE(messages.texts().isEmpty());
}

TEST_F(CustomerRegistrationTest, TheCodeOfANewCustomerComesFromItsDocumentOrTheOtherCodes)
{
    fillNew("11.444.777/0001-61");
    // An empty result is the success here; the messages are printed only when a refusal came back
    // instead.
    ASSERT_FALSE(form.save()) << messages.texts().join(" | ").toStdString();
    // The code is 11444777 followed by 01, ten characters drawn from a document of fourteen
    // digits.
    EXPECT_EQ(form.value("codigo"), "1144477701");
    EXPECT_EQ(form.state(), State::Browse);

    // Customer 00003 holds the document used next, which would be refused as a duplicate while
    // that row exists.
    db->execute(u"DELETE FROM cp WHERE codigo = '00003'");
    startNew();
    form.setValue("TipoPessoa", "F");
    form.setValue("cnpj", "123.456.789-09");
    form.setValue("nome", "Pessoa");
    ASSERT_FALSE(form.save());
    // The eleven digits 12345678909 come down to a code of ten characters as well.
    EXPECT_EQ(form.value("codigo"), "1234567891");

    // An "O" customer comes after the highest "O" code.
    startNew();
    form.setValue("TipoPessoa", "O");
    form.setValue("nome", "Outro");
    ASSERT_FALSE(form.save());
    // The highest code of this type counts as 5, so the next is 6, written with leading zeros to
    // ten characters.
    EXPECT_EQ(form.value("codigo"), "0000000006");

    // The next is taken by a customer of another type: the first gap in the
    // codes taken as numbers, whatever their width (as text, "00005" would
    // come last before the long codes and give the taken 6 again).
    db->execute(u"INSERT INTO cp (codigo, nome, TipoPessoa, datacadastro) VALUES ('0000000007', 'J', 'J', ''),"
                u" ('00003', 'De Volta', 'J', '')");
    // After 6 comes 7, which the row just inserted has taken. With 00003 back in place the numbers
    // 1 to 7 are all in use, so the first gap is 8; without that row it would be 3.
    startNew();
    form.setValue("TipoPessoa", "O");
    form.setValue("nome", "Outro Mais");
    ASSERT_FALSE(form.save()) << messages.texts().join(" | ").toStdString();
    EXPECT_EQ(form.value("codigo"), "0000000008");
}

// One new record goes through the checks in turn, and each correction uncovers the next refusal.
// The returned page and field tell the form where to put the user.
TEST_F(CustomerRegistrationTest, SavingRefusesInTheOrderTheUserCorrects)
{
    // Without numbering from the document and GeraIDNaIclusao "Não", a code is required.
    startNew();
    ASSERT_TRUE(form.setValue("nome", "Sem Documento"));
    EXPECT_EQ(form.save(), (CustomerFocus{CustomerPage::Dados, "codigo"}));
    EXPECT_EQ(messages.texts(), QStringList{"O campo Código não pode ser vazio!"});
    EXPECT_EQ(form.state(), State::Insert);

    // The special condition needs a price table: the credit page is shown.
    messages.clear();
    // With a document the code can be made from it when saving, so the check on the empty code no
    // longer stops the record.
    ASSERT_TRUE(form.setValue("cnpj", "11.444.777/0001-61"));
    ASSERT_TRUE(form.setValue("CondicaoEspecial", "Sim"));
    EXPECT_TRUE(form.enabling().tabela);
    EXPECT_EQ(form.save(), (CustomerFocus{CustomerPage::Credito, "tabela"}));
    EXPECT_EQ(messages.texts(), QStringList{"Cliente sem a Condição especial\r\nVerifique!"});
    ASSERT_TRUE(form.setValue("CondicaoEspecial", "Não"));
    // Taking the special condition back leaves no price table behind, so the next save gets past
    // this check.
    EXPECT_EQ(form.value("tabela").toString(), "");

    // A name is required.
    messages.clear();
    // Spaces alone count as an empty name.
    ASSERT_TRUE(form.setValue("nome", "   "));
    EXPECT_EQ(form.save(), (CustomerFocus{CustomerPage::Dados, "nome"}));
    EXPECT_EQ(messages.texts(), QStringList{"O campo Nome / Razão Social não pode ser vazio!"});

    // One stored record with the document is enough to refuse a new one.
    messages.clear();
    ASSERT_TRUE(form.setValue("nome", "Armazém"));
    // Inserted after the document was typed, so the check made on typing could not have seen it.
    // Only the check repeated by save() can find it.
    db->execute(
        u"INSERT INTO cp (codigo, nome, cnpj, datacadastro) VALUES ('77', 'Chegou Antes', '11.444.777/0001-61', '')");
    EXPECT_EQ(form.save(), (CustomerFocus{CustomerPage::Dados, "nome"}));
    EXPECT_EQ(messages.texts(),
              QStringList{"Já existe um outro registro com este CPF/CNPJ:  \r\n\n 77 - Chegou Antes - "
                          "11.444.777/0001-61 \r\n\nVerifique!"});
    // The five seeded customers and the one inserted by hand; the refused record has added
    // nothing.
    EXPECT_EQ(count("SELECT count(*) FROM cp"), 6);
}

TEST_F(CustomerRegistrationTest, SavingRefusesADocumentWhoseCheckDigitsFail)
{
    struct Case {
        QString tipo, document, message;
    };
    const Case cases[] = {
        {"J", "11.444.777/0001-16", "CNPJ incorreto, 11.444.777/0001-16 verifique!"},
        {"F", "123.456.789-08", "CPF incorreto, 123.456.789-08 verifique!"},
    };
    for (const Case &c : cases) {
        startNew();
        ASSERT_TRUE(form.setValue("TipoPessoa", c.tipo));
        // Typing already reports the wrong digits. The messages are cleared before save(), so the
        // one compared below is the refusal of the save itself.
        form.setValue("cnpj", c.document);
        ASSERT_TRUE(form.setValue("nome", "Documento Errado"));
        messages.clear();
        EXPECT_EQ(form.save(), (CustomerFocus{CustomerPage::Dados, "cnpj"})) << c.document.toStdString();
        EXPECT_EQ(messages.texts(), QStringList{c.message});
        EXPECT_EQ(form.state(), State::Insert);
        EXPECT_EQ(form.value("cnpj").toString(), c.document); // kept, to be corrected
    }
    // Still the five seeded customers: neither case was stored.
    EXPECT_EQ(count("SELECT count(*) FROM cp"), 5);

    // A wrong document typed over a stored customer's is refused as well...
    open("00001");
    // The customer's own document with its last two digits swapped, 18 for 81.
    form.setValue("cnpj", "11.222.333/0001-18");
    messages.clear();
    EXPECT_EQ(form.save(), (CustomerFocus{CustomerPage::Dados, "cnpj"}));
    EXPECT_EQ(messages.texts(), QStringList{"CNPJ incorreto, 11.222.333/0001-18 verifique!"});
    // The refused text is only in the form; the table still has the former document.
    EXPECT_EQ(db->scalar(u"SELECT cnpj FROM cp WHERE codigo = '00001'"), "11.222.333/0001-81");

    // ...while one stored as it came is not judged again: 00002's fails its digits.
    open("00002");
    form.setValue("apelido", "ouro fino");
    EXPECT_FALSE(form.save()) << messages.texts().join(" | ").toStdString();
    // The nickname is stored in capitals although it was typed in small letters.
    EXPECT_EQ(db->scalar(u"SELECT apelido FROM cp WHERE codigo = '00002'"), "OURO FINO");
}

TEST_F(CustomerRegistrationTest, ADuplicateDocumentKeptOnAStoredCustomerIsNeverSaved)
{
    db->execute(u"INSERT INTO cp (codigo, nome, TipoPessoa, cnpj, datacadastro) "
                u"VALUES ('00009', 'Chegou Antes', 'J', '11.444.777/0001-61', '')");
    open("00001");
    // The refusal on typing does not remove the text, so the form now holds a document it must not
    // store. The save has to check again and cannot count on the earlier answer.
    EXPECT_FALSE(form.setValue("cnpj", "11.444.777/0001-61"));
    EXPECT_EQ(form.value("cnpj").toString(), "11.444.777/0001-61");
    messages.clear();
    EXPECT_EQ(form.save(), (CustomerFocus{CustomerPage::Dados, "nome"}));
    EXPECT_EQ(messages.texts(),
              QStringList{"Já existe um outro registro com este CPF/CNPJ:  \r\n\n 00009 - Chegou Antes - "
                          "11.444.777/0001-61 \r\n\nVerifique!"});
    // The refused save leaves the record open for editing, which lets the user type the right
    // document and save from here.
    EXPECT_EQ(form.state(), State::Edit);
    EXPECT_EQ(db->scalar(u"SELECT cnpj FROM cp WHERE codigo = '00001'"), "11.222.333/0001-81");

    // Its own document again: saved.
    EXPECT_TRUE(form.setValue("cnpj", "11.222.333/0001-81"));
    EXPECT_FALSE(form.save());
    EXPECT_EQ(form.state(), State::Browse);
}

TEST_F(CustomerRegistrationTest, ACodeAlreadyInUseIsRefusedInTheUsersWords)
{
    // With automatic numbering off the code is typed by hand, the only way here to give one that
    // is in use. The settings are changed in the table, so create() has to follow.
    db->execute(u"UPDATE parametros SET AutoNumeracaoCP = 'Não'");
    form.create();
    startNew();
    ASSERT_TRUE(form.setValue("codigo", "00001"));
    ASSERT_TRUE(form.setValue("nome", "Repetido"));
    test::WarningLog log;
    // The page is named but no field: the refusal comes from the database while writing, not from
    // a check on one field.
    EXPECT_EQ(form.save(), (CustomerFocus{CustomerPage::Dados, {}}));
    EXPECT_EQ(messages.texts(), QStringList{"O Registro não pode ser salvo!"});
    // The user reads a general sentence, and the cause as the database words it goes to the log
    // for whoever maintains the system.
    EXPECT_TRUE(log.lines().join(u'\n').contains(u"UNIQUE constraint failed: cp.codigo"))
        << log.lines().join(u'\n').toStdString();
    EXPECT_EQ(form.state(), State::Insert);
    EXPECT_EQ(form.value("nome"), "REPETIDO");
    // The insert must fail and may not replace the customer already stored under this code.
    EXPECT_EQ(db->scalar(u"SELECT nome FROM cp WHERE codigo = '00001'"), "Mercearia Ana Maria");
}

TEST_F(CustomerRegistrationTest, AnInactiveAgregadoIsSavedWithAWarning)
{
    open("00002"); // category "A"
    ASSERT_TRUE(form.setValue("ativo", "False"));
    // The message is a warning and no refusal: save() returns nothing to correct and the row is
    // written.
    EXPECT_FALSE(form.save());
    EXPECT_EQ(messages.texts(), QStringList{"A situação deste cliente é Inativo, averigue também seus agregados."});
    EXPECT_EQ(db->scalar(u"SELECT ativo FROM cp WHERE codigo = '00002'"), "False");
}

TEST_F(CustomerRegistrationTest, NumberingByHandAndEmptyCodes)
{
    db->execute(u"UPDATE parametros SET AutoNumeracaoCP = 'Não', GeraIDNaIclusao = 'Sim'");
    form.create();
    startNew();
    EXPECT_TRUE(form.enabling().codigo);
    // Codes 1 to 5 are in use, so 6 is offered.
    EXPECT_EQ(form.value("codigo"), "0000000006"); // the next free number, to be changed at will

    // With GeraIDNaIclusao "Sim" a customer without document may keep an empty code.
    form.setValue("codigo", "");
    form.setValue("nome", "Sem Código");
    // The same empty code is refused when GeraIDNaIclusao is "Não", so this save depends on the
    // setting made at the start.
    EXPECT_FALSE(form.save());
    // The code is stored as empty text and not as NULL, or this comparison would find no row.
    EXPECT_EQ(db->scalar(u"SELECT nome FROM cp WHERE codigo = ''"), "SEM CÓDIGO");
}

TEST_F(CustomerRegistrationTest, CancelClosesANewRecordAndRestoresAnEdit)
{
    // Connected before the first cancel and kept for the whole test, so that the count also shows
    // when no further signal comes.
    QSignalSpy closes(&form, &Presenter::closeForm);
    startNew();
    form.setValue("nome", "Desistiu");
    form.cancel();
    EXPECT_EQ(closes.size(), 1);
    EXPECT_EQ(form.state(), State::Closed);
    EXPECT_EQ(count("SELECT count(*) FROM cp"), 5);

    open("00001");
    form.setValue("nome", "Outro Nome");
    // Only the form's list loses the contact; the row stays in the table until a save.
    form.removeContact(0);
    EXPECT_EQ(form.state(), State::Edit);
    EXPECT_TRUE(form.hasPendingChanges());
    form.cancel();
    // Still one: cancelling a new record closes the form, while cancelling an edit only goes back
    // to the stored customer.
    EXPECT_EQ(closes.size(), 1);
    EXPECT_EQ(form.state(), State::Browse);
    EXPECT_EQ(form.value("nome"), "Mercearia Ana Maria");
    // The contact removed above is back, so cancelling restores the lists along with the fields.
    EXPECT_EQ(form.contactCount(), 3);
    EXPECT_FALSE(form.hasPendingChanges());
}

TEST_F(CustomerRegistrationTest, ClosingWithUnsavedChangesAsks)
{
    open("00001");
    // Without changes the form may close at once, with no question asked.
    EXPECT_TRUE(form.closeRequested());
    EXPECT_TRUE(messages.texts().isEmpty());

    form.setValue("apelido", "ana");
    EXPECT_EQ(form.value("apelido"), "ANA");
    // Queued before the call because the question is asked and answered inside closeRequested(). A
    // no keeps the form open, and the edit with it.
    messages.answer(false);
    EXPECT_FALSE(form.closeRequested());
    EXPECT_EQ(messages.texts(), QStringList{"Existem alterações ainda não salvas.\r\nDeseja sair mesmo assim?"});
    messages.answer(true);
    EXPECT_TRUE(form.closeRequested());
}

TEST_F(CustomerRegistrationTest, FieldsComposeTheAddressAndTakeTheCity)
{
    open("00001");
    form.setValue("tipologr", "RUA");
    form.setValue("logradouro", "das flores");
    form.setValue("logrnumero", "12");
    // The address is never typed here: it is put together from street type, name and number, with
    // a comma before the number.
    EXPECT_EQ(form.value("endereco"), "RUA DAS FLORES, 12");

    // The code of the municipality decides the city and the state too, so one entry sets three
    // fields.
    EXPECT_TRUE(form.setValue("municipio", "2211001"));
    EXPECT_EQ(form.value("cidade"), "Teresina");
    EXPECT_EQ(form.value("uf"), "PI");
    // An unknown code changes nothing; the municipality and the city taken before remain.
    EXPECT_FALSE(form.setValue("municipio", "9999999"));
    EXPECT_EQ(messages.texts(), QStringList{"Município não encontrado: 9999999"});
    EXPECT_EQ(form.value("municipio"), "2211001");
    EXPECT_EQ(form.value("cidade"), "Teresina");

    // Texts are cut to their column's width, as the edits do.
    EXPECT_EQ(form.maxLength("nome"), 60);
    // One letter more than the column holds: the last is cut and the rest are put in capitals.
    form.setValue("nome", QString(61, u'x'));
    EXPECT_EQ(form.value("nome").toString(), QString(60, u'X'));
}

// Typed text loses what would steer a terminal or the text's direction (a memo
// keeps its line breaks), and a cut to the column's width keeps whole characters.
TEST_F(CustomerRegistrationTest, TypedTextKeepsNoSteeringCharactersAndWholeCharacters)
{
    // This character lies outside the first 65536, so QString stores it as two units. After 59
    // letters it would fill places 60 and 61, and a plain cut at 60 would leave half of it; the
    // whole character goes and 59 letters stay. After 58 letters it ends exactly at 60 and is
    // kept.
    const QString face = QStringLiteral("\U0001F600");
    const struct {
        const char *column;
        // Only the steering characters themselves are removed. The escape goes, but the "[2J"
        // after it is ordinary text and stays. A line break is lost in a one-line field and kept
        // in the memo, which also keeps its small letters.
        QString typed, kept;
    } cases[] = {
        {"nome", QStringLiteral("\x1b[2J\x1b[31mMercearia\u202E Ana\x1b[0m"), "[2J[31MMERCEARIA ANA[0M"},
        {"apelido", QStringLiteral("Ana\r\nBia\u2066"), "ANABIA"},
        {"historico", QStringLiteral("linha 1\r\nlinha 2\x07"), "linha 1\r\nlinha 2"},
        {"nome", QString(59, u'a') + face, QString(59, u'A')},
        {"nome", QString(58, u'a') + face, QString(58, u'A') + face},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.column);
        open("00001");
        form.setValue(c.column, c.typed);
        EXPECT_EQ(form.value(c.column).toString(), c.kept);
    }
    // A contact's note is a memo too.
    open("00001");
    // Column 8 is the note, where the line break survives while the escape and the bell are
    // dropped. Column 0, used below, is the contact's name, and unlike the customer's name it is
    // not put in capitals.
    ASSERT_TRUE(form.setContactValue(0, 8,
                                     QStringLiteral("ligar\n\x1b]0;x\x07"
                                                    "depois")));
    EXPECT_EQ(form.contactValue(0, 8).toString(), "ligar\n]0;xdepois");
    ASSERT_TRUE(form.setContactValue(0, 0, QStringLiteral("Ana\u202Ezil")));
    EXPECT_EQ(form.contactValue(0, 0).toString(), "Anazil");
}

// The credit columns are the server's: every order carries them to it, so
// nothing typed reaches them, nor the file, and the record stays unchanged.
TEST_F(CustomerRegistrationTest, TheCreditColumnsAreNotTyped)
{
    // The last case is the first column again in other letter case: the refusal must not depend on
    // how the name is written.
    const struct {
        const char *column, *caption;
        double stored;
    } cases[] = {{"limitecredito", "Limite de Crédito", 1000},
                 {"debitopendente", "Em Aberto", 300},
                 {"saldoatual", "Disponível", 700},
                 {"LimiteCredito", "Limite de Crédito", 1000}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.column);
        open("00001");
        EXPECT_FALSE(form.setValue(c.column, 5000.0));
        EXPECT_EQ(messages.texts(), QStringList{QStringLiteral("O campo %1 é informado pelo servidor e não pode ser "
                                                               "alterado.")
                                                    .arg(QString::fromUtf8(c.caption))});
        EXPECT_EQ(form.value(c.column).toDouble(), c.stored);
        // A refused value does not even begin an edit, so closing the form afterwards would ask
        // nothing.
        EXPECT_EQ(form.state(), State::Browse);
        EXPECT_FALSE(form.hasPendingChanges());
        messages.clear();
    }
    // Nor on a new customer, which starts with none.
    startNew();
    EXPECT_FALSE(form.setValue("limitecredito", 5000.0));
    EXPECT_EQ(form.value("limitecredito").toDouble(), 0);
    ASSERT_TRUE(form.setValue("cnpj", "11.444.777/0001-61"));
    ASSERT_TRUE(form.setValue("nome", "Armazém Novo"));
    // The refusal does not spoil the record: the new customer can still be saved, and its limit is
    // stored as zero.
    ASSERT_EQ(form.save(), std::nullopt) << messages.texts().join(" | ").toStdString();
    EXPECT_EQ(db->scalar(u"SELECT limitecredito FROM cp WHERE codigo = '1144477701'").toDouble(), 0);
}

// The credit page shows the server's position alone: zero until it answers
// and for a figure it leaves out.
TEST(CustomerCreditPage, FiguresAreTheServersPosition)
{
    using customers::CreditFigures;
    using customers::CreditPageFigures;
    EXPECT_EQ(customers::creditPageFigures(std::nullopt), (CreditPageFigures{0, 0, 0, 0}));
    // Five figures come in and four are shown. The third, 250, has no place on the page; the
    // others pass through unchanged and nothing is worked out from them.
    EXPECT_EQ(customers::creditPageFigures(CreditFigures{1234.5, 300.0, 250.0, 50.0, 934.5}),
              (CreditPageFigures{1234.5, 300, 50, 934.5}));
    // The two figures left out turn into 0, and they do not blank or alter those the server did
    // give.
    EXPECT_EQ(customers::creditPageFigures(CreditFigures{800.0, std::nullopt, 10.0, std::nullopt, 800.0}),
              (CreditPageFigures{800, 0, 0, 800}));
}

// Numbers and dates take only real values; the refusal names the field and
// the record keeps what it had, also once saved.
TEST_F(CustomerRegistrationTest, NumbersAndDatesRefuseWhatIsNoValue)
{
    const struct {
        const char *column;
        // A QVariant, because the edits may hand over text or a number: infinity arrives here as a
        // double, "NaN" as text.
        QVariant typed;
        QString message; // empty: taken
        // For a refused value this is what 00001 had before: no discount, no birth date, and its
        // registration date. For one that is taken it is the converted form: "12,5" becomes 12.5
        // and "15/07/1980" becomes 1980-07-15.
        QVariant kept;
    } cases[] = {
        {"desconto",
         "1e309",
         "O Valor digitado : 1e309 Não corresponde a um número válido para o campo Descto Padrão (%)! Averigue.",
         {}},
        {"desconto",
         "abc",
         "O Valor digitado : abc Não corresponde a um número válido para o campo Descto Padrão (%)! Averigue.",
         {}},
        {"desconto",
         std::numeric_limits<double>::infinity(),
         "O Valor digitado : inf Não corresponde a um número válido para o campo Descto Padrão (%)! Averigue.",
         {}},
        {"desconto",
         "NaN",
         "O Valor digitado : NaN Não corresponde a um número válido para o campo Descto Padrão (%)! Averigue.",
         {}},
        {"desconto", "-50", "O campo Descto Padrão (%) não pode ser negativo! Averigue.", {}},
        {"nascimento",
         "0000-00-00",
         "O Valor digitado : 0000-00-00 Não corresponde a uma data válida para o campo Nascimento! Averigue.",
         {}},
        {"nascimento",
         "2024-02-30",
         "O Valor digitado : 2024-02-30 Não corresponde a uma data válida para o campo Nascimento! Averigue.",
         {}},
        {"datacadastro", "2026-13-01",
         "O Valor digitado : 2026-13-01 Não corresponde a uma data válida para o campo Data Cadastro! Averigue.",
         "2026-01-10"},
        // Real values are kept as the column holds them.
        {"desconto", "1500.5", {}, 1500.5},
        {"desconto", "12,5", {}, 12.5},
        {"desconto", 0.0, {}, 0.0},
        {"nascimento", "2024-02-29", {}, "2024-02-29"},
        {"nascimento", "15/07/1980", {}, "1980-07-15"},
        {"nascimento", "", {}, ""},
    };
    // Every case opens and saves the same customer, so a value taken by one is still stored when
    // the next begins. The refusals for a column therefore stand before its accepted values, or
    // the blank they expect would be gone.
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.column) + " = " + c.typed.toString().toStdString());
        open("00001");
        EXPECT_EQ(form.setValue(c.column, c.typed), c.message.isEmpty());
        EXPECT_EQ(messages.texts(), c.message.isEmpty() ? QStringList() : QStringList{c.message});
        EXPECT_EQ(form.value(c.column), c.kept);
        messages.clear();
        // Saving must work after a refusal too, which shows that nothing of the refused value is
        // left in the record.
        ASSERT_EQ(form.save(), std::nullopt) << messages.texts().join(" | ").toStdString();
        // A column name cannot be a bound parameter, so it is put into the statement; the names
        // come from the list above.
        EXPECT_EQ(db->scalar(QStringLiteral("SELECT %1 FROM cp WHERE codigo = '00001'").arg(c.column)), c.kept);
    }
}

TEST_F(CustomerRegistrationTest, BecomingAnAgregadoAsksTwiceWhenItHasDependants)
{
    open("00001");
    ASSERT_EQ(form.relationshipCount(), 1);
    // A single no ends it at the first question. The next attempt gets a yes and then a no, and
    // must leave the category and the dependant just as untouched.
    messages.answer(false);
    EXPECT_FALSE(form.setValue("Categoria", "A"));
    EXPECT_EQ(form.value("Categoria"), "C");
    messages.answer(true);
    messages.answer(false);
    EXPECT_FALSE(form.setValue("Categoria", "A"));
    EXPECT_EQ(form.value("Categoria"), "C");
    EXPECT_EQ(form.relationshipCount(), 1);

    messages.clear();
    messages.answer(true);
    messages.answer(true);
    EXPECT_TRUE(form.setValue("Categoria", "A"));
    EXPECT_EQ(messages.texts(),
              (QStringList{"Ao alterar a Categoria de Cliente para Agregado, o relacionamento \r\nserá "
                           "perdido e o crédito zerado, deseja continuar?",
                           "Tem certeza?"}));
    EXPECT_EQ(form.relationshipCount(), 0);
    EXPECT_EQ(form.value("saldoatual").toDouble(), 0);
    // The available credit goes to 0, and the limit drops from 1000 to the 300 still owed and not
    // to zero.
    EXPECT_EQ(form.value("limitecredito").toDouble(), 300); // never below the debit
    EXPECT_FALSE(form.enabling().limite);
    EXPECT_FALSE(form.enabling().relationships);
    EXPECT_FALSE(form.save());
    // The dependant left the form's list when the category changed, and its row leaves the table
    // with the save.
    EXPECT_EQ(count("SELECT count(*) FROM relacionamentocp WHERE cliente = '00001'"), 0);

    // Without dependants nothing is asked.
    messages.clear();
    open("00003");
    EXPECT_TRUE(form.setValue("Categoria", "A"));
    EXPECT_TRUE(messages.texts().isEmpty());
}

TEST_F(CustomerRegistrationTest, ContactsWaitForTheCustomerAndSaveWithIt)
{
    startNew();
    // A contact is stored under its customer's code, and this customer has not been saved yet.
    EXPECT_FALSE(form.addContact());
    EXPECT_EQ(messages.texts(), QStringList{"Salve primeiramente o Cadastro do Cliente para Adicionar seus contatos"});

    open("00003");
    ASSERT_TRUE(form.addContact());
    form.setContactValue(0, 0, "Marta");
    form.setContactValue(0, 1, "Compras");
    ASSERT_TRUE(form.addContact()); // left without a name: not kept
    EXPECT_FALSE(form.save());
    EXPECT_EQ(db->query(u"SELECT contato_nome, contato_funcao FROM contatos WHERE cliente = '00003'").size(), 1);
    EXPECT_EQ(db->scalar(u"SELECT contato_funcao FROM contatos WHERE cliente = '00003'"), "Compras");
    // The nameless row is gone from the form as well, so the form and the table agree after the
    // save.
    EXPECT_EQ(form.contactCount(), 1);
}

TEST_F(CustomerRegistrationTest, AFailedSaveLeavesTheFileAndTheEditsAsTheyWere)
{
    // The edits below do not touch the dependants, yet the save must run into this trigger, so it
    // writes them again even when unchanged. ABORT undoes only the statement that failed; the name
    // and the contacts return to their former state only if the save undoes its whole work.
    db->execute(
        u"CREATE TRIGGER refuse BEFORE INSERT ON relacionamentocp BEGIN SELECT RAISE(ABORT, 'sem espaço'); END");
    open("00001");
    form.setValue("nome", "Nome Novo");
    form.removeContact(1);
    test::WarningLog log;
    EXPECT_EQ(form.save(), (CustomerFocus{CustomerPage::Dados, {}}));
    EXPECT_EQ(messages.texts(), QStringList{"O Registro não pode ser salvo!"}); // the engine's cause is logged
    EXPECT_TRUE(log.lines().join(u'\n').contains(u"sem espaço"));
    EXPECT_EQ(form.state(), State::Edit);
    EXPECT_EQ(form.value("nome"), "NOME NOVO");
    // The form keeps what the user did, two contacts and the new name, while the table still has
    // three and the old one. The user can try again without typing anything twice.
    EXPECT_EQ(form.contactCount(), 2);
    EXPECT_EQ(db->scalar(u"SELECT nome FROM cp WHERE codigo = '00001'"), "Mercearia Ana Maria");
    EXPECT_EQ(count("SELECT count(*) FROM contatos WHERE cliente = '00001'"), 3);
    EXPECT_EQ(count("SELECT count(*) FROM relacionamentocp WHERE cliente = '00001'"), 1);

    // A delete the engine refuses says the same.
    db->execute(u"CREATE TRIGGER keep BEFORE DELETE ON contatos BEGIN SELECT RAISE(ABORT, 'protegido'); END");
    // Drops the edits of the failed save, so that the deletion starts from the stored customer.
    form.cancel();
    messages.clear();
    messages.answer(true);
    messages.answer(true);
    EXPECT_FALSE(form.remove());
    // Places 0 and 1 hold the two questions, answered yes in advance; the refusal is the third
    // message.
    EXPECT_EQ(messages.texts().value(2), "O Registro não pode ser salvo!");
    EXPECT_EQ(count("SELECT count(*) FROM cp WHERE codigo = '00001'"), 1);
}

TEST_F(CustomerRegistrationTest, DependantsAreCheckedAsTheyAreChosen)
{
    // Adds two customers in category "A", which a dependant must have. 00006 is free, and 00007 is
    // already related to 00003.
    db->executeScript(u"INSERT INTO cp (codigo, nome, cliente, Categoria, datacadastro) VALUES"
                      u" ('00006', 'Filial Norte', 'True', 'A', ''), ('00007', 'Filial Sul', 'True', 'A', '');"
                      u"INSERT INTO relacionamentocp (cliente, clienterel) VALUES ('00003', '00007');");
    open("00001");
    // An edit left pending on purpose: the checks below query other customers, and none of them
    // may disturb it.
    form.setValue("apelido", "pendente");
    struct Case {
        QString code, message;
    };
    // One code for each reason: 00001 and 00003 are not in category "A", 00004 is a supplier,
    // 00002 is already in this customer's list and 00007 belongs to another.
    const Case refused[] = {
        {"00001", "Para Adicionar um novo relacionamento o Registro deve estar na Categoria - Agregado."}, // itself
        {"00003", "Para Adicionar um novo relacionamento o Registro deve estar na Categoria - Agregado."},
        {"00004", "Código não encontrado na situação de cliente"},
        {"00002", "Relacionamento para este cliente já existe!"},
        {"00007", "Cliente já Relacionado com o Código 00003, não será possível adicioná-lo."},
    };
    // All refused codes are tried in this one row, which stays in place after a refusal and
    // finally takes 00006.
    const int row = form.addRelationship();
    for (const Case &c : refused) {
        messages.clear();
        EXPECT_FALSE(form.setClienteRel(row, c.code)) << c.code.toStdString();
        EXPECT_EQ(messages.texts(), QStringList{c.message}) << c.code.toStdString();
    }
    // A refused dependant costs the customer none of its other edits.
    EXPECT_EQ(form.value("apelido"), "PENDENTE");

    // An inactive dependant may still be related; its own save warns about it.
    db->execute(u"UPDATE cp SET ativo = 'False' WHERE codigo = '00006'");
    messages.clear();
    EXPECT_TRUE(form.setClienteRel(row, "00006"));
    EXPECT_TRUE(messages.texts().isEmpty());
    EXPECT_EQ(form.relationship(row).nome, "Filial Norte");
    form.addRelationship(); // left empty: not kept
    EXPECT_FALSE(form.save());
    // The seeded 00002 and the new 00006; the row left empty is not stored.
    EXPECT_EQ(db->query(u"SELECT clienterel FROM relacionamentocp WHERE cliente = '00001' ORDER BY id").size(), 2);
    EXPECT_EQ(db->scalar(u"SELECT apelido FROM cp WHERE codigo = '00001'"), "PENDENTE");

    // Removing a dependant and choosing it again in the same edit is no conflict with itself.
    form.removeRelationship(0);
    // The removal is not saved yet, so the table still relates 00002 to this customer. The check
    // must go by the rows in the form, or it would refuse the code.
    EXPECT_TRUE(form.setClienteRel(form.addRelationship(), "00002"));
}

TEST_F(CustomerRegistrationTest, DeletingRefusesReferencedCustomersAndAsksTwice)
{
    // One movement naming 00003 is enough to protect it from being deleted.
    db->execute(u"INSERT INTO movim (xref, cp, Emissao, EntradaSaida, DataLancamento, DataAlteracao, Hora) "
                u"VALUES ('X1', '00003', '', '', '', '', '')");
    QSignalSpy closes(&form, &Presenter::closeForm);
    open("00003");
    // No answer is queued, because the refusal comes before any question.
    EXPECT_FALSE(form.remove());
    EXPECT_EQ(messages.texts(),
              QStringList{"O registro não pode ser excluído! \r\nExistem movimentações que o referenciam. "});

    open("00001");
    // Yes to the first question and no to the second: both are needed, so nothing is deleted.
    messages.answer(true);
    messages.answer(false);
    EXPECT_FALSE(form.remove());
    EXPECT_EQ(count("SELECT count(*) FROM cp WHERE codigo = '00001'"), 1);

    messages.clear();
    messages.answer(true);
    messages.answer(true);
    EXPECT_TRUE(form.remove());
    EXPECT_EQ(messages.texts(), (QStringList{"Excluir o registro corrente?", "Tem certeza?", "Registro excluído!"}));
    EXPECT_EQ(count("SELECT count(*) FROM cp WHERE codigo = '00001'"), 0);
    // Contacts and dependants go with their customer; otherwise their rows would name a code that
    // no longer exists.
    EXPECT_EQ(count("SELECT count(*) FROM contatos WHERE cliente = '00001'"), 0);
    EXPECT_EQ(count("SELECT count(*) FROM relacionamentocp WHERE cliente = '00001'"), 0);
    // Only the deletion that succeeded closes the form. The two that stopped earlier sent no
    // signal.
    EXPECT_EQ(closes.size(), 1);
}

TEST_F(CustomerRegistrationTest, TheSellersPriceTablesFollowTheSeller)
{
    open("00001"); // seller 001
    ASSERT_EQ(form.priceTables()->rowCount(), 1);
    EXPECT_EQ(form.priceTables()->descriptionOf("001"), "Varejo");
    // The list is filled again as soon as the seller changes, with no save in between. The row
    // count stays 1, so the description is what tells the two lists apart.
    form.setValue("vendedor", "002");
    ASSERT_EQ(form.priceTables()->rowCount(), 1);
    EXPECT_EQ(form.priceTables()->descriptionOf("002"), "Atacado");
}

TEST_F(CustomerRegistrationTest, TheCaptionNamesTheCustomerAndItsMain)
{
    open("00001");
    EXPECT_EQ(form.caption(), "Cadastro de Clientes -  [ C-00001-Mercearia Ana Maria]");
    // As for a new record, commands left unnamed are compared at their defaults; a stored,
    // unedited customer can be deleted, refreshed and printed.
    EXPECT_EQ(form.commands(),
              (customers::CustomerCommands{.novo = true, .excluir = true, .refresh = true, .imprimir = true}));
    open("00004"); // a supplier
    // The caption goes back to the bare title, so nothing of the customer shown before may remain
    // in it.
    EXPECT_EQ(form.caption(), "Cadastro de Clientes");
}
