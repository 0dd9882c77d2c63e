/*
 * Checks how orders are saved and loaded against a real database made for each test. The fixture
 * reserves a key, builds a full order in memory and hands it to saveOrder, which writes the tables
 * and also updates the document it was given. The tests then read the order back with loadOrder,
 * or dump the tables as text, and compare that with the document in memory. They cover new and
 * edited orders, a save that fails halfway, numbering and an unknown key.
 */
#include "orders/orderdocument.h"
#include "orders/ordernumbering.h"
#include "support/testhome.h"
#include "support/warninglog.h"

#include <gtest/gtest.h>

using namespace fv;

namespace {

// Supplies the database, a complete draft order and two ways to compare results: fileContents()
// for the tables as stored and codes() for the lines of a document.
class OrderDocumentTest : public testing::Test {
protected:
    // A new order of two materials, a service, two installments and an occurrence.
    orders::OrderDocument draft()
    {
        // The key has to be reserved first, because newOrderDocument() builds the order for an
        // existing xref. Each call of draft() reserves again, so two drafts in one test are
        // separate orders.
        orders::Reservation reservation;
        reservation.filial = "00";
        const QString xref = orders::reservaNumeroPedido(*db, reservation);
        orders::OrderDocument document = orders::newOrderDocument(*db, xref);
        for (const auto &[column, value] : std::initializer_list<std::pair<const char16_t *, QVariant>>{
                 {u"Filial", "00"}, {u"CP", "00001"}, {u"Tipo", "S"}, {u"Especie", "PED"}, {u"Serie", "VEN"},
                 {u"UtilizaSerieSaida", "False"}, {u"Emissao", "2026-12-14"}, {u"EntradaSaida", "2026-12-15"},
                 {u"DataLancamento", "2026-12-14"}, {u"DataAlteracao", "2026-12-14"}, {u"Hora", "10:00:00"},
                 {u"ID_Situacao", 0}, {u"Total", 115.5}})
            document.header.setValue(column, value);
        // The line number, item, is left unset here; saveOrder() fills it in.
        const auto line = [&](const QString &codigo, const QString &itemSaida, double qtde) {
            store::Row row = orders::emptyRowOf(*db, "movimmater");
            row.setValue(u"codigo", codigo);
            row.setValue(u"ItemSaida", itemSaida);
            row.setValue(u"qtde", qtde);
            row.setValue(u"data", "2026-12-14");
            return row;
        };
        // The service stands between the two materials, so a reload that grouped lines by kind
        // would show up as a changed order of codes.
        document.lines = {line("10001", "M", 2), line("SRV01", "S", 1), line("10002", "M", 3.5)};
        // Two installments of 57.75 add up to the header's Total of 115.5. They fall after 30 and
        // 60 days, on 2027-01-14 and 2027-02-14; the date pattern has room for a one-digit parcela
        // only.
        for (int parcela = 1; parcela <= 2; ++parcela) {
            store::Row installment = orders::emptyRowOf(*db, "movimdupls");
            installment.setValue(u"parcela", parcela);
            installment.setValue(u"Valor", 57.75);
            installment.setValue(u"Dias", 30 * parcela);
            installment.setValue(u"Vencimento", QString("2027-0%1-14").arg(parcela));
            installment.setValue(u"VencOriginal", QString("2027-0%1-14").arg(parcela));
            document.installments.append(installment);
        }
        store::Row occurrence = orders::emptyRowOf(*db, "movimocorrencia");
        occurrence.setValue(u"ID_Ocorr", 3);
        occurrence.setValue(u"Data", "2026-12-14");
        document.occurrences.append(occurrence);
        return document;
    }
    // Everything the order tables hold, as text, to see that nothing changed.
    QString fileContents()
    {
        QString dump;
        for (const char *table : {"movim", "movimmater", "movimdupls", "movimocorrencia", "auxmovim"}) {
            // Sorting by the first two columns keeps the dump from depending on the order in which
            // the engine happens to return rows, and SELECT * makes a change in any column
            // visible.
            const store::RowSet rows = db->query(QStringLiteral("SELECT * FROM %1 ORDER BY 1, 2").arg(table));
            for (int r = 0; r < rows.size(); ++r) {
                QStringList values;
                const store::Row row = rows.row(r);
                // A null gets its own mark, otherwise a null that turned into an empty text would
                // leave the dump the same.
                for (const QVariant &value : row.values())
                    values << (value.isNull() ? QStringLiteral("∅") : value.toString());
                dump += QString::fromLatin1(table) + u':' + values.join(u'|') + u'\n';
            }
        }
        return dump;
    }
    // One "codigo/qtde" text per line, in document order, so a comparison catches a lost, added,
    // moved or altered line at once. The draft gives 10001/2, SRV01/1 and 10002/3.5.
    static QStringList codes(const orders::OrderDocument &document)
    {
        QStringList found;
        for (const store::Row &line : document.lines)
            found << line.text(u"codigo") + u'/' + line.text(u"qtde");
        return found;
    }

