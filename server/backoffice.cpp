/*
 * Carries out one operator command on the company database and answers with a Portuguese message
 * saying what was done or why it was refused. runBackOffice takes the database, picks a function
 * by the verb and the number of words, and runs it through a retry for a busy file. The functions
 * check their arguments before writing, and those that change an existing row treat an update that
 * touched none as "not found". SQL errors come back as failures, not as exceptions.
 */
#include "backoffice.h"

#include "demodata.h"
#include "methodregistry.h"
#include "serverdatabase.h"
#include "store/sqlerror.h"
#include "store/transaction.h"

#include <QDateTime>
#include <QRandomGenerator>
#include <QRegularExpression>

#include <optional>

namespace fv::appserver {

namespace {

// With "Produto" and "123" the message is: Produto "123" não encontrado.
Failure notFound(const QString &what, const QString &key)
{
    return {QStringLiteral("%1 \"%2\" não encontrado").arg(what, key)};
}

Result<QString> advanceSituation(store::Database &db, const QString &xref, const QString &value)
{
    bool ok = false;
    const int situation = value.toInt(&ok);
    // Text such as "4a" or an empty word fails the conversion and gets the same answer as a number
    // out of range; 3 and 7 themselves are accepted.
    if (!ok || situation < 3 || situation > 7)
        return Failure{QStringLiteral("A situação vai de 3 a 7")};
    store::Transaction tx(db);
    // Status follows the situation in the same statement: 7 writes "C", and 3 to 6 write "N".
    if (db.execute(u"UPDATE movim SET ID_Situacao = ?, Status = ?, DHUA = ? WHERE xref = ?",
                   {situation, situation == 7 ? "C" : "N", serverNow(), xref})
        == 0)
        return notFound(QStringLiteral("Pedido"), xref);
    tx.commit();
    return QStringLiteral("Pedido %1 na situação %2").arg(xref).arg(situation);
}

Result<QString> changePrice(store::Database &db, const QString &product, const QString &value)
{
    bool ok = false;
    const double price = value.toDouble(&ok);
    // Zero is a valid price. The conversion expects a decimal point whatever the system's
    // language, so "12.50" is read and "12,50" refused.
    if (!ok || price < 0)
        return Failure{QStringLiteral("Preço inválido: %1").arg(value)};
    store::Transaction tx(db);
    const QString stamp = serverNow();
    // SQL evaluates the right-hand sides on the old row, so the previous price is kept: going from
    // 10.00 to 12.50 leaves 10.00 in precovendaAnterior.
    if (db.execute(u"UPDATE produto SET precovendaAnterior = precoVenda, precoVenda = ?, DataUltimoPreco = date('now'), "
                   u"DHUA = ? WHERE codigo = ?",
                   {price, stamp, product})
        == 0)
        return notFound(QStringLiteral("Produto"), product);
    tx.commit();
    return QStringLiteral("Produto %1 a %2").arg(product).arg(price, 0, 'f', 2);
}

Result<QString> changeStock(store::Database &db, const QString &product, const QString &value, const QString &place)
{
    bool ok = false;
    const double quantity = value.toDouble(&ok);
    if (!ok)
        return Failure{QStringLiteral("Quantidade inválida: %1").arg(value)};
    // The quantity replaces the balance and is not added to it. The row for this product and place
    // must already exist, always in filial 00. A single statement needs no transaction of its own.
    if (db.execute(u"UPDATE saldos SET Saldo_atual = ?, DHUA = ? WHERE codigo = ? AND filial = '00' AND local = ?",
                   {quantity, serverNow(), product, place})
        == 0)
        return notFound(QStringLiteral("Saldo do produto"), product);
    return QStringLiteral("Saldo de %1 no local %2: %3").arg(product, place).arg(quantity);
}

// args starts after the verb: name, UF and an optional segment, which defaults to "1".
Result<QString> addCustomer(store::Database &db, const QStringList &args)
{
    const QString name = args.value(0);
    const QString uf = args.value(1).toUpper();
    const QString segment = args.value(2, QStringLiteral("1"));
    if (name.isEmpty() || uf.size() != 2)
        return Failure{QStringLiteral("Informe o nome e a UF do cliente")};
    // The new code is read and both rows are written in one transaction, so a customer is not
    // stored without its segment.
    store::Transaction tx(db);
    // One above the highest code, padded to six digits: 41 gives "000042", and an empty table
    // gives "000001". The cast makes the comparison numeric, not alphabetical.
    const QString code = QString::number(db.scalar(u"SELECT coalesce(max(CAST(codigo AS INTEGER)), 0) + 1 FROM cp").toLongLong())
                             .rightJustified(6, u'0');
    db.execute(u"INSERT INTO cp (codigo, nome, apelido, cliente, ativo, TipoPessoa, uf, cnpj, Categoria, Disponivel_FV, "
               u"datacadastro, DHUA) VALUES (?, ?, ?, 'True', 'Sim', 'J', ?, ?, 'C', 'Sim', date('now'), ?)",
               {code, name, name.left(40), uf, cnpjFor(QRandomGenerator::global()->generate()), serverNow()});
    db.execute(u"INSERT INTO cpsegmentos VALUES (?, ?)", {code, segment});
    tx.commit();
    return QStringLiteral("Cliente %1 cadastrado").arg(code);
}

Result<QString> renameCustomer(store::Database &db, const QString &code, const QString &name)
{
    // Trimming serves only this check; the name is stored as typed.
    if (name.trimmed().isEmpty())
        return Failure{QStringLiteral("Informe o novo nome do cliente")};
    if (db.execute(u"UPDATE cp SET nome = ?, DHUA = ? WHERE codigo = ?", {name, serverNow(), code}) == 0)
        return notFound(QStringLiteral("Cliente"), code);
    return QStringLiteral("Cliente %1 alterado: %2").arg(code, name);
}

Result<QString> bumpCache(store::Database &db, const QString &table)
{
    // The increment happens inside SQL, so the new number is read back for the message: 7 becomes
    // 8.
    if (db.execute(u"UPDATE controlecache SET ID = ID + 1, DH = ? WHERE Tabela = ?", {serverNow(), table}) == 0)
        return notFound(QStringLiteral("Tabela do controle de cache"), table);
    return QStringLiteral("%1 na versão %2").arg(table, db.scalar(u"SELECT ID FROM controlecache WHERE Tabela = ?", {table}).toString());
}

// The company adds a column to one table of the dictionary: every device
// rebuilds that table at its next structure update.
Result<QString> addDictionaryColumn(store::Database &db, const QString &table, const QString &column)
{
    // Column names cannot be bound as parameters, so this one is pasted into the SQL and into the
    // pattern below. Allowing only letters, digits and underscores, with no leading digit, keeps
    // both well formed: "Preco2" passes, "2preco" does not.
    static const QRegularExpression identifier(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*$"));
    if (!identifier.match(column).hasMatch())
        return Failure{QStringLiteral("Nome de coluna inválido: %1").arg(column)};
    const store::RowSet entry =
        db.query(u"SELECT Nome, SQL FROM dicionario WHERE Tipo = 'table' AND Nome = ? COLLATE NOCASE", {table});
    if (entry.isEmpty())
        return notFound(QStringLiteral("Tabela do dicionário"), table);
    const QString sql = entry.value(0, 1).toString().trimmed();
    // The last parenthesis is the one that ends the column list, even when a type such as
    // NUMERIC(10,2) has its own.
    const qsizetype close = sql.lastIndexOf(u')');
    if (close < 0)
        return Failure{QStringLiteral("A instrução de %1 não tem lista de colunas").arg(table)};
    // A column name follows "(" or a comma and ends at a space, so "preco" is found in "(preco
    // REAL" but not in "(precoVenda REAL".
    const QRegularExpression existing(QStringLiteral("[(,]\\s*\"?%1\"?\\s").arg(column),
                                      QRegularExpression::CaseInsensitiveOption);
    if (existing.match(sql).hasMatch())
        return Failure{QStringLiteral("A tabela %1 já tem a coluna %2").arg(table, column)};
    // "CREATE TABLE t (a TEXT)" with obs becomes "CREATE TABLE t (a TEXT, obs TEXT)"; whatever
    // follows the parenthesis is kept.
    const QString changed = sql.left(close) + QStringLiteral(", %1 TEXT").arg(column) + sql.mid(close);
    // The lookup ignored case but this comparison does not, so it uses the name as stored, not as
    // typed.
    db.execute(u"UPDATE dicionario SET SQL = ? WHERE Tipo = 'table' AND Nome = ?", {changed, entry.value(0, 0)});
    return QStringLiteral("%1 com a coluna %2 no dicionário").arg(entry.value(0, 0).toString(), column);
}

} // namespace

QString backOfficeUsage()
{
    return QStringLiteral(
        "  situacao XREF 3..7          avança a situação de um pedido\n"
        "  preco PRODUTO VALOR          muda o preço de venda\n"
        "  estoque PRODUTO QTDE [LOCAL] muda o saldo da filial 00 (local 01)\n"
        "  cliente NOME UF [SEGMENTO]   cadastra um cliente\n"
        "  cliente-nome CODIGO NOME     muda o nome de um cliente\n"
        "  cache TABELA                 sobe a versão de uma tabela no controle de cache\n"
        "  dicionario TABELA COLUNA     acrescenta uma coluna à tabela no dicionário (os dispositivos\n"
        "                               a reconstroem na próxima atualização da estrutura)\n");
}

Result<QString> runBackOffice(ServerDatabase &database, const QStringList &command)
{
    // db refers into this object, so it must live until the command is done.
    auto locked = database.company();
    store::Database &db = locked.db;
    const QString verb = command.value(0);
    // The server may be writing the same file: a command it held is tried again.
    auto run = [&]() -> std::optional<Result<QString>> {
        if (verb == u"situacao" && command.size() == 3)
            return advanceSituation(db, command.at(1), command.at(2));
        if (verb == u"preco" && command.size() == 3)
            return changePrice(db, command.at(1), command.at(2));
        if (verb == u"estoque" && (command.size() == 3 || command.size() == 4))
            return changeStock(db, command.at(1), command.at(2), command.value(3, QStringLiteral("01")));
        // A name with spaces must arrive as one word of the list; words after the segment are
        // ignored.
        if (verb == u"cliente" && command.size() >= 3)
            return addCustomer(db, command.mid(1));
        if (verb == u"cliente-nome" && command.size() == 3)
            return renameCustomer(db, command.at(1), command.at(2));
        if (verb == u"cache" && command.size() == 2)
            return bumpCache(db, command.at(1));
        if (verb == u"dicionario" && command.size() == 3)
            return addDictionaryColumn(db, command.at(1), command.at(2));
        // An empty result means that no command matched, which is different from a command that
        // ran and failed.
        return std::nullopt;
    };
    try {
        // A retry runs the whole function again, so the time stamp and a new customer's code are
        // worked out afresh.
        if (std::optional<Result<QString>> done = retryWhenBusy(run))
            return *done;
    } catch (const store::SqlError &error) {
        return Failure{QString::fromUtf8(error.what())};
    }
    return Failure{QStringLiteral("Comando desconhecido.\n") + backOfficeUsage()};
}

} // namespace fv::appserver
