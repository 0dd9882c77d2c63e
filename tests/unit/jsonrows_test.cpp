/*
 * Checks how JSON text becomes rows of a store::RowSet: the text is reduced to 7-bit characters
 * and parsed, the array under the table's name is found, and its objects are matched to columns by
 * name. Except where the lack of columns is the point, targets start with one old row, so a size
 * of zero proves that the old content went. Nothing to load gives false and a JsonTableMiss with
 * the cause, whereas broken text or an array element that is not an object throws JsonTableError.
 */
#include "lookups/jsonrows.h"

#include <QJsonObject>

#include <gtest/gtest.h>

using namespace fv;
using namespace fv::lookups;

namespace {

// Builds an empty row set with one column per name, in the given order. The columns share one text
// type, so the tests depend on names and order alone.
store::RowSet withColumns(const QStringList &names)
{
    QList<store::Column> columns;
    for (const QString &name : names)
        columns.append({name, "VARCHAR(40)"});
    // The finished list is moved into a shared const column set, so it has to be complete before
    // this line.
    return store::RowSet(std::make_shared<const store::ColumnSet>(std::move(columns)));
}

// A target that already holds a row, to show that every outcome replaces it.
store::RowSet filledTarget()
{
    store::RowSet rows = withColumns({"Codigo", "Descricao"});
    rows.append({"001", "antigo"});
    return rows;
}

// Runs one load over a filled target and gives back the error message. A null string comes back
// when nothing was thrown, whether the load returned true or false. Exceptions of other types pass
// through and fail the test.
QString errorOf(const QString &table, const QString &text)
{
    store::RowSet target = filledTarget();
    try {
        loadJsonTable(table, text, target);
    } catch (const JsonTableError &error) {
        // The messages carry Portuguese accents, so the bytes of what() are decoded as UTF-8
        // before they are compared.
        return QString::fromUtf8(error.what());
    }
    return {};
}

} // namespace

TEST(JsonText, OnlySevenBitCharactersReachTheParser)
{
    // Each accented letter becomes exactly one question mark, so the length stays at 8 characters.
    EXPECT_EQ(toSevenBit(QStringLiteral("Ração ok")), "Ra??o ok");
    // The four UTF-8 bytes form one character that QString stores as two units, yet one question
    // mark is expected: the replacement counts characters, not units. The literal is split before
    // the b because b is a hex digit and would otherwise be read as part of the \x80 escape.
    EXPECT_EQ(toSevenBit(QString::fromUtf8("a\xF0\x9F\x98\x80"
                                           "b")),
              "a?b"); // one character beyond the basic plane
    // Carriage return and line feed are 7-bit characters too and pass unchanged.
    EXPECT_EQ(toSevenBit("{\"a\": 1}\r\n"), "{\"a\": 1}\r\n");

    QString error;
    const QJsonValue value =
        textToJson(QStringLiteral(R"({"Descricao": "Ração", "Escapado": "Ra\u00e7\u00e3o"})"), &error);
    ASSERT_TRUE(value.isObject()) << error.toStdString();
    EXPECT_EQ(value.toObject().value("Descricao").toString(), "Ra??o");
    EXPECT_EQ(value.toObject().value("Escapado").toString(), QStringLiteral("Ração")); // escapes are ASCII and survive
    EXPECT_TRUE(textToJson("[1, 2]").isArray());

    // An unfinished object, a bare word, a missing colon and an empty text. Each must give
    // Undefined, which a JSON null would not satisfy, and leave a reason in the error string.
    for (const char *bad : {"{\"a\": ", "nada", "{\"a\" 1}", ""}) {
        QString why;
        EXPECT_TRUE(textToJson(bad, &why).isUndefined()) << bad;
        EXPECT_FALSE(why.isEmpty()) << bad;
    }
}

TEST(JsonText, FindArrayOnlyWhenTheMemberIsAnArray)
{
    const QJsonValue root = textToJson(R"({"_UF": [{"UF": "CE"}, {"UF": "SP"}], "_CFOP": {"x": 1}, "_OBS": "texto",
                                         "_VAZIA": []})");
    struct Case {
        const char *name;
        bool found;
        // Compared only for the cases that are found; -1 marks the others.
        int size;
    };
    // This lookup is exact about letter case, so "_uf" finds nothing here, unlike loadJsonTable,
    // which falls back to other spellings.
    for (const Case &c : {Case{"_UF", true, 2}, Case{"_VAZIA", true, 0}, Case{"_CFOP", false, -1},
                          Case{"_OBS", false, -1}, Case{"_NADA", false, -1}, Case{"_uf", false, -1}}) {
        // The output starts with one element so that a found array is seen to replace it: for
        // "_VAZIA" the size must go from 1 to 0.
        QJsonArray out{QJsonValue(99)};
        EXPECT_EQ(findJsonArray(root, c.name, out), c.found) << c.name;
        if (c.found) {
            EXPECT_EQ(out.size(), c.size) << c.name;
        }
    }
    QJsonArray out;
    // A root that is an array, or the Undefined left by a failed parse, is answered with false, so
    // the result of textToJson can be passed on unchecked.
    EXPECT_FALSE(findJsonArray(textToJson("[1]"), "_UF", out));
    EXPECT_FALSE(findJsonArray(QJsonValue(QJsonValue::Undefined), "_UF", out));
}

