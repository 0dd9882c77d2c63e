/*
 * Checks firstJsonMember, which returns the name, value text and kind of the member written first
 * in a JSON object, or nothing when the text is not a complete object with at least one member.
 * One test lists accepted texts with the expected result, the other lists refused ones.
 */
#include "wire/jsonfirstmember.h"
#include "support/qtprinters.h"

#include <gtest/gtest.h>

using namespace fv::wire;
using Kind = JsonMember::Kind;

TEST(JsonFirstMember, TakesTheMemberWrittenFirst)
{
    struct Case {
        const char *json;
        QString name;
        QString value;
        Kind kind;
    };
    // Strings are expected unescaped, while other kinds keep their source text: 12000.00 keeps
    // both zeros, and the array keeps the spaces inside its brackets.
    const Case cases[] = {
        // Out of alphabetical order: QJsonObject would hand out "aviso" or "error".
        {R"({"SessionExpired":"Sessão 12 expirou","error":"outra"})", "SessionExpired", "Sessão 12 expirou", Kind::String},
        {R"({"zeta":1,"alfa":2})", "zeta", "1", Kind::Number},
        {" \r\n\t{ \"error\" :\t\"x\" , \"aviso\": \"y\" } \n", "error", "x", Kind::String},
        // Escapes in names and values, a pair above U+FFFF, raw UTF-8.
        {R"({"a\"b\\c\/d":"linha 1\r\nlinha 2\tfim \u00e7\u00E3o \ud83d\ude00 \"citado\"","b":0})", "a\"b\\c/d",
         QString::fromUtf8("linha 1\r\nlinha 2\tfim ção 😀 \"citado\""), Kind::String},
        {"{\"ação\":\"não\"}", QString::fromUtf8("ação"), QString::fromUtf8("não"), Kind::String},
        {R"({"e":"\b\f\u0001"})", "e", QString::fromUtf8("\b\f\x01"), Kind::String},
        // Numbers keep their text.
        {R"({"valor":12000.00,"b":1})", "valor", "12000.00", Kind::Number},
        {R"({"valor":-1.5E+3})", "valor", "-1.5E+3", Kind::Number},
        // Nested values come whole, strings with brackets and quotes inside them included.
        {R"({"z":{"b":[1,{"c":"]}\"{"}],"a":null},"y":2})", "z", R"({"b":[1,{"c":"]}\"{"}],"a":null})", Kind::Object},
        {R"({"lista":[ "}", 2 ] ,"a":1})", "lista", R"([ "}", 2 ])", Kind::Array},
        {R"({"ok":true})", "ok", "true", Kind::Boolean},
        {R"({"ok":false,"a":1})", "ok", "false", Kind::Boolean},
        {R"({"nada":null})", "nada", "null", Kind::Null},
        {R"({"":"sem nome"})", "", "sem nome", Kind::String},
    };
    for (const Case &c : cases) {
        const std::optional<JsonMember> member = firstJsonMember(QByteArray(c.json));
        // The optional is dereferenced below, so an empty one has to stop the test here.
        ASSERT_TRUE(member) << c.json;
        EXPECT_EQ(member->name, c.name) << c.json;
        EXPECT_EQ(member->value, c.value) << c.json;
        EXPECT_EQ(member->kind, c.kind) << c.json;
    }
}

TEST(JsonFirstMember, NothingForWhatIsNotANonEmptyObject)
{
    // A readable first member is not enough: {"error":"x"} followed by more text is refused, as
    // are an object without its closing brace and the number 01, whose leading zero JSON forbids.
    for (const char *json : {"", "   ", "{}", " { } ", "[]", R"(["error","x"])", R"("error")", "12", "null",
                             R"({"error":"x")", R"({"error":"x"} lixo)", R"({"error" "x"})", R"({error:"x"})",
                             "<html>Service Unavailable</html>", R"({"a":01})"})
        EXPECT_FALSE(firstJsonMember(QByteArray(json))) << json;
}
