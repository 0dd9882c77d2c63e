#pragma once

#include "store/database.h"

#include <QString>
#include <QStringList>

#include <optional>
#include <variant>

namespace fv::customers {

// Why a dependent customer cannot be related; a repeated one also drops the
// main customer's pending changes.
struct RelationshipRefusal {
    QString message;
    bool cancelsPendingChanges = false;

    bool operator==(const RelationshipRefusal &) const = default;
};

// A dependent's code typed on a main customer's relationship row: its name,
// or the refusal. `alreadyRelated` holds the codes on the customer's other rows.
std::variant<QString, RelationshipRefusal> checkClienteRel(store::Database &db, const QString &code,
                                                           const QStringList &alreadyRelated);

// Before a relationship row is stored: a dependent belongs to one main
// customer only. The rows of `mainCustomer` itself are the screen's to judge:
// they are replaced when it is saved.
std::optional<QString> relationshipPostRefusal(store::Database &db, const QString &code,
                                               const QString &mainCustomer = {});

// "C-code-name" for a customer; for an aggregate, its main customer's
// "A-code-name", or "A-code-?????" with `orphan` set when it has none.
struct ClienteRelacionado {
    QString label;
    bool orphan = false; // shows "Cliente tipado como Agregado sem o Cliente correspondente! Averigue"
};
ClienteRelacionado descricaoClienteRelacionado(store::Database &db, const QString &customer);

} // namespace fv::customers
