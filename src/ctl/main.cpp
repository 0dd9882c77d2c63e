// fvctl: the administrator's command line. It shares the libraries of the program.
#include "common/processsetup.h"
#include "common/programlog.h"
#include "ctl/cartcommand.h"
#include "ctl/customercommands.h"
#include "ctl/customerformcommands.h"
#include "ctl/dbcommands.h"
#include "ctl/mailcommands.h"
#include "ctl/occurrencecommand.h"
#include "ctl/ordercommands.h"
#include "ctl/payloadcommands.h"
#include "ctl/printcommands.h"
#include "ctl/querycommand.h"
#include "ctl/remotecommands.h"
#include "ctl/synccommands.h"
#include "remote/remotesettings.h"
#include "store/programpaths.h"
#include "store/settings.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QTextStream>

#include <algorithm>
#include <functional>
#include <memory>

using namespace fv;

namespace {

// One entry of the command table: main() matches the words, usage() prints them with the summary,
// and run does the work.
struct Command {
    // The leading arguments that select the command, one word per element, compared exactly and
    // with case.
    QStringList words;
    QString summary;
    // Receives the arguments left after the command's words; what it returns becomes the exit code
    // of the process.
    std::function<int(const ctl::CommandContext &, const QStringList &)> run;
    bool paints = false; // draws text (a PDF): fonts take a GUI application, never shown
};

// The table that drives both dispatch and help. The first entry whose words begin the command line
// wins, so a longer command must stand before a shorter one it starts with: "sync structure" comes
// before "sync", which would otherwise take "structure" as its argument.
const QList<Command> &commands()
{
    // Built on the first call and kept until the process ends. Callers rely on getting the same
    // list each time: main() takes cbegin() and cend() from two separate calls. Entries that leave
    // out the last value get paints = false.
    static const QList<Command> list = {
        {{QStringLiteral("init")}, QStringLiteral("cria um banco de dados vazio e criptografado na pasta do programa"),
         ctl::initDatabase},
        {{QStringLiteral("db"), QStringLiteral("check")},
         QStringLiteral("abre o banco com a chave e verifica a sua integridade"), ctl::checkDatabase},
        {{QStringLiteral("db"), QStringLiteral("query")},
         QStringLiteral("[--timeout SEGUNDOS] SQL: mostra em JSON as linhas de uma única instrução de "
                        "leitura (interrompida depois de 5 s, ou do tempo dado)"),
         ctl::queryDatabase},
        {{QStringLiteral("first-access")},
         QStringLiteral("--email E --password P --new-password N: primeiro acesso do dispositivo ou troca de senha"),
         ctl::firstAccess},
        {{QStringLiteral("sync"), QStringLiteral("structure")},
         QStringLiteral("[--json]: atualiza a estrutura do banco pelo dicionário do servidor"), ctl::syncStructure},
        {{QStringLiteral("sync")},
         QStringLiteral("[cadastros|pedidos|sistema|atualiza-pedidos|produtos-saldos]: atualiza as tabelas pelo servidor "
                        "(sem modo, como \"Atualizar Cadastros\")"),
         ctl::syncRun},
        {{QStringLiteral("cache"), QStringLiteral("check")},
         QStringLiteral("semeia o controle de cache pelo servidor quando está vazio"), ctl::cacheCheck},
        {{QStringLiteral("cache"), QStringLiteral("list")}, QStringLiteral("[--json]: mostra o controle de cache"),
         ctl::cacheList},
        {{QStringLiteral("cache"), QStringLiteral("set")},
         QStringLiteral("TABELA ID [--dh DATA]: muda o contador de uma tabela (0 força a recarga)"), ctl::cacheSet},
        {{QStringLiteral("customers"), QStringLiteral("search")},
         QStringLiteral("TEXTO [--json]: pesquisa clientes como a lista de clientes (código, documento, nome, "
                        "apelido, cidade)"),
         ctl::customersSearch},
        {{QStringLiteral("customers"), QStringLiteral("show")},
         QStringLiteral("CODIGO [--json]: mostra o cliente com os contatos e os agregados"), ctl::customersShow},
        {{QStringLiteral("customers"), QStringLiteral("new")},
         QStringLiteral("--set COLUNA=VALOR... [--contact NOME[:CARGO[:EMAIL[:TELEFONE]]]]... [--relate CODIGO]... "
                        "[--offline] [--yes] [--json]: cadastra um cliente como a tela \"Cadastro de Clientes\" (os "
                        "valores na ordem dada, com as regras de cada campo; --offline: sem consulta ao servidor; "
                        "--yes: responde sim às perguntas)"),
         ctl::customersNew},
        {{QStringLiteral("customers"), QStringLiteral("edit")},
         QStringLiteral("CODIGO [--set COLUNA=VALOR]... [--contact ...]... [--remove-contact NOME]... "
                        "[--relate CODIGO]... [--unrelate CODIGO]... [--offline] [--yes] [--json]: altera e grava um "
                        "cliente como a tela"),
         ctl::customersEdit},
        {{QStringLiteral("customers"), QStringLiteral("delete")},
         QStringLiteral("CODIGO: exclui o cliente, os contatos e os agregados como \"Excluir\""), ctl::customersDelete},
        {{QStringLiteral("customers"), QStringLiteral("sheet")},
         QStringLiteral("CODIGO --out ARQUIVO: grava a ficha cadastral do cliente em PDF"), ctl::customersSheet, true},
        {{QStringLiteral("orders"), QStringLiteral("new")},
         QStringLiteral("--customer CODIGO --item PRODUTO:QTDE[:DESCONTO%] ... [--service SERVICO:QTDE:PRECO ...] "
                        "[--fiscal ITEM:CAMPO=VALOR ...] [--table TABELA] [--payment CONDICAO] "
                        "[--method FORMA] [--bearer PORTADOR] [--freight V] [--insurance V] "
                        "[--expenses V] [--discount V] [--quotation] [--json]: lança e grava um pedido como a tela"),
         ctl::ordersNew},
        {{QStringLiteral("orders"), QStringLiteral("show")},
         QStringLiteral("XREF --json: mostra as linhas do pedido (movim, movimmater, movimdupls) como são transmitidas"),
         ctl::ordersShow},
        {{QStringLiteral("orders"), QStringLiteral("list")},
         QStringLiteral("[--json]: mostra os pedidos locais (movimento, número, cliente, situação, total)"),
         ctl::ordersList},
        {{QStringLiteral("orders"), QStringLiteral("cart")},
         QStringLiteral("XREF [--add PRODUTO[:QTDE]]... [--qtde PRODUTO:QTDE]... [--remove PRODUTO]... "
                        "[--table TABELA] [--installments] [--json]: altera os materiais de um pedido pelo carrinho da "
                        "consulta de materiais, envia-os ao pedido e grava-o (--installments: cria as parcelas de "
                        "novo)"),
         ctl::ordersCart},
        {{QStringLiteral("orders"), QStringLiteral("occurrence")},
         QStringLiteral("XREF [--type N] [--subject TEXTO] [--contact NOME] [--phone TEL] [--email EMAIL] "
                        "[--obs TEXTO]: registra uma ocorrência no pedido como o painel \"Ocorrências\" e grava o "
                        "pedido; mostra o ID da ocorrência"),
         ctl::ordersOccurrence},
        {{QStringLiteral("orders"), QStringLiteral("pdf")},
         QStringLiteral("XREF [--model 07|08|09|10] [--out ARQUIVO]: grava o PDF do pedido como a tela de impressão "
                        "(sem --out, na pasta configurada, PED_serie_numero.PDF); mostra o nome do arquivo"),
         ctl::ordersPdf, true},
        {{QStringLiteral("orders"), QStringLiteral("email")},
         QStringLiteral("XREF --to EMAIL [--cc \"EMAIL;EMAIL\"] [--no-pdf]: envia o pedido por e-mail como a tela "
                        "\"Enviar e-mail...\" (com o PDF); sai com 0 apenas quando o servidor aceitou a mensagem"),
         ctl::ordersEmail, true},
        {{QStringLiteral("orders"), QStringLiteral("transmit")},
         QStringLiteral("XREF... | --all [--json]: transmite os pedidos ao servidor como a tela de transmissão; mostra "
                        "por pedido a chave provisória, a definitiva e o número, ou a mensagem"),
         ctl::ordersTransmit},
        {{QStringLiteral("mail"), QStringLiteral("configure")},
         QStringLiteral("--server SERVIDOR:PORTA --email EMAIL (--password SENHA | --password-stdin) "
                        "[--tls|--starttls|--plain]: grava a caixa de e-mail do usuário como \"Configurar e-mail\""),
         ctl::mailConfigure},
        {{QStringLiteral("mail"), QStringLiteral("test")},
         QStringLiteral(": envia \"Teste e-mail\" ao próprio endereço configurado, como \"Testar\""), ctl::mailTest},
        {{QStringLiteral("payload"), QStringLiteral("dump")},
         QStringLiteral("ARQUIVO: mostra em JSON os datasets de um arquivo FireDAC, de um payload ou de uma resposta "
                        "DataSnap"),
         ctl::dumpPayload},
        {{QStringLiteral("payload"), QStringLiteral("recode")},
         QStringLiteral("ENTRADA SAIDA: lê um arquivo FireDAC e grava-o de novo"), ctl::recodePayload},
        {{QStringLiteral("payload"), QStringLiteral("encode")},
         QStringLiteral("JSON SAIDA: monta um arquivo FireDAC a partir do JSON de \"payload dump\""), ctl::encodePayload},
        {{QStringLiteral("remote"), QStringLiteral("ping")}, QStringLiteral("testa o servidor de aplicação"),
         ctl::remotePing},
        {{QStringLiteral("remote"), QStringLiteral("login")},
         QStringLiteral("abre uma sessão no serviço de sessão e mostra o id e a duração"), ctl::remoteLogin},
        {{QStringLiteral("remote"), QStringLiteral("get-tabela")},
         QStringLiteral("IDENTIFICADOR [ARGUMENTO] [--json]: baixa uma tabela como o programa baixa"),
         ctl::remoteGetTabela},
        {{QStringLiteral("remote"), QStringLiteral("call")},
         QStringLiteral("CLASSE.METODO ARG...: chama um método do catálogo e mostra a resposta"), ctl::remoteCall},
    };
    return list;
}

// The values of the password options, which the log masks like the settings' secrets.
QStringList passwordsGiven(const QStringList &args)
{
    QStringList passwords;
    // The bound leaves out a password option that is the last word, since no value follows it. The
    // index moves by one and does not skip values, so "--password --password x" yields both
    // "--password" and "x", masking more rather than less.
    for (qsizetype at = 0; at + 1 < args.size(); ++at) {
        if (args.at(at) == QLatin1String("--password") || args.at(at) == QLatin1String("--new-password"))
            passwords.append(args.at(at + 1));
    }
    return passwords;
}

// Writes the help to the stream it is given: standard output when help was asked for or no command
// was typed, standard error after an unknown command.
void usage(QTextStream &out)
{
    out << "Uso: fvctl COMANDO [ARGUMENTOS]\n\n"
           "A pasta do programa vem da variável FV_HOME ou da configuração Geral/PastaPrograma.\n"
           "A senha do servidor pode vir de FV_SERVER_PASSWORD ou, com --server-password-stdin, da primeira linha da\n"
           "entrada padrão, em todo comando que fala com o servidor; os comandos remote aceitam também --password e\n"
           "--password-stdin.\n\n"
           "Comandos:\n";
    // The longest names, such as "orders occurrence", have 17 characters, so a width of 18 leaves
    // one space before the summary. leftJustified() does not cut: a name of 18 or more would run
    // into its summary, and the width must grow with it.
    for (const Command &command : commands())
        out << "  " << command.words.join(u' ').leftJustified(18) << command.summary << '\n';
    // The lines end in '\n', which does not flush, so the text is pushed out here, along with
    // whatever the caller wrote to the same stream before.
    out.flush();
}

} // namespace