    // Declared before db, so it is destroyed after it and the database is closed while its home
    // still exists.
    test::TestHome home;
    std::unique_ptr<store::Database> db =
        home.createDatabaseWithTables({"movim", "movimmater", "movimdupls", "movimocorrencia", "auxmovim"});
};

} // namespace

TEST_F(OrderDocumentTest, ANewOrderIsSavedWholeAndReadsBackTheSame)
{
    orders::OrderDocument document = draft();
    // The save works on the caller's document: it becomes stored, its ID_Situacao goes from 0 to 1
    // and its lines receive their numbers.
    ASSERT_TRUE(orders::saveOrder(*db, document, {}));
    EXPECT_TRUE(document.stored);
    EXPECT_EQ(document.header.value(u"ID_Situacao").toInt(), 1);
    EXPECT_EQ(document.header.text(u"NFiscal"), ""); // not numbered unless the branch asks
    for (const store::Row &line : document.lines)
        EXPECT_FALSE(line.value(u"item").isNull()); // new lines got their numbers

    // Read into a fresh document, so the checks below see what the tables hold and not what
    // draft() set.
    const orders::OrderDocument stored = orders::loadOrder(*db, document.xref());
    EXPECT_TRUE(stored.stored);
    EXPECT_EQ(codes(stored), (QStringList{"10001/2", "SRV01/1", "10002/3.5"}));
    EXPECT_TRUE(stored.isService(1));
    EXPECT_EQ(stored.installments.size(), 2);
    EXPECT_DOUBLE_EQ(stored.installments.at(1).value(u"Valor").toDouble(), 57.75);
    EXPECT_EQ(stored.occurrences.size(), 1);
    EXPECT_EQ(stored.header.value(u"Total").toDouble(), 115.5);
    // Whatever the save changes in the stored header must also be in the document in memory, or
    // the two value lists differ.
    EXPECT_EQ(stored.header.values(), document.header.values());
}

TEST_F(OrderDocumentTest, EditsReplaceTheStoredRowsOfThatOrderOnly)
{
    // A second order in the same tables, left alone from here on, to show that replacing rows is
    // limited to one xref.
    orders::OrderDocument other = draft();
    ASSERT_TRUE(orders::saveOrder(*db, other, {}));
    orders::OrderDocument document = draft();
    ASSERT_TRUE(orders::saveOrder(*db, document, {}));

    document = orders::loadOrder(*db, document.xref());
    // Kept to check that the changed line is stored under the number it had, not renumbered with
    // the new one.
    const QVariant firstItem = document.lines.at(0).value(u"item");
    document.lines[0].setValue(u"qtde", 5);
    // Changes, removes and adds a line in one save: 10001 goes from 2 to 5, 10002 leaves and 10003
    // takes the last place.
    document.lines.removeAt(2);
    store::Row added = orders::emptyRowOf(*db, "movimmater");
    added.setValue(u"codigo", "10003");
    added.setValue(u"qtde", 1);
    added.setValue(u"data", "2026-12-14");
    document.lines.append(added);
    document.installments.removeLast();
    ASSERT_TRUE(orders::saveOrder(*db, document, {}));

    const orders::OrderDocument stored = orders::loadOrder(*db, document.xref());
    EXPECT_EQ(codes(stored), (QStringList{"10001/5", "SRV01/1", "10003/1"}));
    EXPECT_EQ(stored.lines.at(0).value(u"item"), firstItem); // an edited line keeps its number
    EXPECT_EQ(stored.installments.size(), 1);
    EXPECT_EQ(codes(orders::loadOrder(*db, other.xref())), (QStringList{"10001/2", "SRV01/1", "10002/3.5"}));
}

