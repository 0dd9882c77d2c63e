/*
 * Follows an order number from reservation through numbering to release, then checks quotation
 * approval and the label shown for a customer. The state lives in the database: a reservation adds
 * a row to auxmovim, numeraLancamento fills it in, and liberaNumeroPedido removes it. The steps of
 * the first test therefore depend on each other and cannot be reordered.
 */
#include "orders/ordernumbering.h"
#include "support/testhome.h"

#include <gtest/gtest.h>

using namespace fv;
using namespace fv::orders;

TEST(OrderNumbering, ReservationsNumberingAndRelease)
{
    test::TestHome home;
    auto db = home.createDatabaseWithTables({"movim", "auxmovim", "cp", "relacionamentocp"});
    Reservation reservation;
    reservation.filial = "01";
    // The number is the new row's id padded with zeros to eight digits: id 1 gives 00000001, and
    // id 123 further down gives 00000123.
    const QString first = reservaNumeroPedido(*db, reservation);
    EXPECT_EQ(first, "00000001");
    // A row that is only reserved has a null seloserie and Controle A. Numbering changes the A to
    // I.
    EXPECT_TRUE(db->scalar(u"select seloserie from auxmovim where id_movim = 1").isNull());
    EXPECT_EQ(db->scalar(u"select Controle from auxmovim where id_movim = 1").toString(), "A");

    // Reserved rows do not count: the first numbered order is 1.
    EXPECT_EQ(getProxNFiscal(*db, "01", "010", "VEN"), 1);
    numeraLancamento(*db, {first, "000001", "PED", "VEN", "False"});
    // In SQL, joining a null gives null, so this one comparison fails if any of the three columns
    // was left unset.
    EXPECT_EQ(db->scalar(u"select xref || nfiscal || Controle from auxmovim where id_movim = 1").toString(),
              "00000001000001I");
    // The next number is counted per branch: 01 has used 1 and goes on to 2, while 02 still starts
    // at 1.
    EXPECT_EQ(getProxNFiscal(*db, "01", "010", "VEN"), 2);
    EXPECT_EQ(getProxNFiscal(*db, "02", "010", "VEN"), 1);
    EXPECT_EQ(getProxNFiscal(*db, "01", "010", "O'X"), 1); // quotes are bound, not spliced

    const QString second = reservaNumeroPedido(*db, reservation);
    EXPECT_EQ(second, "00000002");
    // Release deletes the reserved row, so only the numbered order is left to count.
    liberaNumeroPedido(*db, second);
    EXPECT_EQ(db->scalar(u"select count(*) from auxmovim").toInt(), 1);
    // SQLite keeps the last id given out in sqlite_sequence. With 122 there the next reservation
    // is 123, which shows that numbers follow the sequence and not the count of rows. The update
    // needs the table's entry, which the earlier reservations created.
    db->execute(u"update sqlite_sequence set seq = 122 where name = 'auxmovim'");
    EXPECT_EQ(reservaNumeroPedido(*db, reservation), "00000123");
}

TEST(OrderNumbering, QuotationApproval)
{
    test::TestHome home;
    auto db = home.createDatabaseWithTables({"movim", "auxmovim", "cp", "relacionamentocp"});
    db->execute(u"insert into movim (xref, Tipomov, ID_TipoLancamento, Emissao, EntradaSaida, DataLancamento, "
                u"DataAlteracao, Hora) values ('00000007', '', 10, '', '', '', '', '')");
    aprovaCotacao(*db, "00000007");
    // Joining the two columns checks both at once; before the approval they would read "10".
    EXPECT_EQ(db->scalar(u"select Tipomov || ID_TipoLancamento from movim").toString(), "0101");
    try {
        aprovaCotacao(*db, "00000008");
        // Reached only if the call returns normally, so approving an order that does not exist has
        // to throw.
        FAIL() << "a missing order was approved";
    } catch (const std::runtime_error &error) {
        EXPECT_STREQ(error.what(), "Problemas tentando atualizar Registro! Atualize a tela de pedidos e tente novamente.");
    }
}

TEST(OrderNumbering, CustomerLabelOfCustomersAndAggregates)
{
    test::TestHome home;
    auto db = home.createDatabaseWithTables({"movim", "auxmovim", "cp", "relacionamentocp"});
    // Three situations: a customer, an aggregate linked to that customer by the row below, and an
    // aggregate with no link.
    db->execute(u"insert into cp (codigo, nome, Categoria) values ('0000000001', 'MERCADO CENTRAL', 'C'), "
                u"('0000000002', 'FILIAL NORTE', 'A'), ('0000000003', 'SEM DONO', 'A')");
    db->execute(u"insert into relacionamentocp (cliente, clienterel) values ('0000000001', '0000000002')");
    struct Case {
        QString code, label;
        bool orphan;
    };
    // The prefix is the category of the code asked for, but a linked aggregate shows its owner's
    // code and name. Without an owner it keeps its own code, gets question marks for the name and
    // is flagged as orphan.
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