// Collects the arguments, creates the kind of application the command needs, takes the server
// password from standard input if asked to, then runs the first matching command. The exit code is
// 2 when the command line is not understood or that password is missing; otherwise it is the
// command's own.
int main(int argc, char **argv)
{
    fv::prepareProcess();
    // Read from argv by hand because the choice of application class below depends on them, and
    // QCoreApplication::arguments() needs an application that already exists.
    QStringList args;
    for (int i = 1; i < argc; ++i)
        args.append(QString::fromLocal8Bit(argv[i]));
    // Uses the same prefix comparison as the dispatch loop, so the application created here suits
    // the command that will run. For "orders pdf X" the first two arguments equal the entry's
    // words and its paints flag is set.
    const auto paints = std::any_of(commands().cbegin(), commands().cend(), [&args](const Command &command) {
        return command.paints && args.mid(0, command.words.size()) == command.words;
    });
    // The platform plugin is chosen while QGuiApplication is constructed, so the variable must be
    // set before that. With "offscreen" a PDF can be drawn on a machine without a display; a value
    // already set in the environment is left alone.
    if (paints && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Held until main() returns, because Qt expects the application object to exist while its
    // other classes are in use. Commands that draw nothing get the plain core application and need
    // no platform plugin.
    const std::unique_ptr<QCoreApplication> app =
        paints ? std::make_unique<QGuiApplication>(argc, argv) : std::make_unique<QCoreApplication>(argc, argv);
#ifdef Q_OS_WIN
    // Windows hands argv over in the ANSI code page, which turns what it cannot spell into '?';
    // Qt reads the wide command line instead. (The command words above are ASCII either way.)
    args = QCoreApplication::arguments().mid(1);
#endif
    // Both streams are handed to the command by reference, results going to one and messages to
    // the other, so that output can be piped without the messages.
    QTextStream out(stdout);
    QTextStream err(stderr);
    // Looks at the first word alone, and before the settings are opened, so help works on a
    // machine where nothing is configured.
    if (args.isEmpty() || args.first() == QLatin1String("--help") || args.first() == QLatin1String("-h")) {
        usage(out);
        // Asking for help is a success; giving no command is a usage error, although the same text
        // is shown.
        return args.isEmpty() ? 2 : 0;
    }
    // Before the command reads its own lines of standard input, if any.
    if (const qsizetype at = args.indexOf(QStringLiteral("--server-password-stdin")); at >= 0) {
        // The option may stand anywhere on the line. It has to be removed before dispatch:
        // standing first it would hide the command's words, and standing later it would reach a
        // command whose parser does not know it.
        args.removeAt(at);
        if (!remote::takeServerPasswordFromInput()) {
            err << "Nenhuma senha recebida pela entrada padrão (--server-password-stdin)." << Qt::endl;
            return 2;
        }
    }
    // Tries the entries in table order. "sync structure --json" matches the two-word entry and
    // passes on "--json"; "sync pedidos" fails there, matches "sync" and passes on "pedidos".
    for (const Command &command : commands()) {
        // mid() returns a shorter list when there are too few arguments, which compares unequal,
        // so no length check is needed.
        if (args.mid(0, command.words.size()) != command.words)
            continue;
        // Opened once a command is known. The command context refers to this object, so it must
        // live until run() has returned; the log is set up in between, so that it covers the whole
        // run.
        const std::unique_ptr<store::Settings> settings = store::Settings::openNative();
        // The causes go to the program's log, as the program's do, and still to standard error.
        ProgramLog log({store::ProgramPaths::resolve(*settings).logFile(), true,
                        remote::secretsOf(*settings) + passwordsGiven(args)});
        // The command's words are cut off first: "orders pdf X --model 07" reaches ordersPdf as
        // "X", "--model", "07".
        return command.run({*settings, out, err}, args.mid(command.words.size()));
    }
    // Reached when no entry matched. The line is not flushed here; usage() writes to the same
    // stream and flushes both together.
    err << "Comando desconhecido: " << args.join(u' ') << "\n";
    usage(err);
    return 2;
}
