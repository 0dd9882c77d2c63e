/*
 * Runs the customer list's free-text search without a screen and prints the rows found. The list
 * presenter does the search; customersSearch then copies six columns of its model into a row set
 * of its own, which feeds both the JSON and the padded text. The exit code is 2 for wrong usage, 1
 * when the database does not open or refuses the search, and 0 otherwise, even with no rows found.
 */
#include "ctl/customercommands.h"

#include "ctl/consolemessages.h"
#include "ctl/plaintext.h"
#include "ctl/rowsetjson.h"
#include "customers/customerlistpresenter.h"
#include "customers/customerregistration.h"
#include "lookups/lookupmodule.h"
#include "presentation/querymodel.h"
#include "store/maindatamodule.h"

#include <QTextStream>

namespace fv::ctl {

int customersSearch(const CommandContext &context, const QStringList &args)
{
    QStringList words = args;
    // Taken out first, so the flag may stand on either side of the text. One word must remain,
    // which means a search of several words has to be quoted.
    const bool json = words.removeAll(QStringLiteral("--json")) > 0;
    if (words.size() != 1) {
        context.err << "Uso: fvctl customers search TEXTO [--json]" << Qt::endl;
        return 2;
    }
    ConsoleMessages messages(context.err);
    store::MainDataModule data(context.settings, messages);
    if (const Result<void> opened = data.openConnection(); !opened) {
        context.err << opened.error() << Qt::endl;
        return 1;
    }
    lookups::LookupModule lookups(data.db(), data.session());
    customers::NoCustomerRegistration registration;
    customers::CustomerListPresenter presenter(data.db(), messages, lookups, registration);
    presenter.setContextText(words.first());
    presenter.searchContext();
    presentation::QueryModel &model = *presenter.model();
    if (!model.isOpen())
        return 1; // the database refused the search; the presenter printed why

    static const QStringList shown = {QStringLiteral("codigo"), QStringLiteral("nome"), QStringLiteral("apelido"),
                                      QStringLiteral("cidade"), QStringLiteral("uf"),   QStringLiteral("cnpj")};
    QList<store::Column> columns;
    // Positions are looked up once by name, so the output keeps the order of `shown` whatever
    // order the query uses. A column the model lacks has a negative position and gives null cells.
    QList<int> at;
    for (const QString &name : shown) {
        columns.append({name, {}});
        at.append(model.columnIndex(name));
    }
    store::RowSet rows(std::make_shared<const store::ColumnSet>(columns));
    const int total = model.totalRows();
    for (int i = 0; i < total; ++i) {
        const store::Row row = model.row(i);
        QVariantList values;
        for (const int column : at)
            values.append(column >= 0 ? row.value(column) : QVariant());
        rows.append(std::move(values));
    }
    if (json) {
        context.out << rowSetJson(rows) << Qt::endl;
        return 0;
    }
    for (int i = 0; i < rows.size(); ++i) {
        // plainText is applied for the text form only; the JSON above gets the values as read.
        auto cell = [&rows, i](int column) { return plainText(rows.value(i, column).toString()); };
        context.out << cell(0).leftJustified(10) << ' ' << cell(1).leftJustified(40) << ' ' << cell(2).leftJustified(24)
                    << ' ' << cell(3).leftJustified(24) << ' ' << cell(4).leftJustified(2) << ' ' << cell(5) << '\n';
    }
    context.out.flush();
    return 0;
}

} // namespace fv::ctl
