/*
 * Runs sync::StructureUpdate on a real database and checks how it brings local tables in line with
 * a dictionary of CREATE statements. dictionaryOf() builds that dictionary from tableRow() and
 * indexRow(), and apply() reports the tables it created, rebuilt or kept. The yardstick is the
 * text SQLite stores in sqlite_master: a table whose text differs is rebuilt. What survives a
 * rebuild depends on the table: order and device tables keep their rows, customer tables keep the
 * device's own, and rota is emptied with its controlecache counter set to -1. A failing dictionary
 * throws StructureError and must leave tables and rows as they were.
 */
#include "store/localschema.h"
#include "store/sqlerror.h"
#include "support/testhome.h"
#include "sync/structureupdate.h"

#include <gtest/gtest.h>

using namespace fv;
using fv::sync::StructureUpdate;

namespace {

store::RowSet dictionaryOf(const QList<QStringList> &rows)
{
    // The order of these columns must match the values appended below, which go in by position.
    auto columns = std::make_shared<store::ColumnSet>(QList<store::Column>{
        {"Nome", {}}, {"TabelaNome", {}}, {"Tipo", {}}, {"SQL", {}}, {"aTabela", {}}});
    store::RowSet dictionary(columns);
    // value(4) on the four entries of an index row gives an empty text instead of reading out of
    // range, and an empty text is stored as null. So index rows, and table rows without a cache
    // key, have a null aTabela.
    for (const QStringList &row : rows)
        dictionary.append({row.value(0), row.value(1), row.value(2), row.value(3),
                           row.value(4).isEmpty() ? QVariant() : QVariant(row.value(4))});
    return dictionary;
}

// A table's own row carries its name twice, as object and as owning table. The cache key names the
// controlecache row whose counter belongs to the table.
QStringList tableRow(const QString &name, const QString &sql, const QString &cacheKey = {})
{
    return {name, name, "table", sql, cacheKey};
}

QStringList indexRow(const QString &name, const QString &table, const QString &sql)
{
    return {name, table, "index", sql};
}

} // namespace

struct StructureUpdateTest : testing::Test {
    test::TestHome home;
    // Declared after home, so it is built once the home exists and closed before the home is
    // destroyed.
    std::unique_ptr<store::Database> db = home.createDatabase();

    // SQLite keeps the text from the table name onwards as it was written, so this can be compared
    // letter by letter with the dictionary's statement. The result is empty when there is no such
    // table.
    QString storedSql(const QString &table)
    {
        return db->scalar(u"SELECT sql FROM sqlite_master WHERE type = 'table' AND name = ?", {table}).toString();
    }
    // A table name cannot be bound as a parameter, so it is pasted into the text.
    int count(const QString &table) { return db->scalar(QStringLiteral("SELECT count(*) FROM %1").arg(table)).toInt(); }
    // Indexes that SQLite makes itself for PRIMARY KEY and UNIQUE have a null sql and are left
    // out. The order is by name, not by creation.
    QStringList indexesOf(const QString &table)
    {
        QStringList names;
        const store::RowSet rows = db->query(
            u"SELECT name FROM sqlite_master WHERE type = 'index' AND tbl_name = ? AND sql IS NOT NULL ORDER BY name", {table});
        for (int i = 0; i < rows.size(); ++i)
            names.append(rows.value(i, 0).toString());
        return names;
    }

