#include "orders/orderkeys.h"
#include "orders/ordernumbering.h"
#include "support/testhome.h"

#include <gtest/gtest.h>

using namespace fv;
using namespace fv::orders;

// Follows one register through its life: reserve, number, release, then skip keys already in use.
// The expected keys depend on how many reservations were made before them.
TEST(OrderNumbering, ReservationsNumberingAndRelease)
{
    test::TestHome home;
    auto db = home.createDatabaseWithTables({"movim", "auxmovim", "cp", "relacionamentocp"});
    Reservation reservation;
    reservation.filial = "01";
    const QString first = reservaNumeroPedido(*db, reservation);
    EXPECT_EQ(first, "00000001");
    // Tested with isNull because a null and an empty text would both come out of toString as an
    // empty string.
    EXPECT_TRUE(db->scalar(u"select seloserie from auxmovim where id_movim = 1").isNull());
    EXPECT_EQ(db->scalar(u"select Controle from auxmovim where id_movim = 1").toString(), "A");

    // Reserved rows do not count: the first numbered order is 1.
    EXPECT_EQ(getProxNFiscal(*db, "01", "010", "VEN"), 1);
    numeraLancamento(*db, {first, "000001", "PED", "VEN", "False"});
    // In SQLite a null operand makes the whole concatenation null, so this one comparison also
    // shows that none of the three columns is null.
    EXPECT_EQ(db->scalar(u"select xref || nfiscal || Controle from auxmovim where id_movim = 1").toString(),
              "00000001000001I");
    // Numbers are counted per branch: branch 01 has used 1 and goes on to 2, while branch 02, with
    // no numbered order, still starts at 1.
    EXPECT_EQ(getProxNFiscal(*db, "01", "010", "VEN"), 2);
    EXPECT_EQ(getProxNFiscal(*db, "02", "010", "VEN"), 1);
    EXPECT_EQ(getProxNFiscal(*db, "01", "010", "O'X"), 1); // quotes are bound, not spliced

    const QString second = reservaNumeroPedido(*db, reservation);
    EXPECT_EQ(second, "00000002");
    liberaNumeroPedido(*db, second);
    // Two rows were reserved and the second released, so the row left is the numbered one.
    EXPECT_EQ(db->scalar(u"select count(*) from auxmovim").toInt(), 1);
    // sqlite_sequence holds the last id an autoincrement table gave out. With 122 there the next
    // row gets 123, which shows that the key comes from the register's own counter and not from
    // the highest row still present.
    db->execute(u"update sqlite_sequence set seq = 122 where name = 'auxmovim'");
    EXPECT_EQ(reservaNumeroPedido(*db, reservation), "00000123");

    // Keys of the company's orders downloaded here are skipped, never reserved.
    db->execute(u"insert into movim (xref, Emissao, EntradaSaida, DataLancamento, DataAlteracao, Hora, ID_Situacao) "
                u"values ('00000124', '', '', '', '', '', 2), ('00000125', '', '', '', '', '', 5)");
    // After 123 the counter would give 124 and then 125, but both are in movim, so the first free
    // key is 126.
    EXPECT_EQ(reservaNumeroPedido(*db, reservation), "00000126");
    // The skipped keys must leave no reservation rows behind, as such a row would stand for an
    // order that does not exist.
    EXPECT_EQ(db->scalar(u"select count(*) from auxmovim where id_movim in (124, 125)").toInt(), 0);
}

