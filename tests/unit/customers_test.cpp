/*
 * Pins down the customer rules: document check digits, customer codes, addresses, default values
 * of a new record, and links between main customers and their aggregates. The pure functions are
 * called directly with literal input, while the rules that need stored data run on a database that
 * each such test creates for itself with just the tables it names. Rows are inserted before the
 * calls, and some tests change them between calls, so the order of statements within a test
 * matters. Messages are compared in full, including accents, line breaks and trailing spaces.
 */
#include "customers/customerrules.h"
#include "customers/documents.h"
#include "customers/relationships.h"
#include "support/testhome.h"

#include <gtest/gtest.h>

using namespace fv;
using namespace fv::customers;

TEST(Documents, CheckDigitsOfCpfAndCnpj)
{
    struct Case {
        QString document;
        bool valid;
    };
    // The first CPF works out as 09: the weighted sum of 123456789 is 210, which leaves 1 modulo
    // 11 and gives 0, then 255 leaves 2 and gives 11 - 2 = 9. Wrong entries change or swap only
    // the check digits, as in 25 and 52, so a length check alone cannot reject them.
    const Case cases[] = {
        {"123.456.789-09", true},      {"123.456.789-08", false},    {"111.111.111-11", true}, // repeated digits pass
        {"529.982.247-25", true},      {"529.982.247-52", false},    {"11.222.333/0001-81", true},
        {"11.222.333/0001-80", false}, {"11.444.777/0001-61", true}, {"11.444.777/0001-16", false},
        {"12.ABC.333/0001-81", false},
    };
    // A refusal is an optional message, so an empty result means the document is accepted; the
    // streamed text tells which case failed.
    for (const Case &c : cases)
        EXPECT_EQ(!documentRefusal(c.document).has_value(), c.valid) << c.document.toStdString();
    EXPECT_EQ(documentRefusal("123.456.789-08"), "CPF incorreto, 123.456.789-08 verifique!");
    EXPECT_EQ(documentRefusal("11.222.333/0001-80"), "CNPJ incorreto, 11.222.333/0001-80 verifique!");
    EXPECT_FALSE(documentRefusal("RG 1234")); // other lengths are not checked
    // These two validators take bare digits here; ten digits, or a letter in the last place, must
    // fail.
    EXPECT_TRUE(validaCpf("12345678909"));
    EXPECT_FALSE(validaCpf("1234567890"));
    EXPECT_TRUE(validaCnpj("11222333000181"));
    EXPECT_FALSE(validaCnpj("1122233300018X"));
}

TEST(CustomerCode, FromTheDocument)
{
    // The CPF code is its first nine digits plus 1, not the check digit 0 that follows them; the
    // CNPJ code is the first eight digits plus 01.
    EXPECT_EQ(codeFromDocument("F", "123.456.789-09"), "1234567891");
    EXPECT_EQ(codeFromDocument("J", "11.222.333/0001-81"), "1122233301");
    EXPECT_EQ(codeFromDocument("J", ""), "");
    EXPECT_EQ(codeFromDocument("O", "123"), "");
}

TEST(CustomerCode, OthersAfterTheHighestOrInTheFirstGap)
{
    EXPECT_EQ(codeAfterFirstGap({}), "0000000001");
    // With 1, 2 and 5 in use the answer is 3, not 6: a gap wins over the number after the highest.
    EXPECT_EQ(codeAfterFirstGap({"0000000001", "0000000002", "0000000005"}), "0000000003");
    EXPECT_EQ(codeAfterFirstGap({"0000000001", "0000000002"}), "0000000003");

    test::TestHome home;
    auto db = home.createDatabaseWithTables({"cp"});
    // An empty table must still yield a first code. Below, rows of types J and F also occupy their
    // numbers, because codigo is shared by all types.
    EXPECT_EQ(nextOtherCode(*db), "0000000001");
    db->execute(u"insert into cp (codigo, TipoPessoa) values ('0000000001', 'O'), ('0000000002', 'J'), "
                u"('0000000004', 'F')");
    EXPECT_EQ(nextOtherCode(*db), "0000000003"); // 2 is taken: the gap after it
    db->execute(u"insert into cp (codigo, TipoPessoa) values ('0000000003', 'O')");
    EXPECT_EQ(nextOtherCode(*db), "0000000005"); // 4 is taken and there is no gap

    db->execute(u"update cp set cnpj = '123.456.789-09', nome = 'ANA' where codigo = '0000000004'");
    // The text starts with CPF because of the document's format, yet the last line is labelled
    // CNPJ, after the column that holds both kinds.
    EXPECT_EQ(
        duplicateDocument(*db, "123.456.789-09"),
        "CPF já utilizado no Registro : \r\nCódigo : 0000000004 \r\nRazão Social : ANA \r\nCNPJ : 123.456.789-09 ");
    EXPECT_FALSE(duplicateDocument(*db, "529.982.247-25"));
}

