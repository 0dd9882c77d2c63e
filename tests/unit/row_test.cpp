/*
 * Checks that RowSet and Row find columns by name in any case, throw for an unknown name, and give
 * rows that can be edited, all starting from the two rows of sample().
 */
#include "store/row.h"

#include <gtest/gtest.h>

using namespace fv::store;

namespace {
RowSet sample()
{
    RowSet rows(std::make_shared<const ColumnSet>(QList<Column>{{"Tabela", "TEXT"}, {"NomeTabela", "TEXT"}, {"ID", "INTEGER"}}));
    rows.append({"_CLIENTES", "cp", 3});
    rows.append({"_PRODUTOS"}); // short rows are padded with NULLs
    return rows;
}
} // namespace

TEST(RowSet, FindsColumnsWhateverTheirCase)
{
    const RowSet rows = sample();
    EXPECT_EQ(rows.value(0, u"Nometabela").toString(), "cp");
    EXPECT_EQ(rows.value(0, u"NOMETABELA").toString(), "cp");
    EXPECT_EQ(rows.row(0).value(u"id").toInt(), 3);
    EXPECT_TRUE(rows.row(1).value(u"NomeTabela").isNull());
    EXPECT_EQ(rows.row(1).size(), 3);
}

TEST(RowSet, UnknownColumnIsAnErrorNotAnEmptyValue)
{
    const RowSet rows = sample();
    // Nome is the beginning of NomeTabela, so a prefix match would wrongly succeed here.
    EXPECT_THROW(rows.value(0, u"Nome"), std::out_of_range);
    Row row = rows.row(0);
    EXPECT_THROW(row.setValue(u"Nome", 1), std::out_of_range);
}

TEST(RowSet, RowCopiesKeepEveryColumnAndCanBeChanged)
{
    // The RowSet is a temporary that dies with this statement, so the row must keep its values and
    // columns alive itself.
    Row row = sample().row(0);
    row.setValue(u"id", 4);
    EXPECT_EQ(row.values(), (QVariantList{"_CLIENTES", "cp", 4}));
    EXPECT_EQ(row.columns().names(), (QStringList{"Tabela", "NomeTabela", "ID"}));
}
