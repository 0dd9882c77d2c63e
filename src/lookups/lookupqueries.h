#pragma once

#include "common/tabela.h"

#include <QList>
#include <QStringView>

namespace fv::lookups {

// Where a lookup statement's values come from.
enum class LookupBinding {
    None,
    Company,       // the session's company code
    CompanyBranch, // the session's company code, then its branch
    Parameter,     // the value the caller passes to open()
};

// One lookup statement. Several members may share one query (the chart of
// accounts is reached by two names each); the extra queries have no member.
struct LookupQuery {
    QStringView name;
    QList<Tabela> members;
    LookupBinding binding;
    QStringView codeColumn;
    QStringView descriptionColumn;
    QStringView sql;
};

const QList<LookupQuery> &lookupQueries();

} // namespace fv::lookups