TEST(CustomerRules, Address)
{
    EXPECT_EQ(montaEndereco("RUA", "DAS FLORES", "10"), "RUA DAS FLORES, 10");
}

TEST(CustomerRules, NewRecordValues)
{
    const auto values = newCustomerValues("MG", QDateTime({2026, 12, 14}, {9, 0}));
    // Indexing by column frees the checks from the order of the returned pairs; a missing column
    // gives an invalid QVariant and fails its comparison.
    QMap<QString, QVariant> byColumn;
    for (const auto &[column, value] : values)
        byColumn.insert(column, value);
    EXPECT_EQ(byColumn.value("TipoPessoa"), QVariant("J"));
    EXPECT_EQ(byColumn.value("tp_cliente"), QVariant("R"));
    EXPECT_EQ(byColumn.value("SuspensaoIPI"), QVariant(QStringLiteral("Não")));
    EXPECT_EQ(byColumn.value("uf"), QVariant("MG"));
    // The time of 09:00 is dropped: the date is expected as ISO text.
    EXPECT_EQ(byColumn.value("datacadastro"), QVariant("2026-12-14"));
}

TEST(Relationships, OnlyFreeAggregatesJoinAMainCustomer)
{
    test::TestHome home;
    auto db = home.createDatabaseWithTables({"cp", "relacionamentocp"});
    // 2 is a free aggregate, 3 an aggregate that is not a customer, 1 and 4 are main customers,
    // and 5 becomes an aggregate of 4 through the link below.
    db->execute(u"insert into cp (codigo, nome, cliente, Categoria) values ('0000000001', 'MATRIZ', 'True', 'C'), "
                u"('0000000002', 'FILIAL', 'True', 'A'), ('0000000003', 'FORNECEDOR', 'False', 'A'), "
                u"('0000000004', 'OUTRA MATRIZ', 'True', 'C'), ('0000000005', 'LOJA', 'True', 'A')");
    db->execute(u"insert into relacionamentocp (cliente, clienterel) values ('0000000004', '0000000005')");

    using Answer = std::variant<QString, RelationshipRefusal>;
    // The variant holds the customer's name on success and a refusal otherwise.
    EXPECT_EQ(checkClienteRel(*db, "0000000002", {}), Answer(QString("FILIAL")));
    // The same code passed above; only its presence in the list of codes makes it a duplicate,
    // with no link stored in the table.
    EXPECT_EQ(checkClienteRel(*db, "0000000002", {"0000000002"}),
              Answer(RelationshipRefusal{"Relacionamento para este cliente já existe!", true}));
    EXPECT_EQ(checkClienteRel(*db, "0000000003", {}),
              Answer(RelationshipRefusal{QStringLiteral("Código não encontrado na situação de cliente")}));
    EXPECT_EQ(checkClienteRel(*db, "0000000004", {}),
              Answer(RelationshipRefusal{QStringLiteral(
                  "Para Adicionar um novo relacionamento o Registro deve estar na Categoria - Agregado.")}));
    // Pasted into the SQL as a condition, this text would match every row; it must be compared as
    // a plain value and find none.
    EXPECT_EQ(checkClienteRel(*db, "1 or 1=1", {}),
              Answer(RelationshipRefusal{QStringLiteral("Código não encontrado na situação de cliente")}));

    EXPECT_FALSE(relationshipPostRefusal(*db, "0000000002"));
    // The refusal names the main customer that already holds the aggregate, read from the stored
    // link.
    EXPECT_EQ(relationshipPostRefusal(*db, "0000000005"),
              QStringLiteral("Cliente já Relacionado com o Código 0000000004, não será possível adicioná-lo."));
}

TEST(Relationships, CustomerLabelOfCustomersAndAggregates)
{
    test::TestHome home;
    auto db = home.createDatabaseWithTables({"movim", "auxmovim", "cp", "relacionamentocp"});
    db->execute(u"insert into cp (codigo, nome, Categoria) values ('0000000001', 'MERCADO CENTRAL', 'C'), "
                u"('0000000002', 'FILIAL NORTE', 'A'), ('0000000003', 'SEM DONO', 'A')");
    db->execute(u"insert into relacionamentocp (cliente, clienterel) values ('0000000001', '0000000002')");
    struct Case {
        QString code, label;
        bool orphan;
    };
    // An aggregate keeps its own letter A but shows the code and name of its main customer, so
    // 0000000002 is labelled with 0000000001. Without a link it shows its own code, question marks
    // for the name, and is flagged as orphan.
    const Case cases[] = {
        {"0000000001", "C-0000000001-MERCADO CENTRAL", false},
        {"0000000002", "A-0000000001-MERCADO CENTRAL", false},
        {"0000000003", "A-0000000003-?????", true},
    };
    for (const Case &c : cases) {
        const ClienteRelacionado result = descricaoClienteRelacionado(*db, c.code);
        EXPECT_EQ(result.label, c.label);
        EXPECT_EQ(result.orphan, c.orphan);
    }
}
