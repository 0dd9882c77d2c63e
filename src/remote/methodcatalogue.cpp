/*
 * Describes the server methods that can be called, in one fixed table, and builds checked calls
 * from it. A caller finds a row by class and method name with findMethod(), then passes it with
 * its input values to callOf(), which compares number and types before it makes a wire::RestCall.
 * Nothing is sent from here. The table is built once and stays unchanged, so pointers and
 * references to its rows can be kept while the program runs.
 */
#include "remote/methodcatalogue.h"

namespace fv::remote {

namespace {

// Tells whether a value's stored type suits a declared parameter type. It looks only at which
// alternative the variant holds and converts nothing, so callOf() passes on exactly the value that
// was tested.
bool fits(CatalogueMethod::Type type, const wire::RestValue &value)
{
    using T = CatalogueMethod::Type;
    // Tested before the switch because an empty variant holds none of the types named below, and
    // NULL would be refused everywhere.
    if (std::holds_alternative<std::monostate>(value))
        return true; // NULL fits any parameter
    switch (type) {
    // A number is not turned into text: for a Text parameter such as aVendedor the caller must
    // pass "15" as a QString, not the integer 15.
    case T::Text:
        return std::holds_alternative<QString>(value);
    // A double is refused even when it is whole, so 3.0 does not fit an Integer parameter while
    // the qint64 3 does.
    case T::Integer:
        return std::holds_alternative<qint64>(value);
    // The one case with two accepted types, since a whole number is also a valid Double: aData
    // takes 45000 as well as 45000.5. The integer stays an integer in the call.
    case T::Double:
        return std::holds_alternative<double>(value) || std::holds_alternative<qint64>(value);
    // An integer 0 or 1 does not pass for a Boolean; the variant must hold a real bool.
    case T::Boolean:
        return std::holds_alternative<bool>(value);
    // The structured types, such as Object, JsonObject, JsonArray, Deltas and Query, must arrive
    // as ready JSON text. Its content is not examined, so an array given for a JsonObject
    // parameter gets through. A new simple type added to the enumeration would also land here
    // until it has a case of its own.
    default:
        return std::holds_alternative<wire::JsonText>(value);
    }
}

} // namespace

// Gives class and method joined by a point, with the method in double quotes when the row is
// marked as quoted: TServerMethods1.EchoString, but TServerMethods1."ApplyClasses". callOf() uses
// this form to name the method in its failure texts.
QString CatalogueMethod::commandText() const
{
    const QString name = QString::fromLatin1(methodName);
    return QString::fromLatin1(className) + u'.' + (quoted ? u'"' + name + u'"' : name);
}

// The list is created on the first call, which C++ guards against several threads arriving
// together, and then lives until the program ends.
const QList<CatalogueMethod> &methodCatalogue()
{
    using T = CatalogueMethod::Type;
    // Rows are numbered from 1 in table order. The flag after the method name is true in exactly
    // the Post rows, and each of those takes at least one structured input, while Get rows take
    // only text, numbers and booleans. The second list of parameters holds values the server gives
    // back, so a caller supplies none for it: CancelaPedido takes three inputs although it also
    // lists oID_Situacao. The last flag is true in exactly the rows whose result is DataSets or
    // JsonObject. A new row should keep to these patterns.
    static const QList<CatalogueMethod> catalogue = {
        {1, "TServerMethods1", "DataModuleCreate", true, wire::Verb::Post, {{"Sender", T::Object}}, {}, T::None, false},
        {2, "TServerMethods1", "SetDadosServidor", false, wire::Verb::Get, {{"Servidor", T::Text}, {"DataBasename", T::Text}, {"Porta", T::Text}}, {}, T::None, false},
        {3, "TServerMethods1", "EchoString", false, wire::Verb::Get, {{"Value", T::Text}}, {}, T::Text, false},
        {4, "TServerMethods1", "ReverseString", false, wire::Verb::Get, {{"Value", T::Text}}, {}, T::Text, false},
        {5, "TServerMethods1", "GetPermissoes", false, wire::Verb::Get, {{"aID_User", T::Text}, {"aEmpresa", T::Text}}, {}, T::DataSets, true},
        {6, "TServerMethods1", "GetClasses", false, wire::Verb::Get, {}, {}, T::DataSets, true},
        {7, "TServerMethods1", "GetClasses2AMissao", false, wire::Verb::Get, {}, {}, T::JsonObject, true},
        {8, "TServerMethods1", "GetClassesJSON", false, wire::Verb::Get, {}, {}, T::JsonObject, true},
        {9, "TServerMethods1", "ApplyClasses", true, wire::Verb::Post, {{"ADeltaList", T::Deltas}}, {}, T::None, false},
        {10, "TServerMethods1", "IncluiPedido", true, wire::Verb::Post, {{"oMovim", T::JsonObject}, {"oCliente", T::JsonObject}, {"vMater", T::JsonArray}, {"vFinan", T::JsonArray}, {"aDispositivo", T::Text}, {"aDeviceNome", T::Text}}, {{"XRefNew", T::Text}, {"NroPedNew", T::Text}, {"DHUA", T::Text}}, T::Boolean, false},
        {11, "TdmPedidos", "GetProdutos", false, wire::Verb::Get, {}, {}, T::DataSets, true},
        {12, "TdmPedidos", "GetProdutosJSON", false, wire::Verb::Get, {}, {}, T::JsonObject, true},
        {13, "TdmPedidos", "EchoString2", false, wire::Verb::Get, {{"Value", T::Text}}, {}, T::Text, false},
        {14, "TdmPedidos", "ReverseString2", false, wire::Verb::Get, {{"Value", T::Text}}, {}, T::Text, false},
        {15, "TdmPedidos", "ListarPedidos", false, wire::Verb::Get, {{"TipoPesquisa", T::Integer}, {"aCP", T::Text}, {"aID_Situacao", T::Text}, {"aVendedor", T::Text}, {"aID_TipoLancamento", T::Text}, {"aID_Segmento", T::Text}, {"aDataI", T::Text}, {"aNFISCAL", T::Text}, {"aXREF", T::Text}, {"aDataF", T::Text}, {"aIDConsultaRapida", T::Text}}, {}, T::DataSets, true},
        {16, "TdmPedidos", "GetPedido", false, wire::Verb::Get, {{"aXRef", T::Text}}, {}, T::DataSets, true},
        {17, "TdmPedidos", "GetCliente", false, wire::Verb::Get, {{"aCP", T::Text}}, {}, T::DataSets, true},
        {18, "TdmPedidos", "GetClientePagador", false, wire::Verb::Get, {{"aCP", T::Text}}, {}, T::DataSets, true},
        {19, "TdmPedidos", "GetMaterial", false, wire::Verb::Get, {{"aCodigoKTR", T::Text}, {"aTipoMater", T::Text}}, {}, T::DataSets, true},
        {20, "TdmPedidos", "GetQtdeMaterialMovimentada", false, wire::Verb::Get, {{"aCodigoKTR", T::Text}, {"aXref", T::Text}}, {}, T::DataSets, true},
        {21, "TdmPedidos", "GetSaldoMaterial", false, wire::Verb::Get, {{"aCodigoKTR", T::Text}, {"aFilial", T::Text}, {"aLocal", T::Text}}, {}, T::DataSets, true},
        {22, "TdmPedidos", "ChecarDebitosLimiteClienteFDREST", false, wire::Verb::Get, {{"aCP", T::Text}}, {}, T::DataSets, true},
        {23, "TdmPedidos", "GetDefinicaoICMSItens", false, wire::Verb::Get, {}, {}, T::DataSets, true},
        {24, "TdmPedidos", "GetDefinicaoPIStens", false, wire::Verb::Get, {}, {}, T::DataSets, true},
        {25, "TdmPedidos", "ChecaPeriodoEncerradoEST", false, wire::Verb::Get, {{"aData", T::Double}, {"afilial", T::Text}}, {}, T::Boolean, false},
        {26, "TdmPedidos", "ChecaPeriodoEncerradoFAB_ALM_TRO", false, wire::Verb::Get, {{"aData", T::Double}, {"afilial", T::Text}}, {}, T::Boolean, false},
        {27, "TdmPedidos", "ChecaUltimoEncerramento", false, wire::Verb::Get, {{"aData", T::Double}}, {}, T::Boolean, false},
        {28, "TdmPedidos", "ChecaPeriodoEncerradoFinan", false, wire::Verb::Get, {{"aData", T::Double}, {"afilial", T::Text}}, {}, T::Boolean, false},
        {29, "TdmPedidos", "ChecaSituacaoPedido", false, wire::Verb::Get, {{"aXref", T::Text}}, {}, T::Integer, false},
        {30, "TdmPedidos", "GetObs", false, wire::Verb::Get, {{"aID", T::Text}}, {}, T::DataSets, true},
        {31, "TdmPedidos", "GetTransportadora", false, wire::Verb::Get, {{"aID", T::Text}}, {}, T::DataSets, true},
        {32, "TdmPedidos", "InsereAuxMovimREST", false, wire::Verb::Get, {{"aTipoMov", T::Text}, {"aTipo", T::Text}, {"aFilial", T::Text}, {"aEspecie", T::Text}, {"aSerie", T::Text}, {"aNumero", T::Text}, {"aSeloS", T::Text}, {"aSeloN", T::Text}, {"aUSS", T::Text}, {"aSistema", T::Text}}, {{"aXREF", T::Text}, {"aNFIscal", T::Text}}, T::Boolean, false},
        {33, "TdmPedidos", "GetMaxNroPedido_KTR_FV", false, wire::Verb::Get, {{"aVendedor", T::Text}}, {}, T::Integer, false},
        {34, "TdmPedidos", "GetPedidosVendedor", false, wire::Verb::Get, {{"AVendedor", T::Text}, {"aDHUA", T::Text}}, {}, T::DataSets, true},
        {35, "TdmPedidos", "GetPedidosItensVendedor", false, wire::Verb::Get, {{"AVendedor", T::Text}, {"aDHUA", T::Text}}, {}, T::DataSets, true},
        {36, "TdmPedidos", "GetPedidosFinanVendedor", false, wire::Verb::Get, {{"AVendedor", T::Text}, {"aDHUA", T::Text}}, {}, T::DataSets, true},
        {37, "TdmPedidos", "GetSituacaoPedidos", false, wire::Verb::Get, {{"AVendedores", T::Text}, {"aDHUA", T::Text}}, {}, T::DataSets, true},
        {38, "TdmPedidos", "GetSituacaoPedido", false, wire::Verb::Get, {{"aXref", T::Text}}, {{"oID_Situacao", T::Integer}}, T::Boolean, false},
        {39, "TdmPedidos", "AtualizaDHUA_Cadastros", false, wire::Verb::Get, {{"aDevice", T::Text}}, {}, T::Boolean, false},
        {40, "TdmPedidos", "AtualizaDHUA_Pedidos", false, wire::Verb::Get, {{"aDevice", T::Text}}, {}, T::Boolean, false},
        {41, "TdmPedidos", "InsereNovoDispositivo", false, wire::Verb::Get, {{"aDevice", T::Text}, {"aNomeComputador", T::Text}, {"aVendedor", T::Text}}, {}, T::Boolean, false},
        {42, "TdmPedidos", "GetOcorrenciasPedidos", false, wire::Verb::Get, {{"AVendedores", T::Text}, {"aDHUA", T::Text}}, {}, T::DataSets, true},
        {43, "TdmPedidos", "InsereOcorrenciaPedido", false, wire::Verb::Get, {{"aXref", T::Text}, {"aObs", T::Text}, {"aUsuario", T::Text}, {"aID_OCorr", T::Integer}, {"aID_Situacao", T::Integer}}, {{"oID_Situacao", T::Integer}}, T::Boolean, false},
        {44, "TdmPedidos", "CancelaPedido", false, wire::Verb::Get, {{"aXref", T::Text}, {"aUsuario", T::Text}, {"aID_Ocorr", T::Integer}}, {{"oID_Situacao", T::Integer}}, T::Boolean, false},
        {45, "TdmPedidos", "AtualizaMovimKTR_FV", false, wire::Verb::Get, {{"aXRef", T::Text}, {"aID_Situacao", T::Integer}}, {}, T::Boolean, false},
        {46, "TdmPedidos", "GetDicionario", false, wire::Verb::Get, {{"aSQL", T::Text}}, {}, T::DataSets, true},
        {47, "TdmPedidos", "GetClienteInsert", false, wire::Verb::Get, {}, {}, T::DataSets, true},
        {48, "TdmPedidos", "GetPedido_KTR_Insert", false, wire::Verb::Get, {}, {}, T::DataSets, true},
        {49, "TdmPedidos", "GetPedido_KTRFV_Insert", false, wire::Verb::Get, {}, {}, T::DataSets, true},
        {50, "TdmPedidos", "PedidoApplyChanges", true, wire::Verb::Post, {{"ADeltaList", T::Deltas}}, {}, T::None, false},
        {51, "TdmPedidos", "PedidoFVApplyChanges", true, wire::Verb::Post, {{"ADeltaList", T::Deltas}}, {}, T::Integer, false},
        {52, "TdmPedidos", "ApplyCliente", true, wire::Verb::Post, {{"ADeltaList", T::Deltas}}, {}, T::Integer, false},
        {53, "TdmLookUps", "ADConexaoBDBeforeConnect", true, wire::Verb::Post, {{"Sender", T::Object}}, {}, T::None, false},
        {54, "TdmLookUps", "ADConexaoBDGeralBeforeConnect", true, wire::Verb::Post, {{"Sender", T::Object}}, {}, T::None, false},
        {55, "TdmLookUps", "Openlookups", false, wire::Verb::Get, {{"Tabela", T::Text}, {"Parametro", T::Text}, {"Ord", T::Text}}, {}, T::DataSets, true},
        {56, "TdmLookUps", "GetTabela", false, wire::Verb::Get, {{"aSQL", T::Text}, {"BDGeral", T::Boolean}}, {}, T::DataSets, true},
        {57, "TdmLookUps", "EnviaDataSetJSON", true, wire::Verb::Post, {{"Tabela", T::Query}}, {}, T::DataSets, true},
        {58, "TDMKTRApp", "EchoString", false, wire::Verb::Get, {{"Value", T::Text}}, {}, T::Text, false},
        {59, "TDMKTRApp", "ReverseString", false, wire::Verb::Get, {{"Value", T::Text}}, {}, T::Text, false},
    };
    // Returned by reference, not as a copy, because findMethod() hands out addresses of the rows
    // in this very list.
    return catalogue;
}

// Searches from the top and compares both names exactly, upper and lower case included. The class
// is needed because a method name alone is not unique: EchoString and ReverseString exist in both
// TServerMethods1 and TDMKTRApp.
const CatalogueMethod *findMethod(QStringView className, QStringView methodName)
{
    // The loop variable has to be a reference; with a copy, the returned address would point to an
    // object that is gone after the loop.
    for (const CatalogueMethod &method : methodCatalogue())
        if (className == QLatin1String(method.className) && methodName == QLatin1String(method.methodName))
            return &method;
    // An unknown pair gives a null pointer, which the caller must rule out before passing the row
    // to callOf() as a reference.
    return nullptr;
}

// Builds the call only when all inputs pass; otherwise the Failure names the method and the first
// thing that does not match. Inputs are matched by position, so they must come in the order of the
// row.
Result<wire::RestCall> callOf(const CatalogueMethod &method, const QList<wire::RestValue> &inputs)
{
    // Missing inputs are not filled in; a NULL has to be passed as an empty variant. Two values
    // for SetDadosServidor give "TServerMethods1.SetDadosServidor recebe 3 parâmetros, não 2".
    // Checking the count first also keeps the indexing in the loop below within both lists.
    if (inputs.size() != method.inputs.size())
        return Failure{QStringLiteral("%1 recebe %2 parâmetros, não %3")
                           .arg(method.commandText())
                           .arg(method.inputs.size())
                           .arg(inputs.size())};
    // Stops at the first value that does not fit and names its parameter: an integer given to
    // ChecaSituacaoPedido is reported as unsuitable for aXref. For a method without inputs the
    // loop does nothing and the call is built with an empty list.
    for (int i = 0; i < inputs.size(); ++i)
        if (!fits(method.inputs.at(i).type, inputs.at(i)))
            return Failure{QStringLiteral("%1: valor impróprio para o parâmetro %2")
                               .arg(method.commandText(), QLatin1String(method.inputs.at(i).name))};
    // A quoted name is sent as written; the framing quotes every POST name.
    return wire::RestCall{QString::fromLatin1(method.className), QString::fromLatin1(method.methodName), method.verb, inputs};
}

} // namespace fv::remote
