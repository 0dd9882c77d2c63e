// The customer searches over 100 000 customers in a new encrypted local
// database: each search run with its first screen of rows read into the
// grid's model, and separately the count of all its rows, next to a plain
// full scan of the customer table measured in the same run. Then the
// product searches of the catalogue and the price lookup over the large demo
// company's materials and balances, as the table download leaves them on the
// device, next to a plain full read of the product table. Last, a product
// added to the catalogue's cart of a 300-line order and the cart sent back
// to the order, next to loading that cart from the order.
#include "common/scriptedmessageservice.h"
#include "common/sessionsettings.h"
#include "customers/customersearch.h"
#include "customers/customersearchindex.h"
#include "demodata.h"
#include "orders/cartpresenter.h"
#include "orders/orderentrypresenters.h"
#include "orders/orderitemspresenter.h"
#include "orderseed.h"
#include "presentation/groupedresult.h"
#include "presentation/querymodel.h"
#include "products/productsearch.h"
#include "products/productsearchindex.h"
#include "serverdatabase.h"
#include "store/database.h"
#include "store/localdatabase.h"
#include "store/localschema.h"
#include "store/statement.h"
#include "store/transaction.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTextStream>

#include <algorithm>
#include <functional>
#include <vector>

using namespace fv;

namespace {

// Also the number of codes: row i gets i padded to ten digits, so codes run from 0000000001 to
// 0000100000. The code and the address in `email` are the only texts built from i rather than
// drawn or fixed.
constexpr int kCustomers = 100000;
// Repeats behind each "best" figure. It must be at least 1, because `bestOf` dereferences the
// least element of its list. `benchCart` seeds this many spare products, so a new value needs no
// change there.
constexpr int kRuns = 7;

// "--cache-mib N": the page cache every connection gets once the screens'
// own preparation ran (0: the screens' own, 64 MiB).
int gCacheMiB = 0;

void applyCacheOption(store::Database &db)
{
    if (gCacheMiB > 0)
        db.execute(QStringLiteral("PRAGMA cache_size = -%1").arg(qint64(gCacheMiB) * 1024));
}

// Reads the setting back from the connection, so the report shows what is in force and not what
// was asked. It relies on the negative KiB form: -65536 gives 64. A positive value would be a
// number of pages and would come out here as zero or less.
int cacheMiBOf(store::Database &db)
{
    return int(-db.scalar(u"PRAGMA cache_size").toLongLong() / 1024);
}

// A connection to the benchmark's file, opened anew: its page cache is empty.
std::unique_ptr<store::Database> openBenchFile(const QString &file)
{
    // The key must be the same at every opening of a file, because the measurements close the
    // database and open it again to start with an empty page cache.
    auto opened = store::openLocalDatabase(file, QByteArrayLiteral("bench key"));
    if (!opened)
        qFatal("%s", qPrintable(opened.error()));
    return std::move(opened.value());
}

// Names are drawn by position, so reordering or extending one of these lists changes the generated
// customers and with them the row counts of the searches. "ANA" is found inside ADRIANA and
// JULIANA as well as on its own.
const char *const kFirstNames[] = {"JOSE",   "MARIA",    "ANTONIO", "FRANCISCA", "FRANCISCO", "ANA",
                                   "JOAO",   "ADRIANA",  "CARLOS",  "JULIANA",   "PAULO",     "MARCIA",
                                   "PEDRO",  "FERNANDA", "LUCAS",   "PATRICIA",  "RAIMUNDO",  "ALINE",
                                   "MARCOS", "SANDRA",   "LUIZ",    "CAMILA",    "GABRIEL",   "AMANDA"};
// Used for the two surnames of a person, the second word of a company's `apelido` and the street
// name. OLIVEIRA is the entry that the seven-character search "OLIVEIR" aims at, and SILVA the one
// for the search in the middle of the name.
const char *const kSurnames[] = {
    "SILVA", "SANTOS",  "OLIVEIRA",   "SOUZA",    "RODRIGUES", "FERREIRA", "ALVES",   "PEREIRA",   "LIMA",   "GOMES",
    "COSTA", "RIBEIRO", "MARTINS",    "CARVALHO", "ALMEIDA",   "LOPES",    "SOARES",  "FERNANDES", "VIEIRA", "BARBOSA",
    "ROCHA", "DIAS",    "NASCIMENTO", "ANDRADE",  "MOREIRA",   "NUNES",    "MARQUES", "MACHADO",   "MENDES", "FREITAS"};
const char *const kTrades[] = {"MERCEARIA", "MERCADINHO", "SUPERMERCADO",      "PADARIA",       "FARMACIA", "DEPOSITO",
                               "COMERCIAL", "MAGAZINE",   "BAR E RESTAURANTE", "DISTRIBUIDORA", "ARMAZEM",  "LOJA"};
const char *const kStreets[] = {"RUA", "AVENIDA", "TRAVESSA", "RODOVIA", "ALAMEDA"};
// One municipality. `ibge` links the two tables: it is the key text in `municipios` and the value
// of `municipio` in `cp`, while name and state are also repeated in the customer row.
struct City {
    const char *nome, *uf, *ibge;
};
// Each customer draws one of these 24 entries with equal chance. Six are in CE and three in PI, so
// the filter on those two states keeps about 9/24, or 37.5 %, of the customers. MARACANAU and
// FEIRA DE SANTANA contain "ANA", which matters to searches that look at the city.
const City kCities[] = {
    {"FORTALEZA", "CE", "2304400"},
    {"CAUCAIA", "CE", "2303709"},
    {"JUAZEIRO DO NORTE", "CE", "2307304"},
    {"SOBRAL", "CE", "2312908"},
    {"CRATO", "CE", "2304202"},
    {"MARACANAU", "CE", "2307650"},
    {"TERESINA", "PI", "2211001"},
    {"PARNAIBA", "PI", "2207702"},
    {"PICOS", "PI", "2208007"},
    {"RECIFE", "PE", "2611606"},
    {"CARUARU", "PE", "2604106"},
    {"PETROLINA", "PE", "2611101"},
    {"NATAL", "RN", "2408102"},
    {"MOSSORO", "RN", "2408003"},
    {"JOAO PESSOA", "PB", "2507507"},
    {"CAMPINA GRANDE", "PB", "2504009"},
    {"SAO LUIS", "MA", "2111300"},
    {"IMPERATRIZ", "MA", "2105302"},
    {"MACEIO", "AL", "2704302"},
    {"ARAPIRACA", "AL", "2700300"},
    {"SALVADOR", "BA", "2927408"},
    {"FEIRA DE SANTANA", "BA", "2910800"},
    {"ARACAJU", "SE", "2800308"},
    {"BELEM", "PA", "1501402"},
};

// Takes one draw per digit, so leading zeros are kept and the text has exactly `count` characters.
// Changing a `count` shifts every later draw from the shared generator, and so all the rows that
// follow.
QString digits(QRandomGenerator &random, int count)
{
    QString text;
    for (int i = 0; i < count; ++i)
        text += QChar(u'0' + random.bounded(10));
    return text;
}

// Runs the non-base schema entries of the two tables in the order the schema lists them. The names
// are compared with case, so they must be written as the schema writes them. Both tables have to
// exist before `fillCustomers` runs.
void createTables(store::Database &db)
{
    for (const store::SchemaObject &object : store::localSchema())
        if (!object.base && (object.table == u"cp" || object.table == u"municipios"))
            db.execute(object.sql);
}

// Fills `municipios`, then `cp`, from a generator with a fixed seed, through one prepared
// statement and inside one transaction. It expects empty tables made by `createTables`.
void fillCustomers(store::Database &db)
{
    // The constant seed makes the generator give the same sequence of numbers in every run, so
    // figures taken at different times are about comparable data.
    QRandomGenerator random(20260101);
    // Without a surrounding transaction SQLite would commit each of the 100 000 inserts by itself,
    // and the filling would take far longer.
    store::Transaction transaction(db);
    for (const City &city : kCities)
        db.execute(u"INSERT INTO municipios (IBGE, Nome, UF) VALUES (?, ?, ?)",
                   {QString::fromLatin1(city.ibge), QString::fromLatin1(city.nome), QString::fromLatin1(city.uf)});
    // The column list, the question marks and `values` below each have 42 entries in the same
    // order. A new column has to go into all three at the same place, or the later values land in
    // the wrong columns.
    store::Statement insert(
        db.handle(),
        u"INSERT INTO cp (codigo, CodigoPalm, nome, apelido, cliente, Fornecedor, ativo, TipoPessoa, cnpj, cgf, "
        u"tipologr, logradouro, logrnumero, endereco, bairro, municipio, cidade, uf, cep, fone1, cel, email, "
        u"vendedor, grupo, itinerario, tabela, CondicaoEspecial, desconto, formapgto, CondicaoPagamento, portador, "
        u"tp_cliente, Categoria, SuspensaoIPI, IsencaoPisCofins, ReterISS, CPSimplesNacional, limitecredito, "
        u"debitopendente, saldoatual, datacadastro, DHUA) "
        u"VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, "
        u"?, ?, ?, ?, ?, ?, ?, ?, ?)");
    const QDate firstDay(2010, 1, 1);
    for (int i = 1; i <= kCustomers; ++i) {
        // Draws 0 to 59 count as companies, so about 60 % of the rows. The flag then decides the
        // shape of the name, the `apelido`, the `cnpj`, the `cgf` and `TipoPessoa`, which keeps
        // these fields consistent within a row.
        const bool juridica = random.bounded(100) < 60;
        const City &city = kCities[random.bounded(int(std::size(kCities)))];
        const QString person = QString::fromLatin1(kFirstNames[random.bounded(int(std::size(kFirstNames)))]) + u' ' +
                               kSurnames[random.bounded(int(std::size(kSurnames)))] + u' ' +
                               kSurnames[random.bounded(int(std::size(kSurnames)))];
        // A company reads like "PADARIA ANA LIMA COSTA LTDA", a person like "ANA LIMA COSTA". Both
        // carry a first name and two surnames, so searches for names reach both kinds of customer.
        const QString nome = juridica ? QString::fromLatin1(kTrades[random.bounded(int(std::size(kTrades)))]) + u' ' +
                                            person + QStringLiteral(" LTDA")
                                      : person;
        const QString apelido = juridica
                                    ? QString::fromLatin1(kTrades[random.bounded(int(std::size(kTrades)))]) + u' ' +
                                          kSurnames[random.bounded(int(std::size(kSurnames)))]
                                    : QString::fromLatin1(kFirstNames[random.bounded(int(std::size(kFirstNames)))]);
        // Only the punctuation is real: a company gets the form 12.345.678/0001-90 and a person
        // 123.456.789-01. The last two digits are drawn like the others and are not computed check
        // digits.
        const QString cnpj = juridica
                                 ? QStringLiteral("%1.%2.%3/0001-%4")
                                       .arg(digits(random, 2), digits(random, 3), digits(random, 3), digits(random, 2))
                                 : QStringLiteral("%1.%2.%3-%4")
                                       .arg(digits(random, 3), digits(random, 3), digits(random, 3), digits(random, 2));
        const QString street = QString::fromLatin1(kStreets[random.bounded(int(std::size(kStreets)))]);
        // Street names come from the surname list, so a surname such as OLIVEIRA also occurs in
        // the addresses of customers who do not bear it.
        const QString logradouro = QString::fromLatin1(kSurnames[random.bounded(int(std::size(kSurnames)))]);
        const QString numero = QString::number(random.bounded(1, 3000));
        // Limits run from 0 to 19 900 in steps of 100 and debts from 0 to 3 712.50 in steps of
        // 37.50. The balance stored below is their difference and can be negative: a limit of 0
        // with a debt of 375 gives -375.
        const double limite = random.bounded(200) * 100.0;
        const double debito = random.bounded(100) * 37.5;
        // The offset is 0 to 5 839 days, so registrations spread evenly from 2010-01-01 to
        // 2025-12-27. The filter's five years, 2020 to 2024, are 1 827 of those 5 840 days, about
        // 31 %.
        const QDate cadastro = firstDay.addDays(random.bounded(365 * 16));
        // Values in the order of the insert's columns. The explicit QString around a concatenation
        // gives QVariant a finished string even in a build where `+` yields a string builder. For
        // i = 42 the first two entries are "0000000042" and the number 42.
        const QVariantList values = {
            QString::number(i).rightJustified(10, u'0'),
            i,
            nome,
            apelido,
            random.bounded(100) < 95 ? "True" : "False",
            random.bounded(100) < 5 ? "True" : "False",
            random.bounded(100) < 90 ? "True" : "False",
            juridica ? "J" : "F",
            cnpj,
            juridica ? QString(digits(random, 2) + u'.' + digits(random, 3) + u'.' + digits(random, 3) + u'-' +
                               digits(random, 1))
                     : digits(random, 9),
            street,
            logradouro,
            numero,
            QString(street + u' ' + logradouro + QStringLiteral(", ") + numero),
            QStringLiteral("CENTRO"),
            QString::fromLatin1(city.ibge),
            QString::fromLatin1(city.nome),
            QString::fromLatin1(city.uf),
            QString(digits(random, 5) + u'-' + digits(random, 3)),
            QString(QStringLiteral("(85) ") + digits(random, 4) + u'-' + digits(random, 4)),
            QString(QStringLiteral("(85) 9") + digits(random, 4) + u'-' + digits(random, 4)),
            QStringLiteral("cliente%1@exemplo.com.br").arg(i),
            QString::number(random.bounded(1, 31)).rightJustified(3, u'0'),
            QStringLiteral("G%1").arg(random.bounded(1, 21), 2, 10, QChar(u'0')),
            QStringLiteral("R%1").arg(random.bounded(1, 41), 2, 10, QChar(u'0')),
            QStringLiteral("001"),
            QStringLiteral("Não"),
            double(random.bounded(6)),
            QStringLiteral("001"),
            QStringLiteral("030"),
            QStringLiteral("001"),
            QString(QChar(u"CRIO"[random.bounded(4)])),
            random.bounded(100) < 85 ? "C" : "A",
            QStringLiteral("Não"),
            QStringLiteral("Não"),
            QStringLiteral("Não"),
            random.bounded(2) ? "Sim" : "Não",
            limite,
            debito,
            limite - debito,
            cadastro.toString(QStringLiteral("yyyy-MM-dd")),
            QString(cadastro.toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral(" 10:00:00")),
        };
        insert.bindAll(values);
        insert.step();
        // SQLite refuses to bind new values to a statement that has been stepped until it is
        // reset, so the reset has to come before the next row's `bindAll`.
        insert.reset();
    }
    transaction.commit();
}

// The least of several runs, in milliseconds: the figure the machine can do.
double bestOf(const std::function<void()> &work)
{
    // All runs are kept and the smallest is returned, so a slow first run that fills the page
    // cache does not count. Whatever `work` does is timed, including preparing statements, so
    // setup that should stay out must be done by the caller beforehand.
    std::vector<double> times;
    QElapsedTimer clock;
    for (int run = 0; run < kRuns; ++run) {
        clock.start();
        work();
        times.push_back(clock.nsecsElapsed() / 1e6);
    }
    return *std::min_element(times.begin(), times.end());
}

// The baseline of a table: every row stepped through, and count(*), each
// printed; returns the full scan's time.
double fullScanOf(QTextStream &out, store::Database &db, const QString &table)
{
    // Collects both the columns stepped over and the results of count(*), so its size means
    // nothing. It is only tested against zero, to flag an empty table whose times would be
    // worthless as a baseline.
    qint64 scanned = 0;
    const double fullScan = bestOf([&] {
        // The statement is prepared inside the timed work. Rows are stepped over without reading
        // their values, so the time covers moving through the table and not converting its
        // contents.
        store::Statement select(db.handle(), QStringLiteral("select * from %1").arg(table));
        const int columns = select.columnCount();
        while (select.step())
            scanned += columns;
    });
    // SQLite can answer count(*) from an index instead of the table itself, so this can be much
    // faster than the scan. It is printed for information, while the ratios use the scan.
    const double countAll =
        bestOf([&] { scanned += db.scalar(QStringLiteral("select count(*) from %1").arg(table)).toLongLong(); });
    out << QString("full scan of %1 (select * stepped to the end): %2 ms%3")
               .arg(table)
               .arg(fullScan, 0, 'f', 1)
               .arg(scanned > 0 ? "" : " (no rows?)")
        << Qt::endl;
    out << QString("select count(*) from %1: %2 ms").arg(table).arg(countAll, 0, 'f', 1) << Qt::endl;
    return fullScan;
}

// The least time `measure` takes, each time right after a fresh run of the
// search (the run itself not timed): the footer's figures.
double bestAfterRun(presentation::QueryModel &model, store::Database &db, const QString &sql,
                    const QVariantList &params, const std::function<void()> &measure)
{
    // Starts above any time that could be measured, in milliseconds, so the first run always
    // replaces it.
    double best = 1e9;
    QElapsedTimer clock;
    for (int run = 0; run < kRuns; ++run) {
        // Runs before the clock starts, and again for every repeat, so `measure` never works on a
        // model left over from the previous measurement.
        model.run(db, sql, params);
        clock.start();
        measure();
        best = std::min(best, clock.nsecsElapsed() / 1e6);
    }
    return best;
}

// The large demo company's materials and their balances of branch "00",
// location "01", as the table download brings them: active materials with a
// five-character code, available to remote devices.
void fillProducts(store::Database &db, const QString &serverFile)
{
    {
        // The inner block ends the life of this handle once the data is seeded, before the same
        // file is opened again below for reading.
        auto created = appserver::ServerDatabase::open(serverFile, true);
        if (!created)
            qFatal("%s", qPrintable(created.error()));
        if (const Result<void> seeded = appserver::seedDatabase(*created.value(), appserver::Scale::Large); !seeded)
            qFatal("%s", qPrintable(seeded.error()));
    }
    for (const store::SchemaObject &object : store::localSchema())
        if (!object.base && (object.table == u"produto" || object.table == u"saldos"))
            db.execute(object.sql);
    auto server = appserver::ServerDatabase::open(serverFile).value();
    auto company = server->company();
    QStringList columns;
    // Copies only the columns that both `produto` tables have, going by the local table's names.
    // They are compared in lower case because SQLite ignores case in column names. A local column
    // the server lacks is left out of the insert and takes its default.
    const store::RowSet local = db.query(u"SELECT name FROM pragma_table_info('produto')");
    for (int i = 0; i < local.size(); ++i)
        if (company.db
                .scalar(u"SELECT count(*) FROM pragma_table_info('produto') WHERE lower(name) = lower(?)",
                        {local.value(i, 0)})
                .toInt() > 0)
            columns.append(local.value(i, 0).toString());
    // The same list serves the SELECT and the INSERT, so the value at position n always belongs to
    // column n. With two shared columns it reads "a, b" and the marks read "?,?".
    const QString list = columns.join(QStringLiteral(", "));
    const QString marks = QStringList(columns.size(), QStringLiteral("?")).join(u',');
    store::Transaction transaction(db);
    const store::RowSet products = company.db.query(
        QStringLiteral("SELECT %1 FROM produto WHERE length(codigo) = 5 AND DisponivelRemoto = 'Sim' AND Ativo = 'Sim'")
            .arg(list));
    store::Statement insertProduct(db.handle(),
                                   QStringLiteral("INSERT INTO produto (%1) VALUES (%2)").arg(list, marks));
    for (int i = 0; i < products.size(); ++i) {
        insertProduct.bindAll(products.row(i).values());
        insertProduct.step();
        insertProduct.reset();
    }
    // Asks for active materials with five-character codes but not for `DisponivelRemoto`, so the
    // number of balances reported can differ from the number of materials.
    const store::RowSet balances =
        company.db.query(u"SELECT s.codigo, s.Saldo_atual, s.Saldo_Reservado, s.DHUA FROM saldos s JOIN produto p ON "
                         u"p.codigo = s.codigo "
                         u"WHERE s.filial = '00' AND s.local = '01' AND length(s.codigo) = 5 AND p.Ativo = 'Sim'");
    store::Statement insertBalance(
        db.handle(), u"INSERT INTO saldos (Codigo, Saldo_atual, Saldo_Reservado, DHUA) VALUES (?, ?, ?, ?)");
    for (int i = 0; i < balances.size(); ++i) {
        insertBalance.bindAll(balances.row(i).values());
        insertBalance.step();
        insertBalance.reset();
    }
    // One commit covers both tables, so the materials and their balances become visible together.
    transaction.commit();
}

// Builds the product database, then times each search on a fresh connection and again on a warm
// one. A failure of the setup ends the program through qFatal, and a missed target only shows in
// the printed text, so the result is always true.
bool benchProducts(QTextStream &out, const QTemporaryDir &dir)
{
    const QString file = dir.filePath(QStringLiteral("produtos.3db"));
    std::unique_ptr<store::Database> db;
    // A new connection has an empty page cache: its first search decrypts what it reads.
    auto reopen = [&] {
        // The old connection is closed first. Assigning straight away would open the new one while
        // the old was still holding the file.
        db.reset();
        db = openBenchFile(file);
    };
    reopen();
    QElapsedTimer clock;
    clock.start();
    fillProducts(*db, dir.filePath(QStringLiteral("empresa.db")));
    // Pages times page size, divided by 2^20: 25 600 pages of 4 096 bytes are 100 MiB. Reading the
    // page size as a double keeps the division from dropping the fraction.
    const double mib =
        db->scalar(u"PRAGMA page_count").toLongLong() * db->scalar(u"PRAGMA page_size").toDouble() / (1 << 20);
    out << Qt::endl
        << QString(
               "large demo company seeded and its %1 materials (%2 balances) written in %3 ms; the file holds %4 MiB")
               .arg(db->scalar(u"select count(*) from produto").toInt())
               .arg(db->scalar(u"select count(*) from saldos").toInt())
               .arg(clock.elapsed())
               .arg(mib, 0, 'f', 1)
        << Qt::endl;

    clock.start();
    // When the preparation fails, `indexed` is false and the searches below are built without the
    // index, so the benchmark still runs. Those searches are then still held to the target.
    const bool indexed = products::prepareProductSearches(*db);
    applyCacheOption(*db);
    out << QString("product substring index built in %1 ms%2; page cache %3 MiB")
               .arg(clock.elapsed())
               .arg(indexed ? "" : " (FAILED)")
               .arg(cacheMiBOf(*db))
        << Qt::endl;

    const double fullScan = fullScanOf(out, *db, QStringLiteral("produto"));

    products::ProductFilter filter;
    filter.apenasAtivos = filter.apenasSaldoPositivo = true;
    filter.fabricanteOn = filter.classeOn = true;
    filter.fabricantes = {QStringLiteral("151")};
    filter.classes = {QStringLiteral("A")};

    // A search with its printed name. The statement holds text and parameters and no connection,
    // so the list can be built once and outlive every reopening of the database.
    struct Search {
        QString name;
        products::BoundStatement statement;
        bool reference = false; // without the index, as the screens never run it: not held to the target
    };
    QList<Search> searches;
    // Each source gives seven searches: three texts without the index, the same three with it, and
    // one filter search. That makes 14 lines in the table, six of them reference lines.
    for (const auto source : {products::ProductSource::Catalogue, products::ProductSource::PriceLookup}) {
        const QString screen = source == products::ProductSource::Catalogue ? "catalogue" : "lookup";
        const products::ProductFilter none;
        for (const bool useIndex : {false, true}) {
            const QString how = useIndex ? "" : ", no index";
            searches.append({screen + QString(" context \"caf\"") + how,
                             products::contextSearch(source, none, "caf", {}, useIndex && indexed), !useIndex});
            searches.append({screen + QString(" context \"Farinha\"") + how,
                             products::contextSearch(source, none, "Farinha", {}, useIndex && indexed), !useIndex});
            searches.append({screen + QString(" context matching nothing") + how,
                             products::contextSearch(source, none, "XQZWKJY", {}, useIndex && indexed), !useIndex});
        }
        searches.append({screen + QString(" F5 active, maker, class, >0"), products::filterSearch(source, filter)});
    }

    out << Qt::endl
        << QString("%1 %2 %3 %4 %5 %6")
               .arg("search", -42)
               .arg("rows", 7)
               .arg("first screen", 16)
               .arg("new connection", 18)
               .arg("footer sums", 16)
               .arg("target")
        << Qt::endl;
    bool allUnder = true;
    for (const Search &search : searches) {
        // The first search of a screen just opened, then the same search again.
        reopen();
        // The index is already in the file by now, but the page cache size belongs to the
        // connection, so the preparation and the option are applied again after each reopening, in
        // this order.
        products::prepareProductSearches(*db);
        applyCacheOption(*db);
        // Declared inside the loop so that it is gone before the next round closes the connection
        // it reads from.
        presentation::QueryModel model;
        clock.start();
        model.run(*db, search.statement.sql, search.statement.params);
        // Only the connection's own page cache starts empty. The operating system may still hold
        // the file in memory, so this shows the cost of decrypting and reading pages more than
        // that of the disk.
        const double cold = clock.nsecsElapsed() / 1e6;
        const double first = bestOf([&] { model.run(*db, search.statement.sql, search.statement.params); });
        // The footer's count and sum, as the presenter reads them.
        int rows = 0;
        // Wraps the whole search as a subquery. The line breaks keep the closing parenthesis
        // effective even if the inner text ended in a line comment. total() gives 0.0 where sum()
        // would give NULL, so an empty result is harmless. Only the count is kept, but the sum is
        // computed and timed with it.
        const double footer = bestAfterRun(model, *db, search.statement.sql, search.statement.params, [&] {
            rows = db->firstRow(QStringLiteral("select count(codigo), total(saldo_atual) from (\n%1\n)")
                                    .arg(search.statement.sql),
                                search.statement.params)
                       ->value(0)
                       .toInt();
        });
        const bool under = first < 50 && cold < 50;
        // A reference search can be as slow as it likes without changing the verdict. Any other
        // search must stay under 50 ms both cold and warm.
        allUnder = allUnder && (under || search.reference);
        out << QString("%1 %2 %3 ms (x%4) %5 ms (x%6) %7 ms (x%8) %9")
                   .arg(search.name, -42)
                   .arg(rows, 7)
                   .arg(first, 7, 'f', 1)
                   .arg(first / fullScan, 4, 'f', 2)
                   .arg(cold, 9, 'f', 1)
                   .arg(cold / fullScan, 4, 'f', 2)
                   .arg(footer, 7, 'f', 1)
                   .arg(footer / fullScan, 4, 'f', 2)
                   .arg(search.reference ? "(reference)"
                        : under          ? "< 50 ms"
                                         : "ABOVE 50 ms")
            << Qt::endl;
    }
    out << Qt::endl
        << "ratios are to the full scan of produto; \"new connection\" is the first run on an empty page cache; the "
        << "footer's sums are read after the first screen is shown; every product search the screens run, with its "
           "first "
        << "screen, " << (allUnder ? "stays under 50 ms" : "does NOT stay under 50 ms") << Qt::endl;
    return true;
}

// The cart of a 300-line order: one product added and the cart sent back,
// each time on the order as typed (the added line is taken out again, not timed).
bool benchCart(QTextStream &out, const QTemporaryDir &dir)
{
    // The catalogue is seeded with 300 + 7 products. The order uses numbers 0 to 299 and each
    // timed run adds a different one, 300 to 306, so the added product is never already in the
    // order.
    constexpr int kOrderLines = 300;
    auto opened = store::openLocalDatabase(dir.filePath(QStringLiteral("pedido.3db")), QByteArrayLiteral("bench key"));
    if (!opened) {
        out << opened.error() << Qt::endl;
        return false;
    }
    // Only a reference: the database belongs to `opened`, which is declared before the presenters
    // and therefore destroyed after them.
    store::Database &db = *opened.value();
    bench::seedOrderCatalogue(db, kOrderLines + kRuns);
    const SessionSettings session = bench::seededSession();
    ScriptedMessageService messages;
    bench::SilentStockDialog dialog;
    orders::OrderEntryPresenters order(db, messages, session, dialog);
    orders::OrderEntryPresenter &entry = order.entry;
    orders::OrderItemsPresenter &items = order.items;
    entry.novo();
    entry.setHeaderValue("CP", "00001");
    for (int i = 0; i < kOrderLines; ++i) {
        const int line = items.addLine();
        // The setters return something that tests true when they refuse, and `addLine` returns a
        // negative number. Quantities cycle from 1 to 7: the last line, i = 299, gets 1 + 299 % 7
        // = 6.
        if (line < 0 || items.setCodigo(line, bench::productCode(i)) || items.setQtde(line, 1 + i % 7)) {
            out << "refused at line " << i << ": " << messages.texts().join(" | ") << Qt::endl;
            return false;
        }
    }
    orders::CartPresenter cart(entry, items, db, messages, dialog);
    // The reference for the printed ratio. The order already has its 300 lines here, so this is
    // the cost of reading them all into the cart.
    const double load = bestOf([&] { cart.load(); });

    std::vector<double> times;
    QElapsedTimer clock;
    for (int run = 0; run < kRuns; ++run) {
        // Reloads from the order before the clock starts, because the previous run removed its
        // added line from the order and the cart has to match it again.
        cart.load();
        clock.start();
        // The two calls report in opposite ways: `adicionaAoCarrinho` returns something true on
        // refusal, `enviaItens` returns true on success. A refused product stops the cart from
        // being sent.
        const bool added = !cart.adicionaAoCarrinho(bench::productCode(kOrderLines + run));
        const bool sent = added && cart.enviaItens();
        times.push_back(clock.nsecsElapsed() / 1e6);
        // Exactly 301 lines shows that the new product arrived as one line of its own and that the
        // existing lines were neither lost nor doubled.
        if (!sent || items.lineCount() != kOrderLines + 1) {
            out << "the cart was not sent: " << messages.texts().join(" | ") << Qt::endl;
            return false;
        }
        // Line numbers start at 0, so index 300 is the added line. Removing it brings the order
        // back to 300 lines, as the check in the next run expects.
        items.deleteLine(kOrderLines);
    }
    const double best = *std::min_element(times.begin(), times.end());
    // The target is judged on the slowest run, while the ratio to the load uses the fastest, since
    // `load` is itself a best figure.
    const double worst = *std::max_element(times.begin(), times.end());
    out << Qt::endl
        << QString("cart of a %1-line order: loading it %2 ms; a product added and the cart sent back %3 ms best, "
                   "%4 ms worst (x%5 the load; target < 200 ms: %6)")
               .arg(kOrderLines)
               .arg(load, 0, 'f', 1)
               .arg(best, 0, 'f', 1)
               .arg(worst, 0, 'f', 1)
               .arg(best / load, 0, 'f', 1)
               .arg(worst < 200 ? "met" : "NOT met")
        << Qt::endl;
    return true;
}

// Every row of a result read into the grid's model as the view scrolls to
// the end: the slowest fetchMore step (a stall of the scrolling) and all of them.
struct FetchToEnd {
    // For a fetch this is the number of rows in the model at the end, for a count the number
    // reported. `countBetweenEvents` uses the same type, with `worstStep` as the longest hold of
    // the event loop. Times are in milliseconds.
    int rows = 0;
    double worstStep = 0;
    double total = 0;
};

FetchToEnd fetchToEnd(store::Database &db, const customers::BoundStatement &statement)
{
    presentation::QueryModel model;
    // Not timed: the rows this call loads are in `rows`, but their cost is in neither `worstStep`
    // nor `total`, which cover the fetching that follows.
    model.run(db, statement.sql, statement.params);
    FetchToEnd result;
    QElapsedTimer clock;
    while (model.canFetchMore({})) {
        clock.start();
        model.fetchMore({});
        const double step = clock.nsecsElapsed() / 1e6;
        result.worstStep = std::max(result.worstStep, step);
        result.total += step;
    }
    result.rows = model.rowCount();
    return result;
}

// The footer's count as the list reads it, between events: the longest the
// event loop was held at a time, and the whole count.
FetchToEnd countBetweenEvents(store::Database &db, const customers::BoundStatement &statement)
{
    presentation::QueryModel model;
    model.run(db, statement.sql, statement.params);
    FetchToEnd result;
    bool done = false;
    // Connected before the counting starts, so that the result is not missed even if it were
    // reported at once. This signal is the only thing that ends the loop below.
    QObject::connect(&model, &presentation::QueryModel::counted, [&](int rows) {
        result.rows = rows;
        done = true;
    });
    QElapsedTimer clock;
    clock.start();
    model.countInSlices();
    while (!done) {
        QElapsedTimer step;
        step.start();
        // Returns at once when nothing is pending, so the loop polls without sleeping. The longest
        // single call is taken as the time during which a user's input would have had to wait.
        QCoreApplication::processEvents();
        result.worstStep = std::max(result.worstStep, step.nsecsElapsed() / 1e6);
    }
    // Includes the call that started the counting, which the longest hold leaves out.
    result.total = clock.nsecsElapsed() / 1e6;
    return result;
}

// Every argument must be the option followed by a positive whole number. An unknown word, a
// missing value and a value that is no number all leave `number` false and end in the usage text.
// If the option is repeated, the last value holds.
bool readOptions(const QStringList &arguments, QTextStream &out)
{
    for (int i = 1; i < arguments.size(); ++i) {
        bool number = false;
        if (arguments.at(i) == u"--cache-mib" && i + 1 < arguments.size())
            gCacheMiB = arguments.at(++i).toInt(&number);
        if (!number || gCacheMiB <= 0) {
            out << "usage: fv-bench-search [--cache-mib N]  (N > 0: the page cache of every connection, in MiB)"
                << Qt::endl;
            return false;
        }
    }
    return true;
}

} // namespace

