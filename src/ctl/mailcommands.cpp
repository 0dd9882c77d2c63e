/*
 * Turns three command lines into calls on the mail presenters: storing a mailbox, testing it and
 * sending one order. The arguments are read before the database is touched; the exit code is 2
 * with a usage line when they do not fit, 1 when a later step refuses and 0 on success. The
 * mailbox commands share a helper that opens the database, loads the session and then the
 * presenter. Sending an order joins a mail composer to a print presenter, which it calls back for
 * the PDF.
 */
#include "ctl/mailcommands.h"

#include "common/standardinput.h"
#include "ctl/consolemessages.h"
#include "ctl/orderentryrun.h"
#include "mail/mailbox.h"
#include "mail/ordermailpresenter.h"
#include "printing/printpresenter.h"
#include "store/formsettings.h"
#include "store/maindatamodule.h"
#include "store/programpaths.h"

#include <QTextStream>

namespace fv::ctl {

namespace {

// The mailbox presenter of the user handed over; none (said) when the database does not open.
std::unique_ptr<mail::MailboxPresenter> presenterFor(const CommandContext &context, store::MainDataModule &data,
                                                     MessageService &messages)
{
    if (!openDatabase(context, data))
        return nullptr;
    // The session has to be loaded first, because the presenter is built with its usuarioAtual.
    loadSession(data, context.settings);
    auto presenter =
        std::make_unique<mail::MailboxPresenter>(data.db(), messages, context.settings, data.session().usuarioAtual);
    presenter->load();
    return presenter;
}

} // namespace

int mailConfigure(const CommandContext &context, const QStringList &args)
{
    mail::Mailbox mailbox;
    // Kept apart from the text so that an empty password can be told from a missing one.
    bool passwordGiven = false;
    for (int i = 0; i < args.size(); ++i) {
        const QString &word = args.at(i);
        const bool valued = i + 1 < args.size();
        if (word == u"--server" && valued) {
            mailbox.server = args.at(++i);
        } else if (word == u"--email" && valued) {
            mailbox.email = args.at(++i);
        } else if (word == u"--password" && valued) {
            mailbox.password = args.at(++i);
            passwordGiven = true;
        } else if (word == u"--password-stdin") {
            mailbox.password = readLineOfInput().value_or(QString());
            passwordGiven = true;
        } else if (const auto security = mail::securityOfName(word.mid(2)); word.startsWith(u"--") && security) {
            // The name is looked up without its first two characters, whatever they are, so the
            // test for "--" is what keeps "xxtls" from passing as "--tls".
            mailbox.security = *security;
        } else {
            // Clearing the flag sends a bad word to the usage text below, even when a password was
            // read before it.
            passwordGiven = false;
            break;
        }
    }
    if (mailbox.server.isEmpty() || mailbox.email.isEmpty() || !passwordGiven) {
        context.err << "Uso: fvctl mail configure --server SERVIDOR:PORTA --email EMAIL (--password SENHA | "
                       "--password-stdin) [--tls|--starttls|--plain]"
                    << Qt::endl;
        return 2;
    }
    ConsoleMessages messages(context.err);
    store::MainDataModule data(context.settings, messages);
    const auto presenter = presenterFor(context, data, messages);
    if (!presenter)
        return 1;
    presenter->setMailbox(mailbox);
    return presenter->ok() ? 0 : 1;
}

int mailTest(const CommandContext &context, const QStringList &args)
{
    if (!args.isEmpty()) {
        context.err << "Uso: fvctl mail test" << Qt::endl;
        return 2;
    }
    ConsoleMessages messages(context.err);
    store::MainDataModule data(context.settings, messages);
    const auto presenter = presenterFor(context, data, messages);
    if (!presenter)
        return 1;
    // An incomplete mailbox ends here, before testar() tries to send anything.
    if (!presenter->mailbox().complete()) {
        messages.information(QStringLiteral("e-mail ainda não configurado!"));
        return 1;
    }
    return presenter->testar() ? 0 : 1;
}

int ordersEmail(const CommandContext &context, const QStringList &args)
{
    QString xref, to, cc;
    std::optional<printing::PrintModel> model;
    bool pdf = true, valid = true;
    // Stops at the first word that does not fit, an unknown model number or a second XREF
    // included. An option left without its value also ends in the last branch, since it starts
    // with "--".
    for (int i = 0; i < args.size() && valid; ++i) {
        const QString &word = args.at(i);
        if ((word == u"--to" || word == u"--cc") && i + 1 < args.size())
            (word == u"--to" ? to : cc) = args.at(++i);
        else if (word == u"--model" && i + 1 < args.size())
            valid = (model = printing::modelOfNumber(args.at(++i))).has_value();
        else if (word == u"--no-pdf")
            pdf = false;
        else if (!word.startsWith(u"--") && xref.isEmpty())
            xref = word;
        else
            valid = false;
    }
    if (!valid || xref.isEmpty() || to.isEmpty()) {
        context.err << "Uso: fvctl orders email XREF --to EMAIL [--cc \"EMAIL;EMAIL\"] [--model 07|08|09|10] "
                       "[--no-pdf]"
                    << Qt::endl;
        return 2;
    }
    ConsoleMessages messages(context.err);
    store::MainDataModule data(context.settings, messages);
    if (!openForOrder(context, data, xref))
        return 1;
    printing::PrintPresenter print(data.db(), messages, data.session(),
                                   store::ProgramPaths::resolve(context.settings).folder());
    print.restore(store::FormSettings(context.settings, printing::PrintPresenter::kFormKey));
    // The callback holds print by reference, so print must be declared before the composer and
    // outlive it.
    mail::OrderMailPresenter composer(
        data.db(), messages, data.session(), context.settings, xref,
        [&print](const QString &order, printing::PrintModel chosen) { return print.exportaPdf(order, chosen); });
    if (!composer.open())
        return 1;
    // A model named here is the user's choice, kept for later runs as the composer keeps it.
    if (model) {
        composer.model = model;
        composer.rememberChoices();
    }
    composer.to = to;
    // Without --cc the composer keeps the copy addresses it has after open().
    if (!cc.isEmpty())
        composer.cc = cc;
    composer.attachPdf = pdf;
    return composer.enviar(mail::sendOrderMail) ? 0 : 1;
}

} // namespace fv::ctl