TEST(RowSetHelpers, EmptyingAndBatchesKeepTheColumns)
{
    store::RowSet target = filledTarget();
    emptyRows(target);
    EXPECT_EQ(target.size(), 0);
    EXPECT_EQ(target.columns().names(), QStringList({"Codigo", "Descricao"}));

    target = filledTarget();
    RowSetBatch batch(target);
    // The old row goes when the batch begins, not when it finishes.
    batch.begin();
    EXPECT_EQ(target.size(), 0);
    batch.append({"002", "novo"});
    // A row shorter than the column list is accepted, and its missing last value reads as null
    // below.
    batch.append({"003"});
    EXPECT_EQ(target.size(), 0); // rows reach the target at the end of the batch
    batch.finish();
    ASSERT_EQ(target.size(), 2);
    EXPECT_EQ(target.columns().names(), QStringList({"Codigo", "Descricao"}));
    // Column names are matched without regard to letter case, here "descricao" against
    // "Descricao".
    EXPECT_EQ(target.value(0, u"descricao"), "novo");
    EXPECT_TRUE(target.value(1, u"Descricao").isNull());
}

TEST(LoadJsonTable, NothingToLoadEmptiesTheTargetAndKeepsItsColumns)
{
    const char *texts[] = {
        "",                                 // no text at all
        R"({"_OUTRA": [{"Codigo": "1"}]})", // no such member
        R"({"_UF": {"Codigo": "1"}})",      // not an array
        R"({"_UF": null})",
        R"([{"Codigo": "1"}])", // not an object at the top
    };
    for (const char *text : texts) {
        // A fresh target for each text, because the first load already empties the one it is
        // given.
        store::RowSet target = filledTarget();
        EXPECT_FALSE(loadJsonTable("_UF", text, target)) << text;
        EXPECT_EQ(target.size(), 0) << text;
        EXPECT_EQ(target.columns().names(), QStringList({"Codigo", "Descricao"})) << text;
    }
}

TEST(LoadJsonTable, ObjectsBecomeRowsMatchedByName)
{
    store::RowSet target = filledTarget();
    // The first object has its names in another order and letter case, plus a member without a
    // column, which is dropped because the target already has columns. The second lacks a member
    // and the third holds a number and an explicit null; both gaps read as null.
    const QString text = QStringLiteral(R"({"_UF": [
        {"descricao": "Ceará", "CODIGO": "CE", "Ignorado": 1},
        {"Codigo": "SP"},
        {"Codigo": 27, "Descricao": null}
    ]})");
    ASSERT_TRUE(loadJsonTable("_UF", text, target));
    ASSERT_EQ(target.size(), 3);
    EXPECT_EQ(target.columns().names(), QStringList({"Codigo", "Descricao"}));
    EXPECT_EQ(target.value(0, u"Codigo"), "CE");
    EXPECT_EQ(target.value(0, u"Descricao"), "Cear?"); // read as 7-bit text
    EXPECT_TRUE(target.value(1, u"Descricao").isNull());
    EXPECT_EQ(target.value(2, u"Codigo").toInt(), 27);
    EXPECT_EQ(target.value(2, u"Codigo").typeId(), QMetaType::LongLong); // binds as an integer, not 27.0
    EXPECT_TRUE(target.value(2, u"Descricao").isNull());

    // An empty array counts as loaded: the result is true, although the three rows from above are
    // gone.
    ASSERT_TRUE(loadJsonTable("_UF", R"({"_UF": []})", target));
    EXPECT_EQ(target.size(), 0);
    EXPECT_EQ(target.columns().size(), 2);
}