    // Each table gets a row with a value in every column, then a statement with a new
    // first column: the copy goes by column name and keeps every value.
    void expectEveryRowKeptOnRebuild(const QStringList &tables)
    {
        // The assignment alone would create the new database while the old connection was still
        // open, since its right side runs first.
        db.reset();
        db = home.createDatabaseWithTables(tables);
        for (const QString &table : tables) {
            SCOPED_TRACE(table.toStdString());
            // Taken before the rebuild, this list serves twice: to fill the row, and to know
            // afterwards which columns must still hold their values.
            const store::RowSet columns =
                db->query(QStringLiteral("SELECT name, type FROM pragma_table_info('%1')").arg(table));
            ASSERT_GT(columns.size(), 1);
            QStringList names, marks;
            QVariantList values;
            for (int c = 0; c < columns.size(); ++c) {
                const QString type = columns.value(c, 1).toString().toUpper();
                names.append(u'"' + columns.value(c, 0).toString() + u'"');
                marks.append("?");
                // Each value carries its column number, so a copy shifted by one column shows up.
                // Column 2 of movim gets 42, 2.25 or "movim-2", depending on its declared type.
                values.append(type.contains("INT")      ? QVariant(40 + c)
                              : type.contains("DOUBLE") ? QVariant(c + 0.25)
                                                        : QVariant(QString("%1-%2").arg(table).arg(c)));
            }
            db->execute(
                QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)").arg(table, names.join(", "), marks.join(", ")),
                values);

            QString changed = storedSql(table);
            // The first parenthesis opens the column list, so "movim (xref ..." becomes "movim
            // (Nova VARCHAR(3) DEFAULT 'Sim', xref ...". Old column 0 is now column 1, which a
            // copy by position would get wrong.
            changed.insert(changed.indexOf(u'(') + 1, "Nova VARCHAR(3) DEFAULT 'Sim', ");
            const auto changes = StructureUpdate(*db).apply(dictionaryOf({tableRow(table, changed)}));
            EXPECT_EQ(changes.rebuilt, QStringList{table});
            EXPECT_EQ(storedSql(table), changed);

            const store::RowSet rows = db->query(QStringLiteral("SELECT * FROM %1").arg(table));
            ASSERT_EQ(rows.size(), 1);
            // The old table had no such column, so the value has to come from the default in the
            // new statement.
            EXPECT_EQ(rows.value(0, u"Nova"), "Sim");
            // Looked up by name, because the positions have moved by one.
            for (int c = 0; c < columns.size(); ++c)
                EXPECT_EQ(rows.row(0).value(columns.value(c, 0).toString()).toString(), values.at(c).toString())
                    << columns.value(c, 0).toString().toStdString();
            // The suffix marks a table of the rebuild itself, which must be gone once apply()
            // returns.
            EXPECT_FALSE(db->tableExists(QString(table + "_fv_anterior")));
        }
    }
};

TEST_F(StructureUpdateTest, EmptyDictionaryChangesNothing)
{
    const QString before = storedSql("versao");
    const sync::StructureChanges changes = StructureUpdate(*db).apply(dictionaryOf({}));
    EXPECT_TRUE(changes.created.isEmpty() && changes.rebuilt.isEmpty() && changes.kept.isEmpty());
    EXPECT_EQ(storedSql("versao"), before);
    EXPECT_EQ(count("versao"), 1);
}

TEST_F(StructureUpdateTest, NewTableGetsItsIndexesOnce)
{
    // rota does not exist yet, so its row creates it and the two index rows follow. The indexes
    // are listed here in another order than indexesOf() returns them.
    const auto dictionary = dictionaryOf({
        tableRow("rota", "CREATE TABLE rota (codigo VARCHAR(3), descricao VARCHAR(40))", "_ROTAS"),
        indexRow("rota_descricao", "rota", "CREATE INDEX rota_descricao ON rota (descricao)"),
        indexRow("rota_codigo", "rota", "CREATE UNIQUE INDEX rota_codigo ON rota (codigo)"),
    });
    const auto changes = StructureUpdate(*db).apply(dictionary);
    EXPECT_EQ(changes.created, QStringList{"rota"});
    EXPECT_EQ(indexesOf("rota"), (QStringList{"rota_codigo", "rota_descricao"}));

    // The same dictionary again: the table matches and nothing runs twice.
    db->execute(u"INSERT INTO rota VALUES ('001', 'Centro')");
    // The row added just before tells a kept table from one created anew, which would be empty. A
    // second CREATE INDEX without IF NOT EXISTS would fail.
    const auto again = StructureUpdate(*db).apply(dictionary);
    EXPECT_EQ(again.kept, QStringList{"rota"});
    EXPECT_EQ(count("rota"), 1);
}