// Exit codes: 2 for wrong arguments, 1 when the product or cart part could not be carried out, 0
// otherwise. A missed time target is only printed and does not change the code.
int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QTextStream out(stdout);
    if (!readOptions(app.arguments(), out))
        return 2;
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("fvdb.3db"));
    std::unique_ptr<store::Database> db = openBenchFile(file);
    QElapsedTimer clock;
    // Started after the database is open, so the printed time covers creating the tables and
    // writing the rows, but not opening the encrypted file.
    clock.start();
    createTables(*db);
    fillCustomers(*db);
    const double mib =
        db->scalar(u"PRAGMA page_count").toLongLong() * db->scalar(u"PRAGMA page_size").toDouble() / (1 << 20);
    out << QString("%1 customers written in %2 ms; the file holds %3 MiB")
               .arg(kCustomers)
               .arg(clock.elapsed())
               .arg(mib, 0, 'f', 1)
        << Qt::endl;

    // What a customer screen does first: the substring index and the page cache.
    clock.start();
    const bool indexed = customers::prepareCustomerSearches(*db);
    applyCacheOption(*db);
    out << QString("substring index built in %1 ms%2; page cache %3 MiB")
               .arg(clock.elapsed())
               .arg(indexed ? "" : " (FAILED)")
               .arg(cacheMiBOf(*db))
        << Qt::endl;

    const double fullScan = fullScanOf(out, *db, QStringLiteral("cp"));

    customers::CustomerFilter filter;
    // Combines three conditions that each thin out the rows. The three groups are 3 of the 20
    // drawn with equal chance, or 15 %, next to the shares of the states and of the registration
    // years.
    filter.ufOn = filter.grupoOn = filter.dataInicialOn = filter.dataFinalOn = true;
    filter.ufs = {QStringLiteral("CE"), QStringLiteral("PI")};
    filter.grupos = {QStringLiteral("G01"), QStringLiteral("G02"), QStringLiteral("G03")};
    filter.dataInicial = QDate(2020, 1, 1);
    filter.dataFinal = QDate(2024, 12, 31);
    filter.tipoPessoa = customers::TipoPessoa::Todos;

    struct Search {
        QString name;
        customers::BoundStatement statement;
        bool reference = false; // without the index, as the screens never run it: not held to the target
    };

    const customers::ContextFields allFields;
    customers::ContextFields cityOff;
    cityOff.cidade = false;
    // Later parts pick entries by position: 2 ("ANA" with the index), 7 ("AN") and 11 (the
    // filter). Add new searches at the end, or change those positions too. "XQ" and "XQZWKJY"
    // occur in none of the name, trade, street or city lists.
    const QList<Search> searches = {
        {QStringLiteral("list context \"ANA\", no index"), customers::listContextSearch(allFields, "ANA"), true},
        {QStringLiteral("list context \"XQZWKJY\", no index"), customers::listContextSearch(allFields, "XQZWKJY"),
         true},
        {QStringLiteral("list context, 3 characters \"ANA\""), customers::listContextSearch(allFields, "ANA", indexed)},
        {QStringLiteral("list context, 7 characters \"OLIVEIR\""),
         customers::listContextSearch(allFields, "OLIVEIR", indexed)},
        {QStringLiteral("list context, matching nothing"), customers::listContextSearch(allFields, "XQZWKJY", indexed)},
        {QStringLiteral("list context, \"Cidade\" off, \"OLIVEIR\""),
         customers::listContextSearch(cityOff, "OLIVEIR", indexed)},
        {QStringLiteral("list context, \"Cidade\" off, matching nothing"),
         customers::listContextSearch(cityOff, "XQZWKJY", indexed)},
        {QStringLiteral("list context, 2 characters \"AN\""), customers::listContextSearch(allFields, "AN", indexed)},
        {QStringLiteral("dialog context \"ANA\", active only"), customers::dialogContextSearch("ANA", true, indexed)},
        {QStringLiteral("dialog context, 2 characters \"XQ\""), customers::dialogContextSearch("XQ", true, indexed)},
        {QStringLiteral("dialog field Nome, middle \"SILVA\""),
         customers::dialogFieldSearch(customers::SearchType::Nome, customers::SearchIn::Meio, "SILVA", false)},
        {QStringLiteral("filter UF CE,PI + 3 groups + 2020..2024"), customers::listFilterSearch(filter)},
    };

    out << Qt::endl
        << QString("%1 %2 %3 %4 %5 %6 %7")
               .arg("search", -46)
               .arg("rows", 7)
               .arg("first screen", 16)
               .arg("new connection", 18)
               .arg("target", 12)
               .arg("total count", 16)
               .arg("count target")
        << Qt::endl;
    bool allUnder = true;
    bool countsUnder = true;
    for (const Search &search : searches) {
        // The first search of a screen just opened, on an empty page cache.
        db.reset();
        // The statements in `searches` are text and parameters, so they stay usable on each new
        // connection. The one opened for the last search stays open for the scrolling, footer and
        // grouping figures below.
        db = openBenchFile(file);
        customers::prepareCustomerSearches(*db);
        applyCacheOption(*db);
        presentation::QueryModel model;
        clock.start();
        model.run(*db, search.statement.sql, search.statement.params);
        const double cold = clock.nsecsElapsed() / 1e6;

        const double first = bestOf([&] { model.run(*db, search.statement.sql, search.statement.params); });
        // The footer's count.
        int rows = 0;
        // `rows` is set again in every repeat, and its last value is the one printed.
        const double countOnly =
            bestAfterRun(model, *db, search.statement.sql, search.statement.params, [&] { rows = model.totalRows(); });
        const bool under = first < 50 && cold < 50;
        allUnder = allUnder && (under || search.reference);
        // Kept apart from `allUnder`, because the first screen and the footer's count have targets
        // of their own and one can be met without the other.
        countsUnder = countsUnder && (countOnly < 50 || search.reference);
        out << QString("%1 %2 %3 ms (x%4) %5 ms (x%6) %7 %8 ms (x%9) %10")
                   .arg(search.name, -46)
                   .arg(rows, 7)
                   .arg(first, 7, 'f', 1)
                   .arg(first / fullScan, 4, 'f', 2)
                   .arg(cold, 9, 'f', 1)
                   .arg(cold / fullScan, 4, 'f', 2)
                   .arg(search.reference ? "(reference)"
                        : under          ? "< 50 ms"
                                         : "ABOVE 50 ms",
                        -12)
                   .arg(countOnly, 7, 'f', 1)
                   .arg(countOnly / fullScan, 4, 'f', 2)
                   .arg(search.reference ? "(reference)"
                        : countOnly < 50 ? "< 50 ms"
                                         : "ABOVE 50 ms")
            << Qt::endl;
    }
    out << Qt::endl
        << "ratios are to the full scan of cp; the footer's count is read after the first screen is shown; "
        << "\"new connection\" is the first run on an empty page cache; every search with its first screen "
        << (allUnder ? "stays under 50 ms" : "does NOT stay under 50 ms") << ", every footer count "
        << (countsUnder ? "stays under 50 ms" : "does NOT stay under 50 ms") << Qt::endl;

    // Scrolling a broad result to its end: the grid reads 500 rows a step.
    const QList<Search> broad = {searches.at(2), searches.at(7), searches.at(11)};
    out << Qt::endl
        << QString("%1 %2 %3 %4 %5")
               .arg("fetched to the end", -46)
               .arg("rows", 7)
               .arg("worst step", 14)
               .arg("all steps", 14)
               .arg("target")
        << Qt::endl;
    // The best of three runs of each search, with its worst step against the target.
    const auto printSteps = [&](const Search &search, const std::function<FetchToEnd()> &measure, bool byWorstStep,
                                const QString &step) {
        FetchToEnd best;
        for (int run = 0; run < 3; ++run) {
            const FetchToEnd measured = measure();
            // `byWorstStep` decides which run is shown. With run A at 300 ms in total and a worst
            // step of 60 ms, and run B at 320 ms and 40 ms, scrolling shows A and reports "ABOVE
            // 50 ms", while the footer count shows B and passes.
            if (run == 0 || (byWorstStep ? measured.worstStep < best.worstStep : measured.total < best.total))
                best = measured;
        }
        out << QString("%1 %2 %3 ms %4 ms %5")
                   .arg(search.name, -46)
                   .arg(best.rows, 7)
                   .arg(best.worstStep, 11, 'f', 1)
                   .arg(best.total, 11, 'f', 1)
                   .arg(step + (best.worstStep < 50 ? " < 50 ms" : " ABOVE 50 ms"))
            << Qt::endl;
    };
    for (const Search &search : broad)
        printSteps(
            search, [&] { return fetchToEnd(*db, search.statement); }, false, QStringLiteral("worst step"));
    // What the list's footer does since it counts between events.
    out << Qt::endl
        << QString("%1 %2 %3 %4 %5")
               .arg("footer count between events", -46)
               .arg("rows", 7)
               .arg("longest hold", 14)
               .arg("whole count", 14)
               .arg("target")
        << Qt::endl;
    // The reference searches are skipped here, as the screens never run them.
    for (const Search &search : searches)
        if (!search.reference)
            printSteps(
                search, [&] { return countBetweenEvents(*db, search.statement); }, true,
                QStringLiteral("longest hold"));
    // The group-by bar: one GROUP BY over the bound search, then a group opened (its first screen).
    out << Qt::endl
        << QString("%1 %2 %3 %4 %5")
               .arg("grouped by the bar", -46)
               .arg("groups", 7)
               .arg("grouping", 14)
               .arg("group opened", 14)
               .arg("target")
        << Qt::endl;
    const struct {
        QString name;
        customers::BoundStatement statement;
        const char16_t *column;
    } groupings[] = {
        {QStringLiteral("list context \"ANA\" by UF"), searches.at(2).statement, u"uf"},
        {QStringLiteral("list context \"ANA\" by Cidade"), searches.at(2).statement, u"cidade"},
        {QStringLiteral("list context \"AN\" by Vendedor"), searches.at(7).statement, u"vendedor"},
        {QStringLiteral("filter UF CE,PI + 3 groups by Cidade"), searches.at(11).statement, u"cidade"},
    };
    for (const auto &grouping : groupings) {
        presentation::QueryModel model;
        model.run(*db, grouping.statement.sql, grouping.statement.params);
        // The column is looked up by name in the result just run, so `run` has to come first.
        const int column = model.columnIndex(QStringView(grouping.column));
        presentation::GroupedResult grouped;
        const double group = bestOf([&] { grouped.group(model, column); });
        // Opening cannot be repeated alone, so each repeat groups anew and then loads the first
        // rows of the last group. The best grouping time is subtracted: 12.0 ms for both less 9.5
        // ms gives 2.5 ms. As the two are measured separately, a very fast opening can even come
        // out slightly below zero.
        const double open = bestOf([&] {
                                grouped.group(model, column);
                                grouped.fetchMore(grouped.index(grouped.groupCount() - 1, 0));
                            }) -
                            group;
        const bool under = group < 50 && open < 50;
        out << QString("%1 %2 %3 ms %4 ms %5")
                   .arg(grouping.name, -46)
                   .arg(grouped.groupCount(), 7)
                   .arg(group, 11, 'f', 1)
                   .arg(open, 11, 'f', 1)
                   .arg(under ? "< 50 ms" : "ABOVE 50 ms")
            << Qt::endl;
    }
    // Closes the customer database before the remaining parts, which work on files of their own in
    // the same temporary directory.
    db.reset();
    // The cart part runs only if the product part returned true. Both verdicts about time have
    // been printed by then and play no role in the exit code.
    return benchProducts(out, dir) && benchCart(out, dir) ? 0 : 1;
}
