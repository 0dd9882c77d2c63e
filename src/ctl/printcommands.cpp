/*
 * Exports one stored order as a PDF through the print presenter and prints the name of the
 * resulting file. The arguments are checked before the database is opened, then the saved print
 * choices are restored and the model given on the command line is laid over them. Exit code 2
 * means wrong usage, 1 a failed opening or export.
 */
#include "ctl/printcommands.h"

#include "ctl/consolemessages.h"
#include "ctl/orderentryrun.h"
#include "printing/printpresenter.h"
#include "store/formsettings.h"
#include "store/maindatamodule.h"
#include "store/programpaths.h"

#include <QTextStream>

namespace fv::ctl {

int ordersPdf(const CommandContext &context, const QStringList &args)
{
    QString xref, model, out;
    for (int i = 0; i < args.size(); ++i) {
        const QString &word = args.at(i);
        // An option without a value, an unknown option or a second order clears xref and ends the
        // loop, which leads to the usage text below.
        if ((word == u"--model" || word == u"--out") && i + 1 < args.size())
            (word == u"--model" ? model : out) = args.at(++i);
        else if (!word.startsWith(u"--") && xref.isEmpty())
            xref = word;
        else
            xref.clear(), i = int(args.size()); // anything else: the usage
    }
    const std::optional<printing::PrintModel> chosen =
        model.isEmpty() ? std::nullopt : printing::modelOfNumber(model);
    if (xref.isEmpty() || (!model.isEmpty() && !chosen)) {
        context.err << "Uso: fvctl orders pdf XREF [--model 07|08|09|10] [--out ARQUIVO]" << Qt::endl;
        return 2;
    }
    ConsoleMessages messages(context.err);
    store::MainDataModule data(context.settings, messages);
    if (!openForOrder(context, data, xref))
        return 1;
    const store::ProgramPaths paths = store::ProgramPaths::resolve(context.settings);
    printing::PrintPresenter presenter(data.db(), messages, data.session(), paths.folder());
    presenter.restore(store::FormSettings(context.settings, printing::PrintPresenter::kFormKey));
    // Must follow restore, which would otherwise replace the model. The other restored choices are
    // kept, and setChoices receives the whole set.
    if (chosen) {
        printing::PrintChoices choices = presenter.choices();
        choices.model = *chosen;
        presenter.setChoices(choices);
    }
    // Without --out the presenter names the file itself; with it, success is turned into the given
    // name, so an empty string means failure in both cases.
    const QString file = out.isEmpty() ? presenter.exportaPdf(xref) : (presenter.exportPdf(xref, out) ? out : QString());
    if (file.isEmpty())
        return 1;
    context.out << file << Qt::endl;
    return 0;
}

} // namespace fv::ctl