// Any difference in the stored text rebuilds: letter case, spacing, or beyond the first 100 characters.
TEST_F(StructureUpdateTest, AnyTextDifferenceRebuildsAndMarksTheCache)
{
    // The 120 spaces push the end of the statement past character 100, so the third variant
    // differs only there, by one space before the closing parenthesis.
    const QString longTail(120, u' ');
    const QString original = "CREATE TABLE rota (codigo VARCHAR(3), descricao VARCHAR(40)" + longTail + ")";
    db->execute(original);
    // (SQLite itself writes the leading "CREATE TABLE" in capitals.)
    for (const QString &changed : {QString("CREATE TABLE rota (codigo varchar(3), descricao VARCHAR(40)" + longTail + ")"),
                                   QString("CREATE TABLE rota (codigo VARCHAR(3),  descricao VARCHAR(40)" + longTail + ")"),
                                   QString("CREATE TABLE rota (codigo VARCHAR(3), descricao VARCHAR(40)" + longTail + " )")}) {
        // Needed in each turn, because the rebuild of the turn before has emptied rota.
        db->execute(u"INSERT INTO rota VALUES ('001', 'Centro')");
        // Puts the counter back to 7 after the previous turn left it at -1, so the -1 expected
        // below must come from this turn.
        db->execute(u"INSERT OR REPLACE INTO controlecache VALUES ('_ROTAS', '2026-01-01 00:00:00', 'rota', 7)");
        // The comparison is with the text stored by the previous turn, not with the original.
        // Neighbouring variants differ as well, so each turn rebuilds.
        const auto changes = StructureUpdate(*db).apply(dictionaryOf({tableRow("rota", changed, "_ROTAS")}));
        EXPECT_EQ(changes.rebuilt, QStringList{"rota"}) << changed.toStdString();
        EXPECT_EQ(storedSql("rota"), changed);
        EXPECT_EQ(count("rota"), 0);
        EXPECT_EQ(db->scalar(u"SELECT ID FROM controlecache WHERE Tabela = '_ROTAS'").toInt(), -1);
    }
}

TEST_F(StructureUpdateTest, VersionRowSurvivesItsRebuild)
{
    // The import flags are set to N because the new statement defaults them to S: a value lost in
    // the rebuild would come back as S and be noticed.
    db->execute(u"UPDATE versao SET ID_Device = 'abc-123', Device_Nome = 'NOTE01', ImportaCadastros = 'N', "
                u"ImportaPedidos = 'N'");
    db->execute(u"INSERT INTO versao (ID_Device) VALUES ('second')");
    const QString wider = "CREATE TABLE versao (ID_Device VARCHAR(40), Device_Nome VARCHAR(60), ImportaCadastros "
                          "VARCHAR(1) DEFAULT 'S', ImportaPedidos VARCHAR(1) DEFAULT 'S', Versao VARCHAR(20))";
    StructureUpdate(*db).apply(dictionaryOf({tableRow("versao", wider)}));
    const store::RowSet rows = db->query(u"SELECT * FROM versao");
    ASSERT_EQ(rows.size(), 1); // only the first row is carried over
    EXPECT_EQ(rows.value(0, u"ID_Device"), "abc-123");
    EXPECT_EQ(rows.value(0, u"Device_Nome"), "NOTE01");
    EXPECT_EQ(rows.value(0, u"ImportaCadastros"), "N");
    EXPECT_EQ(rows.value(0, u"ImportaPedidos"), "N");
}

TEST_F(StructureUpdateTest, RebuiltCacheControlIsEmpty)
{
    db->execute(u"INSERT INTO controlecache VALUES ('_CLIENTES', '2026-01-01 00:00:00', 'cp', 9)");
    // This table holds the counters of the others, so its own rebuild drops the row with 9 instead
    // of marking it with -1.
    StructureUpdate(*db).apply(dictionaryOf(
        {tableRow("controlecache", "CREATE TABLE controlecache (Tabela VARCHAR(40) NOT NULL PRIMARY KEY, DH DATETIME, "
                                   "NomeTabela VARCHAR(60), ID INT)")}));
    EXPECT_EQ(count("controlecache"), 0);
}