// A save that fails in its third step (the installments) leaves the file as it
// was and the document as the user left it, ready to be corrected and saved.
TEST_F(OrderDocumentTest, AFailedSaveChangesNothingAndKeepsTheEdits)
{
    orders::OrderDocument document = draft();
    ASSERT_TRUE(orders::saveOrder(*db, document, {}));
    document.lines[0].setValue(u"qtde", 9);
    document.header.setValue(u"Total", 999.0);
    // The edits above are still only in memory, so this dump is the order as first saved.
    const QString before = fileContents();
    const orders::OrderDocument edited = document;

    // In SQLite, ABORT undoes just the failing statement and leaves the transaction open with its
    // earlier writes. The header and lines written before the installments therefore disappear
    // only if saveOrder() rolls back itself.
    db->execute(u"CREATE TRIGGER falha BEFORE INSERT ON movimdupls BEGIN SELECT RAISE(ABORT, 'disco cheio'); END");
    test::WarningLog log;
    const Result<void> saved = orders::saveOrder(*db, document, {});
    ASSERT_FALSE(saved);
    EXPECT_EQ(saved.error(), "Erro ao salvar as Parcelas. Verifique!"); // the engine's cause is only logged
    EXPECT_TRUE(log.lines().join(u'\n').contains(u"disco cheio"));
    EXPECT_EQ(fileContents(), before);
    // saveOrder() changes the document as it goes, so a failure also has to put the document back
    // to how it was passed in, with the quantity 9 and the total 999.
    EXPECT_EQ(codes(document), codes(edited));
    EXPECT_EQ(document.header.values(), edited.header.values());
    // A transaction left open would take in whatever is written next.
    EXPECT_FALSE(db->inTransaction());

    db->execute(u"DROP TRIGGER falha");
    // The same document is saved again without reloading or editing it; a half-updated one would
    // fail here or store the wrong quantity.
    ASSERT_TRUE(orders::saveOrder(*db, document, {}));
    EXPECT_EQ(codes(orders::loadOrder(*db, document.xref())).first(), "10001/9");
}

TEST_F(OrderDocumentTest, ANewOrderIsNumberedWhenTheBranchAsks)
{
    orders::OrderDocument first = draft();
    orders::OrderDocument second = draft();
    // The number is given at the save, not when the draft is made, and is written into the
    // document: six digits with leading zeros, one higher for each order.
    ASSERT_TRUE(orders::saveOrder(*db, first, {.numberNewOrder = true}));
    ASSERT_TRUE(orders::saveOrder(*db, second, {.numberNewOrder = true}));
    EXPECT_EQ(first.header.text(u"NFiscal"), "000001");
    EXPECT_EQ(second.header.text(u"NFiscal"), "000002");
    // The row reserved for the key is still in auxmovim after the save, with Controle "I".
    EXPECT_EQ(db->scalar(u"SELECT Controle FROM auxmovim WHERE id_movim = ?", {first.xref().toInt()}).toString(), "I");

    // Saving it again does not number it again.
    ASSERT_TRUE(orders::saveOrder(*db, first, {.numberNewOrder = true}));
    EXPECT_EQ(orders::loadOrder(*db, first.xref()).header.text(u"NFiscal"), "000001");
}

TEST_F(OrderDocumentTest, AnUnknownKeyHasNoOrder)
{
    // A missing order is not an error: the result is a document that is not stored and whose
    // header has no columns, so callers must look at stored before using it.
    const orders::OrderDocument none = orders::loadOrder(*db, "99999999");
    EXPECT_FALSE(none.stored);
    EXPECT_EQ(none.header.size(), 0);
}
