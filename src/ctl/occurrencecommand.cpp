/*
 * Records one occurrence on a stored order by driving the order entry presenters as a user would.
 * The arguments become an order key and a list of column values; the order is then opened for
 * entry, a new occurrence row is added, the values are set on it and the order is saved. The row
 * belongs to the order being edited, so it is the order's own save that stores it. The ID of the
 * occurrence is printed once that save has succeeded.
 */
#include "ctl/occurrencecommand.h"

#include "ctl/consolemessages.h"
#include "ctl/orderentryrun.h"
#include "orders/orderoccurrencespresenter.h"
#include "store/maindatamodule.h"

#include <QTextStream>

#include <algorithm>
#include <optional>
#include <utility>

namespace fv::ctl {

namespace {

struct OccurrenceRequest {
    QString xref;
    QList<std::pair<QString, QVariant>> fields; // in the order typed
};

// Reads the whole line before the database is opened. Nothing is returned after a message on err,
// and the caller then exits with 2.
std::optional<OccurrenceRequest> parseOccurrence(const QStringList &args, QTextStream &err)
{
    // Maps each option to the column it fills. A new text option needs just a line here; ID_Ocorr
    // is singled out below because it is stored as a number.
    static const QList<std::pair<QString, QString>> options = {{QStringLiteral("--type"), QStringLiteral("ID_Ocorr")},
                                                               {QStringLiteral("--subject"), QStringLiteral("Assunto")},
                                                               {QStringLiteral("--contact"), QStringLiteral("Contato")},
                                                               {QStringLiteral("--phone"), QStringLiteral("Tel")},
                                                               {QStringLiteral("--email"), QStringLiteral("email")},
                                                               {QStringLiteral("--obs"), QStringLiteral("Obs")}};
    OccurrenceRequest request;
    for (int i = 0; i < args.size(); ++i) {
        const QString &word = args.at(i);
        const auto option =
            std::find_if(options.begin(), options.end(), [&word](const auto &known) { return known.first == word; });
        // A known option in last place has no value, fails this test and, as it starts with "--",
        // ends in the error branch.
        if (option != options.end() && i + 1 < args.size()) {
            const QString &value = args.at(++i);
            if (option->second == u"ID_Ocorr") {
                bool ok = false;
                // "3" becomes the integer 3, while "3a" is refused here instead of reaching the
                // column as text.
                const int type = value.toInt(&ok);
                if (!ok) {
                    err << QStringLiteral("Valor inválido para %1: \"%2\".").arg(word, value) << Qt::endl;
                    return std::nullopt;
                }
                request.fields.append({option->second, type});
            } else {
                request.fields.append({option->second, value});
            }
        } else if (!word.startsWith(u"--") && request.xref.isEmpty()) {
            request.xref = word;
        } else {
            err << QStringLiteral("Opção desconhecida ou sem valor: %1").arg(word) << Qt::endl;
            return std::nullopt;
        }
    }
    if (request.xref.isEmpty()) {
        err << "Uso: fvctl orders occurrence XREF [--type N] [--subject TEXTO] [--contact NOME] [--phone TEL] "
               "[--email EMAIL] [--obs TEXTO]"
            << Qt::endl;
        return std::nullopt;
    }
    return request;
}

} // namespace

int ordersOccurrence(const CommandContext &context, const QStringList &args)
{
    const std::optional<OccurrenceRequest> request = parseOccurrence(args, context.err);
    if (!request)
        return 2;
    ConsoleMessages messages(context.err);
    store::MainDataModule data(context.settings, messages);
    if (!openForOrder(context, data, request->xref))
        return 1;
    OrderEntryRun run(data, messages);
    orders::OrderEntryPresenter &entry = run.order.entry;
    if (!entry.abreLancamento(request->xref))
        return 1;
    orders::OrderOccurrencesPresenter occurrences(entry, data.db(), messages, data.session());
    const int row = occurrences.nova();
    if (row < 0)
        return 1; // the order refused it, and said why
    // A repeated option is set again in its turn. The first refused value ends the run before
    // gravar().
    for (const auto &[column, value] : request->fields)
        if (!occurrences.setValue(row, column, value))
            return 1;
    entry.gravar();
    // The result of gravar() is read from the state: back in Browsing means stored. In another
    // state the entry is still open, and naoGravar() discards it.
    if (entry.state() != orders::OrderEntryPresenter::State::Browsing) {
        entry.naoGravar();
        return 1;
    }
    context.out << occurrences.row(row).text(u"ID") << Qt::endl;
    return 0;
}

} // namespace fv::ctl
