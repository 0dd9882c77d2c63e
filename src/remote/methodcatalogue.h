#pragma once

#include "common/result.h"
#include "wire/restframing.h"

#include <QList>
#include <QString>

namespace fv::remote {

// The server methods the client knows: the wire contract with the company's
// application server, declared as data.
struct CatalogueMethod {
    enum class Type { None, Text, Integer, Double, Boolean, DataSets, Deltas, JsonObject, JsonArray, Query, Object };
    struct Parameter {
        const char *name;
        Type type;
    };

    int number;
    const char *className;
    const char *methodName;
    bool quoted;   // written Class."Method": sent as it is, without the verb's prefix
    wire::Verb verb;
    QList<Parameter> inputs;  // wire order
    QList<Parameter> outputs; // come back first in "result", in this order
    Type result;
    bool hasCachedVariant;

    QString commandText() const; // TServerMethods1."IncluiPedido"
};

const QList<CatalogueMethod> &methodCatalogue();
const CatalogueMethod *findMethod(QStringView className, QStringView methodName);

// A call of a catalogue method with its inputs in wire order; refuses a wrong
// number of inputs or a value that does not fit a parameter's type.
Result<wire::RestCall> callOf(const CatalogueMethod &method, const QList<wire::RestValue> &inputs);

} // namespace fv::remote