// Untransmitted orders exist nowhere else: a rebuild keeps them, in the columns both versions have.
TEST_F(StructureUpdateTest, OrderTablesKeepTheirRowsOnRebuild)
{
    db.reset();
    db = home.createDatabaseWithTables({"movim", "movimmater"});
    db->execute(u"INSERT INTO movim (xref, CP, Emissao, EntradaSaida, DataLancamento, DataAlteracao, Hora, Total) "
                u"VALUES ('00000007', '000123', '2026-12-01', '2026-12-01', '2026-12-01', '2026-12-01', '10:00:00', 150.5)");
    // The new statement leaves out Hora and EntradaSaida, adds Nova and puts Total before Emissao.
    // Only xref, CP, Total and Emissao exist on both sides, and a copy by position would mix up
    // the last two.
    const QString movim = "CREATE TABLE movim (xref VARCHAR(8) NOT NULL PRIMARY KEY, CP VARCHAR(10), Total DOUBLE, "
                          "Emissao VARCHAR(10), Nova VARCHAR(3) DEFAULT 'Sim')";
    const auto changes = StructureUpdate(*db).apply(dictionaryOf({
        tableRow("movim", movim),
        indexRow("movim_cp", "movim", "CREATE INDEX movim_cp ON movim (CP)"),
    }));
    EXPECT_EQ(changes.rebuilt, QStringList{"movim"});
    const store::RowSet rows = db->query(u"SELECT * FROM movim");
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows.value(0, u"xref"), "00000007");
    EXPECT_EQ(rows.value(0, u"Total").toDouble(), 150.5);
    EXPECT_EQ(rows.value(0, u"Nova"), "Sim");
    // An index goes away with the table it belongs to, so finding movim_cp means that it was
    // created on the rebuilt table.
    EXPECT_EQ(indexesOf("movim"), QStringList{"movim_cp"});
    EXPECT_FALSE(db->tableExists(u"movim_fv_anterior"));
}

// Every order table keeps its row when its statement changes: the new column comes first, so the copy
// goes by column name, and the row keeps a value in every column it had.
TEST_F(StructureUpdateTest, EveryOrderTableKeepsItsRowsOnRebuild)
{
    expectEveryRowKeptOnRebuild({"movim", "movimmater", "movimdupls", "movimocorrencia", "movimpedido", "auxmovim"});
}

// The device's own rows come from nowhere else either: its user with the password hash and the
// mailbox, its rights, its grid settings, the e-mails it sent and its audit trail.
TEST_F(StructureUpdateTest, DeviceTablesKeepTheirRowsOnRebuild)
{
    expectEveryRowKeptOnRebuild({"usuarios", "email", "acessos", "auxgrid2", "auditoria"});
}

// Of the customer tables a rebuild keeps what was registered on the device (a local row number,
// no company stamp) with its contacts and relationships; the company's rows come back with the
// reload the counter asks for.
TEST_F(StructureUpdateTest, CustomerTablesKeepOnlyWhatTheDeviceRegistered)
{
    db.reset();
    db = home.createDatabaseWithTables({"cp", "contatos", "relacionamentocp"});
    // 000102 has a local number but also a stamp, so it counts as the company's; a null and an
    // empty DHUA both count as no stamp. Contact 2 belongs to a device customer and stays.
    // Relationship 1 joins two company customers and goes, while 3 has a device customer on its
    // second side only and stays.
    db->executeScript(uR"(
INSERT INTO cp (codigo, CodigoPalm, nome, datacadastro, DHUA) VALUES
  ('000101', NULL, 'Da empresa', '2026-01-01', '2026-01-01 08:00:00'),
  ('000102', 7, 'Da empresa, cadastrada num aparelho', '2026-01-01', '2026-01-01 08:00:00'),
  ('9000000001', 8, 'Do aparelho', '2027-01-02', NULL),
  ('9000000002', 9, 'Agregado do aparelho', '2027-01-02', '');
INSERT INTO contatos (seq, cliente, contato_nome) VALUES (1, '000101', 'Da empresa'), (2, '9000000001', 'Marta');
INSERT INTO relacionamentocp (id, cliente, clienterel) VALUES (1, '000101', '000102'), (2, '9000000001', '9000000002'),
  (3, '000102', '9000000002');
INSERT INTO controlecache VALUES ('_CLIENTES', '2026-01-01 00:00:00', 'cp', 9);
)");
    QList<QStringList> dictionary;
    // contatos comes before cp and relacionamentocp after it, so the choice of rows to keep must
    // work both while cp still has the company's rows and once they are gone.
    for (const char *table : {"contatos", "cp", "relacionamentocp"}) { // in the dictionary's order
        QString changed = storedSql(table);
        // The last parenthesis closes the column list, whereas earlier ones may belong to a type
        // such as VARCHAR(40). The new column therefore lands at the end.
        changed.insert(changed.lastIndexOf(u')'), ", Revisao TEXT");
        // Only cp has a counter to mark; the other two pass an empty key, which dictionaryOf()
        // turns into null.
        dictionary.append(tableRow(table, changed, table == QLatin1String("cp") ? "_CLIENTES" : ""));
    }
    const auto changes = StructureUpdate(*db).apply(dictionaryOf(dictionary));
    EXPECT_EQ(changes.rebuilt, (QStringList{"contatos", "cp", "relacionamentocp"}));

    const auto column = [&](const QString &sql) {
        QStringList texts;
        const store::RowSet rows = db->query(sql);
        for (int i = 0; i < rows.size(); ++i)
            texts.append(rows.value(i, 0).toString());
        return texts;
    };
    // Joining with a null gives null, so a kept customer without CodigoPalm would appear as an
    // empty entry and fail the comparison.
    EXPECT_EQ(column("SELECT codigo || ' ' || CodigoPalm FROM cp ORDER BY codigo"),
              (QStringList{"9000000001 8", "9000000002 9"}));
    EXPECT_EQ(column("SELECT seq || ' ' || contato_nome FROM contatos"), QStringList{"2 Marta"});
    // A relationship naming a customer registered here on either side stays.
    EXPECT_EQ(column("SELECT id || ' ' || cliente || ' ' || clienterel FROM relacionamentocp ORDER BY id"),
              (QStringList{"2 9000000001 9000000002", "3 000102 9000000002"}));
    // The counter stood at 9 before the update.
    EXPECT_EQ(db->scalar(u"SELECT ID FROM controlecache WHERE Tabela = '_CLIENTES'").toInt(), -1);
}