TEST(LoadJsonTable, TargetWithoutColumnsTakesThemInOrderOfAppearance)
{
    store::RowSet target;
    // The closing brace inside a string and the nested object show that structure is told apart
    // from text. The order expected below has to come from the text itself, since QJsonObject
    // hands out its keys sorted.
    const QString text = R"({"_VENDEDOR": [
        {"Nome": "Ana", "Codigo": "001", "Extra": {"a": [1, "}"]}},
        {"codigo": "002", "Ativo": "Sim", "Nome": "Bruno", "Preco": 1.5}
    ], "_OUTRA": [{"Zzz": 1}]})";
    ASSERT_TRUE(loadJsonTable("_VENDEDOR", text, target));
    // The first object gives Nome, Codigo and Extra. In the second, "codigo" matches Codigo
    // whatever the case, so just Ativo and Preco are added. Members of "_OUTRA" add nothing.
    EXPECT_EQ(target.columns().names(), QStringList({"Nome", "Codigo", "Extra", "Ativo", "Preco"}));
    ASSERT_EQ(target.size(), 2);
    EXPECT_EQ(target.value(1, u"Codigo"), "002");
    EXPECT_EQ(target.value(1, u"Nome"), "Bruno");
    // A column first seen in the second object is null in the row before it.
    EXPECT_TRUE(target.value(0, u"Ativo").isNull());
    EXPECT_DOUBLE_EQ(target.value(1, u"Preco").toDouble(), 1.5);
    EXPECT_EQ(target.value(0, u"Extra"), R"({"a":[1,"}"]})"); // nested values are kept as JSON text
}

TEST(LoadJsonTable, FailuresNameTheTable)
{
    const QString prefix = "Ocorreu um erro ao buscar os dados da Tabela: _CLIENTES\r\n";
    // The first two texts do not parse; the last two parse but hold an element that is not an
    // object. In the last one a good first record does not save the load.
    for (const char *text : {R"({"_CLIENTES": [{"Codigo": "1"})", "isto não é JSON", R"({"_CLIENTES": [1, 2]})",
                             R"({"_CLIENTES": [{"Codigo": "1"}, "texto"]})"}) {
        // Without an exception this would be a null string, so the prefix check also proves that
        // the load threw.
        const QString error = errorOf("_CLIENTES", text);
        EXPECT_TRUE(error.startsWith(prefix)) << error.toStdString();
        EXPECT_GT(error.size(), prefix.size()) << text; // the reason follows
    }
}

TEST(LoadJsonTable, SaysWhyNothingWasLoaded)
{
    const struct {
        const char *text;
        JsonTableMiss miss;
    } cases[] = {
        {"", JsonTableMiss::NoText},
        {R"([{"Codigo": "1"}])", JsonTableMiss::NotAnObject},
        {R"({"_OUTRA": [{"Codigo": "1"}]})", JsonTableMiss::NoMember},
        {R"({"_UF": {"Codigo": "1"}})", JsonTableMiss::NotAnArray},
        {R"({"_UF": null})", JsonTableMiss::NotAnArray},
        {R"({"_UF": []})", JsonTableMiss::None},
    };
    for (const auto &c : cases) {
        store::RowSet target = filledTarget();
        JsonTableMiss miss = JsonTableMiss::NoText;
        // The result is true exactly when the cause is None, so the empty array is a success with
        // zero rows, and None must be written over the initial NoText.
        EXPECT_EQ(loadJsonTable("_UF", c.text, target, &miss), c.miss == JsonTableMiss::None) << c.text;
        EXPECT_EQ(miss, c.miss) << c.text;
        EXPECT_EQ(target.size(), 0) << c.text;
    }
}

TEST(LoadJsonTable, TheTableIsFoundInAnyLetterCaseTheExactNameFirst)
{
    store::RowSet target = filledTarget();
    ASSERT_TRUE(loadJsonTable("_UF", R"({"_uf": [{"codigo": "CE"}]})", target));
    ASSERT_EQ(target.size(), 1);
    EXPECT_EQ(target.value(0, u"Codigo"), "CE");

    // "_uf" comes first in the text, yet the exact spelling wins: the row must be SP and not x.
    ASSERT_TRUE(loadJsonTable("_UF", R"({"_uf": [{"Codigo": "x"}], "_UF": [{"Codigo": "SP"}]})", target));
    ASSERT_EQ(target.size(), 1);
    EXPECT_EQ(target.value(0, u"Codigo"), "SP");

    store::RowSet bare; // its columns come from the member as the answer spells it
    ASSERT_TRUE(loadJsonTable("_UF", R"({"_Uf": [{"Sigla": "CE", "Nome": "Ceara"}]})", bare));
    EXPECT_EQ(bare.columns().names(), QStringList({"Sigla", "Nome"}));
}

TEST(LoadJsonTable, TheReasonOfAFailureComesApartFromTheTablesName)
{
    store::RowSet target = filledTarget();
    try {
        loadJsonTable("_UF", R"({"_UF": [{"Codigo": "1"}, 7]})", target);
        // Reached when no exception came; without it the test would pass with nothing checked.
        ADD_FAILURE() << "no error";
    } catch (const JsonTableError &error) {
        // Records are counted from one: the 7 is at index 1 and is reported as record 2.
        EXPECT_EQ(error.reason(), "O registro 2 de _UF não é um objeto.");
        // The full message is the fixed first line with the table's name, a line break and then
        // this same reason.
        EXPECT_EQ(QString::fromUtf8(error.what()),
                  "Ocorreu um erro ao buscar os dados da Tabela: _UF\r\n" + error.reason());
    }
}
