/*
 * Checks the catalogue of remote methods: the numbering and command text of the whole list, the
 * parameter order of a few signatures, and the requests built from entries. The tests read the
 * catalogue without changing it. A method looked up by class and name goes through callOf with its
 * input values, and an accepted call goes on to buildRequest, whose path is compared.
 */
#include "remote/methodcatalogue.h"
#include "support/qtprinters.h"

#include <QSet>

#include <gtest/gtest.h>

using namespace fv;
using namespace fv::remote;
using T = CatalogueMethod::Type;

TEST(MethodCatalogue, EveryMethodOnceInOrder)
{
    const QList<CatalogueMethod> &catalogue = methodCatalogue();
    ASSERT_EQ(catalogue.size(), 59);
    QSet<QString> texts;
    for (int i = 0; i < catalogue.size(); ++i) {
        // Numbers start at 1 and indexes at 0, so catalogue[9] below is method 10.
        EXPECT_EQ(catalogue[i].number, i + 1);
        texts.insert(catalogue[i].commandText());
        EXPECT_EQ(catalogue[i].quoted, catalogue[i].verb == wire::Verb::Post) << catalogue[i].commandText().toStdString();
    }
    // The set drops repeats, so 59 texts from 59 entries means no command is listed twice.
    EXPECT_EQ(texts.size(), 59);
    EXPECT_EQ(catalogue[9].commandText(), "TServerMethods1.\"IncluiPedido\"");
    EXPECT_EQ(catalogue[55].commandText(), "TdmLookUps.GetTabela");
}

TEST(MethodCatalogue, WireOrderOfTheTrickySignatures)
{
    const CatalogueMethod *aux = findMethod(u"TdmPedidos", u"InsereAuxMovimREST");
    ASSERT_TRUE(aux);
    QStringList names;
    for (const auto &p : aux->inputs)
        names.append(QString::fromLatin1(p.name));
    EXPECT_EQ(names, (QStringList{"aTipoMov", "aTipo", "aFilial", "aEspecie", "aSerie", "aNumero", "aSeloS", "aSeloN",
                                  "aUSS", "aSistema"}));
    EXPECT_EQ(aux->outputs.size(), 2);
    EXPECT_EQ(aux->result, T::Boolean);

    const CatalogueMethod *order = findMethod(u"TServerMethods1", u"IncluiPedido");
    ASSERT_TRUE(order);
    ASSERT_EQ(order->inputs.size(), 6);
    EXPECT_STREQ(order->inputs[2].name, "vMater");
    EXPECT_STREQ(order->inputs[3].name, "vFinan");
    EXPECT_EQ(order->inputs[2].type, T::JsonArray);
    ASSERT_EQ(order->outputs.size(), 3);
    EXPECT_STREQ(order->outputs[0].name, "XRefNew");

    const CatalogueMethod *cancel = findMethod(u"TdmPedidos", u"CancelaPedido");
    ASSERT_TRUE(cancel);
    EXPECT_EQ(cancel->inputs.size(), 3);
    EXPECT_EQ(cancel->inputs[2].type, T::Integer);
    EXPECT_STREQ(cancel->outputs.value(0).name, "oID_Situacao");
    EXPECT_FALSE(findMethod(u"TdmPedidos", u"Nada"));
}

TEST(MethodCatalogue, CallsCheckTheirInputs)
{
    const CatalogueMethod *tabela = findMethod(u"TdmLookUps", u"GetTabela");
    ASSERT_TRUE(tabela);
    const auto call = callOf(*tabela, {QString("select 1"), false});
    ASSERT_TRUE(call);
    // The inputs follow the method name in order, one path segment each, with the space as %20 and
    // false written False.
    EXPECT_EQ(wire::buildRequest(call.value(), {}).path, "/datasnap/rest/TdmLookUps/GetTabela/select%201/False/");
    // One value for two inputs is refused.
    EXPECT_FALSE(callOf(*tabela, {QString("select 1")}));
    EXPECT_FALSE(callOf(*tabela, {qint64(1), false}));
    // std::monostate passes for both the string and the Boolean input.
    EXPECT_TRUE(callOf(*tabela, {std::monostate{}, std::monostate{}}));

    const CatalogueMethod *order = findMethod(u"TServerMethods1", u"IncluiPedido");
    const auto post = callOf(*order, {wire::JsonText{"{}"}, wire::JsonText{"{}"}, wire::JsonText{"[]"},
                                      wire::JsonText{"[]"}, QString("WIN32"), QString("NB|WIN32")});
    ASSERT_TRUE(post);
    // None of the six inputs shows in the path of this Post method, while the quotes round its
    // name become %22.
    EXPECT_EQ(wire::buildRequest(post.value(), {}).path, "/datasnap/rest/TServerMethods1/%22IncluiPedido%22/");
}