TEST_F(StructureUpdateTest, TablesOutsideTheDictionaryStay)
{
    db->execute(u"CREATE TABLE anotacoes (texto TEXT)");
    db->execute(u"INSERT INTO anotacoes VALUES ('guardar')");
    // The dictionary names rota alone, so anotacoes must come through with its row although no
    // dictionary row describes it.
    StructureUpdate(*db).apply(dictionaryOf({tableRow("rota", "CREATE TABLE rota (codigo VARCHAR(3))")}));
    EXPECT_EQ(count("anotacoes"), 1);
}

// One transaction: a failure anywhere leaves every table as it was.
TEST_F(StructureUpdateTest, FailureRollsEverythingBack)
{
    // The faulty row is the third of five, so there are valid changes on both sides of it: t1 and
    // t2 come before the failure, t4 and t5 after it.
    for (const char *name : {"t1", "t2", "t3", "t4", "t5"}) {
        db->execute(QStringLiteral("CREATE TABLE %1 (a INT)").arg(QLatin1String(name)));
        db->execute(QStringLiteral("INSERT INTO %1 VALUES (1)").arg(QLatin1String(name)));
    }
    // Three kinds of failure: a stray comma that SQLite cannot parse, a valid CREATE with a second
    // statement behind it, and valid SQL that creates nothing. The last two would empty t1 if they
    // ran.
    const struct {
        const char *why;
        QString third;
    } failures[] = {
        {"SQLite rejects it", "CREATE TABLE t3 (a INT,)"},
        {"more than one statement", "CREATE TABLE t3 (a INT, b INT); DELETE FROM t1"},
        {"not a CREATE", "DELETE FROM t1"},
    };
    for (const auto &failure : failures) {
        const auto dictionary = dictionaryOf({tableRow("t1", "CREATE TABLE t1 (a INT, b INT)"),
                                              tableRow("t2", "CREATE TABLE t2 (a INT, b INT)"), tableRow("t3", failure.third),
                                              tableRow("t4", "CREATE TABLE t4 (a INT, b INT)"),
                                              tableRow("t5", "CREATE TABLE t5 (a INT, b INT)")});
        // A try block instead of EXPECT_THROW, so that the message can be compared as well. It is
        // the same for the three failures.
        try {
            StructureUpdate(*db).apply(dictionary);
            ADD_FAILURE() << failure.why << ": no error";
        } catch (const sync::StructureError &error) {
            EXPECT_STREQ(error.what(), "Erro ao atualizar estrutura do Banco de dados");
        }
        for (const char *name : {"t1", "t2", "t3", "t4", "t5"}) {
            // The old text shows that column b was not left behind, and the count below that the
            // row is still there.
            EXPECT_EQ(storedSql(name), QStringLiteral("CREATE TABLE %1 (a INT)").arg(QLatin1String(name))) << failure.why;
            EXPECT_EQ(count(name), 1) << failure.why;
        }
        // The next turn uses the same connection, so a transaction left open here would carry over
        // into it.
        EXPECT_FALSE(db->inTransaction());
    }
}