// The server gives a key that a local order holds as its provisional one: an
// order never transmitted moves, whole, to the register's next key that neither
// a local row nor the server's orders hold; its reservation (numbered or not)
// goes with it and the keys skipped are never reserved again.
TEST(OrderNumbering, AnOrderNeverTransmittedYieldsItsKeyToTheServerWhole)
{
    test::TestHome home;
    auto db = home.createDatabaseWithTables(
        {"movim", "movimmater", "movimdupls", "movimocorrencia", "movimpedido", "email", "auxmovim", "cp"});
    Reservation reservation;
    reservation.filial = "01";
    // Reserves a key and writes an order header under it, as a saved order would have. The
    // argument is ID_Situacao; 0 and 1 are the states before transmission.
    const auto addOrder = [&](int situacao) {
        const QString xref = reservaNumeroPedido(*db, reservation);
        db->execute(u"insert into movim (xref, Filial, Tipomov, ID_Situacao, Emissao, EntradaSaida, DataLancamento, "
                    u"DataAlteracao, Hora) values (?, '01', '010', ?, '', '', '', '', '')",
                    {xref, situacao});
        return xref;
    };
    const QString numbered = addOrder(1);
    numeraLancamento(*db, {numbered, "000001", "PED", "VEN", "False"});
    const QString other = addOrder(0);
    db->execute(u"insert into movimmater (xref, codigo, data) values (?1, '10001', ''), (?1, '10002', '')", {numbered});
    db->execute(u"insert into movimdupls (Xref, parcela, Valor, Dias, Vencimento, VencOriginal) "
                u"values (?, 1, 10, 30, '', '')",
                {numbered});
    db->execute(u"insert into movimocorrencia (XRef, Obs) values (?, 'ligar')", {numbered});
    // The two orders point at each other, so the moved key stands once in xref and once in
    // xrefpedido. Both columns have to follow the move.
    db->execute(u"insert into movimpedido (xref, xrefpedido) values (?1, ?2), (?2, ?1)", {numbered, other});
    db->execute(u"insert into email (xref, assunto) values (?, 'pedido')", {numbered});
    // A row here does not keep the order from moving: with ID_Situacao 1 it still counts as not
    // transmitted, and this row moves along with the rest.
    db->execute(u"insert into transmissaopedido (Xref, Movim) values (?, '{}')", {numbered});

    // 00000003 is the next key; the server's orders bring it.
    const std::optional<KeyMove> move = yieldKeyToServer(*db, numbered, {"00000003"});
    ASSERT_TRUE(move);
    EXPECT_EQ(move->from, numbered);
    EXPECT_EQ(move->to, "00000004");
    // Each query counts the rows under one key, next to the number inserted above for the order
    // that moves.
    const struct {
        const char16_t *count;
        int rows;
    } document[] = {
        {u"select count(*) from movim where xref = ?", 1},
        {u"select count(*) from movimmater where xref = ?", 2},
        {u"select count(*) from movimdupls where Xref = ?", 1},
        {u"select count(*) from movimocorrencia where XRef = ?", 1},
        {u"select count(*) from movimpedido where xref = ?", 1},
        {u"select count(*) from movimpedido where xrefpedido = ?", 1},
        {u"select count(*) from email where xref = ?", 1},
        {u"select count(*) from transmissaopedido where Xref = ?", 1},
    };
    // The new key must have all the rows and the old one none; checking just the new key would let
    // a copy pass for a move.
    for (const auto &table : document) {
        EXPECT_EQ(db->scalar(table.count, {move->to}).toInt(), table.rows)
            << QString::fromUtf16(table.count).toStdString();
        EXPECT_EQ(db->scalar(table.count, {numbered}).toInt(), 0) << QString::fromUtf16(table.count).toStdString();
    }
    EXPECT_EQ(db->scalar(u"select ID_Situacao from movim where xref = ?", {move->to}).toInt(), 1);
    EXPECT_EQ(db->scalar(u"select count(*) from auxmovim where id_movim = 1").toInt(), 0);
    EXPECT_EQ(db->scalar(u"select filial || '/' || nfiscal || '/' || Controle || '/' || xref from auxmovim "
                         u"where id_movim = 4")
                  .toString(),
              "01/000001/I/00000004");
    EXPECT_EQ(getProxNFiscal(*db, "01", "010", "VEN"), 2) << "the number stays taken";
    // Key 3 is held by no local row, yet it is passed over, since the move has already taken the
    // register beyond it to 4.
    EXPECT_EQ(reservaNumeroPedido(*db, reservation), "00000005");
    EXPECT_EQ(keyMoveText(*move), "O pedido não transmitido 00000001 passou para a chave provisória 00000004: a "
                                  "chave 00000001 é de um pedido do servidor.");

    // Only an order never transmitted moves; an order whose reservation is gone
    // gets one from its header.
    db->execute(u"insert into movim (xref, Filial, Tipomov, ID_Situacao, Emissao, EntradaSaida, DataLancamento, "
                u"DataAlteracao, Hora) values ('00000090', '02', '010', 2, '', '', '', '', ''), "
                u"('00000091', '02', '010', 0, '', '', '', '', '')");
    // Both calls answer with no move for different reasons: 00000090 is in state 2, already
    // transmitted, and 00000099 does not exist.
    EXPECT_FALSE(yieldKeyToServer(*db, "00000090"));
    EXPECT_FALSE(yieldKeyToServer(*db, "00000099"));
    EXPECT_EQ(db->scalar(u"select count(*) from movim where xref = '00000090'").toInt(), 1);
    // This header was inserted without a reservation. The new row takes branch 02 from the header
    // and state A, because the order has no number yet.
    const std::optional<KeyMove> unreserved = yieldKeyToServer(*db, "00000091");
    ASSERT_TRUE(unreserved);
    EXPECT_EQ(
        db->scalar(u"select filial || '/' || Controle from auxmovim where id_movim = ?", {unreserved->to.toLongLong()})
            .toString(),
        "02/A");
    // 00000090 is missing from the set because of its state. Comparing sets leaves the order of
    // the keys out of the test.
    EXPECT_EQ(untransmittedOrderKeys(*db), (QSet<QString>{move->to, other, unreserved->to}));
}

TEST(OrderNumbering, QuotationApproval)
{
    test::TestHome home;
    auto db = home.createDatabaseWithTables({"movim", "auxmovim", "cp", "relacionamentocp"});
    db->execute(u"insert into movim (xref, Tipomov, ID_TipoLancamento, Emissao, EntradaSaida, DataLancamento, "
                u"DataAlteracao, Hora) values ('00000007', '', 10, '', '', '', '', '')");
    // Approval changes two columns: the empty Tipomov becomes 010 and ID_TipoLancamento goes from
    // 10 to 1, read together below as 0101.
    aprovaCotacao(*db, "00000007");
    EXPECT_EQ(db->scalar(u"select Tipomov || ID_TipoLancamento from movim").toString(), "0101");
    try {
        // An approval that finds no order must throw. If it returned quietly, FAIL would end the
        // test here.
        aprovaCotacao(*db, "00000008");
        FAIL() << "a missing order was approved";
    } catch (const std::runtime_error &error) {
        EXPECT_STREQ(error.what(), "Problemas tentando atualizar Registro! Atualize a tela de pedidos e tente novamente.");
    }
}
