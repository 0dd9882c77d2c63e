/*
 * Checks editing of the controlecache counters through the presenter and through the grid model,
 * over a test database. The fixture seeds three counters and then opens the data module that the
 * presenter works on. Two of the tests read the table back with their own query, so an edit kept
 * only in memory would fail. The other looks at the session's reload flags after ok().
 */
#include "common/scriptedmessageservice.h"
#include "store/maindatamodule.h"
#include "support/testhome.h"
#include "sync/cachecontrolmodel.h"
#include "sync/cachecontrolpresenter.h"

#include <gtest/gtest.h>

using namespace fv;

// home and messages stand before data because members are built in declaration order and data's
// initializer uses both.
struct CacheControlTest : testing::Test {
    test::TestHome home;
    ScriptedMessageService messages;
    store::MainDataModule data{home.settings(), messages};

    void SetUp() override
    {
        // _UF gets a NULL date, so the first test writes a date where there was none.
        home.createDatabase()->execute(u"INSERT INTO controlecache VALUES ('_CLIENTES', '2026-12-01 08:00:00', 'cp', 5), "
                                       u"('_PRODUTOS', '2026-12-01 08:00:00', 'produto', 3), ('_UF', NULL, 'uf', 2)");
        ASSERT_TRUE(data.openConnection());
    }
    QVariant stored(const char *tabela, const char *column)
    {
        // A column name cannot be bound to a placeholder, so arg() puts it into the text; the
        // table name is bound.
        return data.db().scalar(QStringLiteral("SELECT %1 FROM controlecache WHERE Tabela = ?").arg(QLatin1String(column)),
                                {QString::fromLatin1(tabela)});
    }
};

TEST_F(CacheControlTest, EditsAreStoredAtOnce)
{
    sync::CacheControlPresenter presenter(data);
    const int uf = presenter.rowOf("_UF");
    ASSERT_GE(uf, 0);
    EXPECT_TRUE(presenter.setId(uf, 0));
    EXPECT_EQ(stored("_UF", "ID").toInt(), 0);
    EXPECT_TRUE(presenter.setDh(uf, QDateTime(QDate(2026, 12, 14), QTime(9, 30))));
    EXPECT_EQ(stored("_UF", "DH").toString(), "2026-12-14 09:30:00");
    EXPECT_EQ(presenter.rows().value(uf, u"ID").toInt(), 0); // the grid shows what the table holds
    // Row 99 lies past the three seeded rows and is refused.
    EXPECT_FALSE(presenter.setId(99, 1));
}

// Only a counter at 0 forces a reload, and only of its own table.
TEST_F(CacheControlTest, OkRaisesTheReloadFlagsOfCountersAtZero)
{
    const struct {
        int clientes, produtos;
        bool forcaClientes, forcaProdutos;
    } cases[] = {{5, 0, false, true}, {0, 3, true, false}, {0, 0, true, true}, {-1, 1, false, false}};
    for (const auto &c : cases) {
        // The cases share one session, so a flag left raised by an earlier case would hide one
        // that ok() failed to raise.
        data.session().forcaClientes = data.session().forcaProdutos = false;
        sync::CacheControlPresenter presenter(data);
        presenter.setId(presenter.rowOf("_CLIENTES"), c.clientes);
        presenter.setId(presenter.rowOf("_PRODUTOS"), c.produtos);
        presenter.ok();
        EXPECT_EQ(data.session().forcaClientes, c.forcaClientes) << c.clientes << "/" << c.produtos;
        EXPECT_EQ(data.session().forcaProdutos, c.forcaProdutos) << c.clientes << "/" << c.produtos;
    }
}

TEST_F(CacheControlTest, ModelShowsTabelaReadOnlyAndWritesIdAndDh)
{
    sync::CacheControlPresenter presenter(data);
    sync::CacheControlModel model(presenter);
    ASSERT_EQ(model.rowCount(), 3);
    const int clientes = presenter.rowOf("_CLIENTES");
    EXPECT_FALSE(model.flags(model.index(clientes, sync::CacheControlModel::Tabela)) & Qt::ItemIsEditable);
    EXPECT_FALSE(model.setData(model.index(clientes, sync::CacheControlModel::Tabela), "_OUTRA"));
    EXPECT_EQ(model.data(model.index(clientes, sync::CacheControlModel::Dh)).toString(), "01/12/2026 08:00:00");
    EXPECT_TRUE(model.setData(model.index(clientes, sync::CacheControlModel::Id), 0));
    // "x" converted to a number would also be 0, so the false result, not the stored value, shows
    // the refusal.
    EXPECT_FALSE(model.setData(model.index(clientes, sync::CacheControlModel::Id), "x"));
    EXPECT_EQ(stored("_CLIENTES", "ID").toInt(), 0);
}