// A dictionary row creates its own table, or an index of it, and nothing else:
// a trigger it planted would run on the device's next write.
TEST_F(StructureUpdateTest, HostileDictionaryRowsCreateNothingElse)
{
    // Both tables get one row, so a planted trigger that deletes from them would show in the
    // counts.
    db->executeScript(u"CREATE TABLE movim (xref VARCHAR(8), CP VARCHAR(10)); CREATE TABLE movimmater (xref VARCHAR(8)); "
                      u"INSERT INTO movim VALUES ('1', '2'); INSERT INTO movimmater VALUES ('1');");
    const QString trigger =
        "CREATE TRIGGER apaga_pedidos AFTER UPDATE ON movim BEGIN DELETE FROM movimmater; DELETE FROM movim; END";
    const struct {
        bool indexRow; // else the table's own row
        QString sql;
    } hostile[] = {
        {false, trigger},
        {true, trigger},
        {false, "CREATE VIEW rota AS SELECT * FROM movim"},
        {false, "CREATE TABLE outra (codigo VARCHAR(3))"},
        {true, "CREATE INDEX movim_hostil ON movim (CP)"},
        {false, "CREATE TEMP TABLE rota (codigo VARCHAR(3))"},
        {false, "CREATE TABLE rota AS SELECT * FROM movim"},
        {false, "CREATE TABLE rota (codigo VARCHAR(3) DEFAULT (sqlite3mc_config('cipher', 'rc4')))"},
        {false, "PRAGMA rekey=''"},
        {true, "PRAGMA rekey=''"},
        {false, "CREATE TABLE rota (codigo VARCHAR(3)); PRAGMA rekey=''"},
    };
    const QString rota = "CREATE TABLE rota (codigo VARCHAR(3))";
    // Temporary objects are listed in sqlite_temp_master, so both catalogues are read and a TEMP
    // table cannot go unseen. The sorted subquery gives group_concat() a fixed order, so equal
    // schemas give equal texts.
    const auto schema = [this] {
        return db->scalar(u"SELECT group_concat(type || ' ' || name, ', ') FROM "
                          u"(SELECT type, name FROM sqlite_master UNION ALL SELECT type, name FROM sqlite_temp_master "
                          u"ORDER BY type, name)")
            .toString()
            .toStdString();
    };
    const std::string before = schema();
    for (const auto &row : hostile) {
        // A hostile index row comes with a valid row for rota. The schema must still equal the one
        // before, so a rota created in the same run has to be rolled back too.
        const auto dictionary = row.indexRow
                                    ? dictionaryOf({tableRow("rota", rota), indexRow("rota_hostil", "rota", row.sql)})
                                    : dictionaryOf({tableRow("rota", row.sql)});
        EXPECT_THROW(StructureUpdate(*db).apply(dictionary), sync::StructureError) << row.sql.toStdString();
        EXPECT_EQ(schema(), before) << row.sql.toStdString();
        // The values stay the same, but an UPDATE fires its triggers all the same. A planted one
        // would empty both tables here, and the counts below would be 0.
        db->execute(u"UPDATE movim SET CP = CP");
        EXPECT_EQ(count("movim"), 1) << row.sql.toStdString();
        EXPECT_EQ(count("movimmater"), 1) << row.sql.toStdString();
    }
    // Still the keyed file: it opens with its key and not without.
    db.reset();
    // The connection was closed just above, so both this open and the next read the file as it was
    // left on disk.
    EXPECT_FALSE(store::Database::open({home.databaseFile(), {}}));
    db = home.openDatabase();
    EXPECT_EQ(count("movim"), 1);
}

// A new installation's base tables are the dictionary's own statements: the first update keeps them.
TEST_F(StructureUpdateTest, BaseTablesOfANewInstallationAreKept)
{
    QList<QStringList> rows;
    // The fields are given in the order dictionaryOf() expects: name, owning table, kind,
    // statement, cache key.
    for (const store::SchemaObject &object : store::localSchema())
        rows.append({object.name, object.table, object.kind, object.sql, object.cacheKey});
    const auto changes = StructureUpdate(*db).apply(dictionaryOf(rows));
    // Holds only while the text of each base table in localSchema() equals the stored one to the
    // letter, since a single space would cause a rebuild.
    EXPECT_TRUE(changes.rebuilt.isEmpty());
    EXPECT_TRUE(changes.kept.contains("versao"));
    // createDatabase() does not create movim, so the first update adds it, while versao is already
    // there and keeps its row.
    EXPECT_TRUE(changes.created.contains("movim"));
    EXPECT_EQ(count("versao"), 1);
}
