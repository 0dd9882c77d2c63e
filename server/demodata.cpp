/*
 * Builds the server's two databases from nothing and fills them with invented but consistent data.
 * seedDatabase first creates and commits the general database with its one company, then fills the
 * company database in a single transaction: schema, dictionary, lookups, sellers, price tables,
 * customers, products, and last the version counters. Variation comes from one generator with a
 * fixed seed and from the remainders of the loop counters, so the order of the random draws is
 * part of the result. Rows refer to each other by literal codes such as 'DEF01', '001' or '152',
 * which have to be kept in step across the SQL strings and the loops.
 */
#include "demodata.h"

#include "serverdatabase.h"
#include "store/localschema.h"
#include "store/sqlerror.h"
#include "store/transaction.h"

#include <QDate>
#include <QFile>
#include <QRandomGenerator>

namespace fv::appserver {

namespace {

QString script(const QString &resource)
{
    QFile file(resource);
    file.open(QIODevice::ReadOnly);
    return QString::fromUtf8(file.readAll());
}

// Modulo 11 check digit over the first weights.size() characters, which must exist and be decimal
// digits. A remainder of 0 or 1 gives 0, because 11 minus it would not fit in one digit;
// remainders 2 to 10 give 9 down to 1. A sum of 153 leaves 10 and gives 1; a sum of 210 leaves 1
// and gives 0.
int checkDigit(const QString &digits, const QList<int> &weights)
{
    int sum = 0;
    for (int i = 0; i < weights.size(); ++i)
        sum += (digits.at(i).unicode() - u'0') * weights.at(i);
    const int rest = sum % 11;
    return rest < 2 ? 0 : 11 - rest;
}

// How many rows the loops of seedDatabase create. The code formats bound these numbers: customer
// codes are padded to six digits, price table codes to three, and product codes are 10000 plus the
// counter, so from 80001 products on they would run into the service codes that start at 90001.
struct Sizes {
    int customers;
    int products;
    int priceTables; // each with a discount item per product class
};

// The length of this list and of the next two is the range of a random draw, so adding or removing
// an entry changes the generated customer names even though the seed stays the same. The first
// names also serve the contacts, which pick by customer number instead of by a draw.
const QStringList kFirstNames = {"Ana", "Bruno", "Carla", "Diego", "Elisa", "Fábio", "Gabriela", "Heitor", "Íris", "João"};
const QStringList kTrades = {"Padaria", "Mercado", "Mercearia", "Supermercado", "Distribuidora", "Empório", "Atacadão", "Lanchonete"};
const QStringList kNames = {"São João", "Boa Vista", "Bom Preço", "Santa Luzia", "Horizonte", "Estrela", "Paraíso", "Aliança"};
// IBGE city code and name. The first two digits of the code decide the state wherever it is
// needed: 31 is MG, 35 is SP and anything else is taken as RJ. A city of a fourth state therefore
// needs that choice extended, both where the cities are inserted and where the customers are.
const QList<std::pair<const char *, const char *>> kCities = {
    {"3106200", "Belo Horizonte"}, {"3170206", "Uberlândia"}, {"3118601", "Contagem"}, {"3550308", "São Paulo"},
    {"3509502", "Campinas"}, {"3304557", "Rio de Janeiro"}};
// Picked by product number modulo the length, without a random draw, so a change here renames
// products but leaves prices and balances as they were.
const QStringList kProducts = {"Café torrado", "Açúcar cristal", "Arroz tipo 1", "Feijão carioca", "Óleo de soja",
                               "Farinha de trigo", "Macarrão espaguete", "Leite em pó", "Biscoito recheado", "Achocolatado"};

// Cache keys that get no row in controlecache. They are compared exactly, case included, with the
// cacheKey of the schema objects, and the objects concerned still get their dictionary entry.
const QStringList kLoadedWithAnotherKey = {
    "_PARAMETROSEMAIL", "_DEF_BC_ITENS", "_DEF_BC_ITENS_TIPO", "_DEF_PISCOFINS_ITENS", "_DEF_PISCOFINS_TIPO",
    "_ROTASITENS", "_VENDEDORUFS", "_VENDEDORCODIGOS", "_VENDEDORSEGMENTO", "_VENDEDORCLIENTES", "_CPAGTOITENS",
    "_TABELAVENDEDOR", "_TABELAITENS", "_CLIENTESCONTATO", "_CLIENTESRELACIONAMENTO",
    "_VENDEDORACESSO", // the seller's access row, fetched by login at the first access
};

// Lookups and fiscal definitions: ICMS by state for the sellers' states, PIS and
// COFINS of the non-cumulative regime, payment conditions, situations.
QString lookupRows()
{
    // The adjacent literals join into one script, so each statement carries its own semicolon and
    // the comments in between never reach SQLite. Nearly all inserts name no columns: values go by
    // position, and a column added to or moved in the schema has to be followed here. Codes tie
    // the rows together: products point to 'DEF01' and 'PC01', and condition '306' has three
    // instalments at 30, 60 and 90 days, the last of 33.34 so that 33.33 + 33.33 + 33.34 makes
    // 100.
    return QStringLiteral(
        "INSERT INTO categorias VALUES ('1', 'Alimentos'), ('2', 'Bebidas');"
        "INSERT INTO unidade VALUES ('UN', 'Unidade'), ('CX', 'Caixa'), ('KG', 'Quilograma'), ('HR', 'Hora');"
        "INSERT INTO classfiscal VALUES ('21011110', 'Café solúvel', '21011110', 0), ('10063021', 'Arroz', '10063021', 0);"
        "INSERT INTO cfop VALUES ('5102', 'Venda de mercadoria adquirida de terceiros', 'S'),"
        " ('6102', 'Venda de mercadoria adquirida de terceiros (interestadual)', 'S'),"
        " ('5405', 'Venda de mercadoria com ST', 'S'), ('1102', 'Compra para comercialização', 'E');"
        "INSERT INTO codigotributario VALUES ('00', 'Tributada integralmente', 'Sim', 'Não', 'Não', '101', '00'),"
        " ('10', 'Tributada com cobrança de ICMS por ST', 'Sim', 'Sim', 'Não', '201', '10'),"
        " ('20', 'Com redução de base de cálculo', 'Sim', 'Não', 'Sim', '101', '20'),"
        " ('60', 'ICMS cobrado anteriormente por ST', 'Não', 'Não', 'Não', '500', '60');"
        "INSERT INTO codigotributarioipi VALUES ('50', 'S', 'Saída tributada', 'Sim'), ('53', 'S', 'Saída não tributada', 'Não'),"
        " ('00', 'E', 'Entrada com recuperação de crédito', 'Sim');"
        "INSERT INTO codigotributarioiss VALUES ('00', 'Tributado normalmente');"
        "INSERT INTO codigotributarioorigem VALUES ('0', 'Nacional'), ('1', 'Estrangeira - importação direta');"
        "INSERT INTO codigotributariopiscofins VALUES ('01', '01', 'S', 'Operação tributável (alíquota básica)', 'Sim', 'Não'),"
        " ('99', '99', 'S', 'Outras operações', 'Não', 'Não'),"
        " ('50', '50', 'E', 'Crédito vinculado a receita tributada', 'Sim', 'Não');"
        "INSERT INTO codigonaturezareceita VALUES (1, '101', 'Produtos hortícolas');"
        "INSERT INTO basereduz VALUES ('DEF01', 'Mercadorias em geral');"
        "INSERT INTO basereduztipo VALUES ('CON', 'Consumidor final'), ('REV', 'Revenda');"
        // ICMS of the definition DEF01 for contributors (R) and consumers (C), orders (1) and quotations (10):
        // within Minas 18 % (consumers on a base reduced to 41.67 %), to São Paulo 12 %, to Rio with ST.
        "INSERT INTO basereduzitem VALUES"
        " (1, 'DEF01', 1, 'R', 'MG', '00', 100, '5102', 0, NULL, 18, 4, 0, 0),"
        " (2, 'DEF01', 10, 'R', 'MG', '00', 100, '5102', 0, NULL, 18, 4, 0, 0),"
        " (3, 'DEF01', 1, 'C', 'MG', '20', 41.67, '5102', 0, NULL, 18, 4, 0, 0),"
        " (4, 'DEF01', 10, 'C', 'MG', '20', 41.67, '5102', 0, NULL, 18, 4, 0, 0),"
        " (5, 'DEF01', 1, 'R', 'SP', '00', 100, '6102', 0, NULL, 12, 4, 0, 0),"
        " (6, 'DEF01', 10, 'R', 'SP', '00', 100, '6102', 0, NULL, 12, 4, 0, 0),"
        " (7, 'DEF01', 1, 'C', 'SP', '00', 100, '6102', 0, NULL, 12, 4, 0, 0),"
        " (8, 'DEF01', 10, 'C', 'SP', '00', 100, '6102', 0, NULL, 12, 4, 0, 0),"
        " (9, 'DEF01', 1, 'R', 'RJ', '10', 100, '6403', 140, NULL, 12, 4, 20, 0),"
        " (10, 'DEF01', 10, 'R', 'RJ', '10', 100, '6403', 140, NULL, 12, 4, 20, 0);"
        "INSERT INTO basepiscofins VALUES ('PC01', 'Não cumulativo');"
        "INSERT INTO basepiscofinstipo VALUES ('REV', 'Revenda');"
        "INSERT INTO basepiscofins_itens VALUES (1, 'PC01', 1, 'R', '01', '01', 1.65, 7.6, NULL, NULL),"
        " (2, 'PC01', 10, 'R', '01', '01', 1.65, 7.6, NULL, NULL), (3, 'PC01', 1, 'C', '01', '01', 1.65, 7.6, NULL, NULL),"
        " (4, 'PC01', 10, 'C', '01', '01', 1.65, 7.6, NULL, NULL);"
        "INSERT INTO formapagto VALUES ('BOL', 'Boleto bancário'), ('DIN', 'Dinheiro'), ('PIX', 'PIX');"
        "INSERT INTO condicaopagto VALUES ('001', 'À vista', 1, 'Sim', 100, 0, 0, 0, 0),"
        " ('030', '30 dias', 1, 'Sim', 100, 30, 0, 0, 0), ('306', '30/60/90 dias', 3, 'Sim', 33.33, 30, 2, 33.33, 30),"
        " ('999', 'Especial (escritório)', 1, 'Não', 100, 0, 0, 0, 0);"
        "INSERT INTO condicaopagtoitens VALUES (1, '001', 1, 0, 100), (2, '030', 1, 30, 100), (3, '306', 1, 30, 33.33),"
        " (4, '306', 2, 60, 33.33), (5, '306', 3, 90, 33.34);"
        "INSERT INTO portador VALUES ('001', 'Banco do Brasil'), ('341', 'Itaú'), ('CAR', 'Carteira');"
        "INSERT INTO grupoclifor VALUES ('001', 'Varejo'), ('002', 'Atacado');"
        "INSERT INTO tipocliente VALUES ('REV', 'Revendedor'), ('CON', 'Consumidor final');"
        "INSERT INTO tipofrete VALUES ('0', 'Por conta do emitente'), ('1', 'Por conta do destinatário'), ('9', 'Sem frete');"
        "INSERT INTO tipolancamento VALUES (1, 'Pedido de venda', 1, 'Sim'), (10, 'Orçamento', 2, 'Sim'),"
        " (20, 'Bonificação', 3, 'Não');"
        "INSERT INTO tipooperacao VALUES ('001', 'Compra', 'E', '01', 'NFE', '1', 'True', '1102'),"
        " ('010', 'Pedido de Venda', 'S', '01', 'PED', '1', 'True', '5102');"
        "INSERT INTO situacaolancamento VALUES (0, 'Incluindo', 'Não', 'Sim', 0), (1, 'Digitado', 'Não', 'Sim', 1),"
        " (2, 'Transmitido', 'Não', 'Sim', 2), (3, 'Liberado', 'Não', 'Sim', 3), (4, 'Aprovado Financeiro', 'Não', 'Sim', 4),"
        " (5, 'Atendido Estoque', 'Não', 'Sim', 5), (6, 'Faturado', 'Sim', 'Sim', 6), (7, 'Cancelado', 'Sim', 'Sim', 7);"
        "INSERT INTO tipoocorrencia VALUES (0, 'Cancelamento'), (1, 'Contato com o cliente'), (2, 'Reclamação');"
        "INSERT INTO observacoes VALUES ('001', 'Entrega em horário comercial', 'Entregar de segunda a sexta, das 8h às 18h.');"
        // The body's "__TITULO__" would bring the subject's "__NUMERO__" along unfilled: the body has a title of its own.
        "INSERT INTO parametros_email (AssuntoPedido, EmailBodyPedido) VALUES ('Pedido de Venda __NUMERO__', "
        "'<h2>Pedido de Venda</h2><p>Prezado(a) __DESTINARIO_NOME__ (CNPJ __DESTINATARIO_CNPJ__),</p>"
        "<p>segue em anexo o pedido emitido em __DATA_EMISSAO__.</p>"
        "<p>__EMITENTE_NOME__ - CNPJ __EMITENTE_CNPJ__ - IE __EMITENTE_IE__</p>');"
        "INSERT INTO rota VALUES ('001', 'Centro');"
        "INSERT INTO serie VALUES ('00', '1', 'Série 1');");
}

} // namespace

// The base supplies the first eight digits and the branch is fixed at 0001. The second check digit
// is computed over the first one too, hence thirteen weights after twelve, and the two steps
// cannot be swapped. 17452309 gives 174523090001, then sums of 153 and 171 add 1 and 5:
// 17.452.309/0001-15. Bases that differ by a multiple of 100000000 give the same number.
QString cnpjFor(quint32 base)
{
    QString digits = QString::number(base % 100000000).rightJustified(8, u'0') + QStringLiteral("0001");
    digits += QChar(u'0' + checkDigit(digits, {5, 4, 3, 2, 9, 8, 7, 6, 5, 4, 3, 2}));
    digits += QChar(u'0' + checkDigit(digits, {6, 5, 4, 3, 2, 9, 8, 7, 6, 5, 4, 3, 2}));
    return QStringLiteral("%1.%2.%3/%4-%5").arg(digits.mid(0, 2), digits.mid(2, 3), digits.mid(5, 3), digits.mid(8, 4), digits.mid(12, 2));
}

// Works like cnpjFor, with nine digits of base and no branch. 123456789 has a first sum of 210,
// remainder 1, digit 0; the second sum, with that 0 included, is 255, remainder 2, digit 9:
// 123.456.789-09.
QString cpfFor(quint32 base)
{
    QString digits = QString::number(base % 1000000000).rightJustified(9, u'0');
    digits += QChar(u'0' + checkDigit(digits, {10, 9, 8, 7, 6, 5, 4, 3, 2}));
    digits += QChar(u'0' + checkDigit(digits, {11, 10, 9, 8, 7, 6, 5, 4, 3, 2}));
    return QStringLiteral("%1.%2.%3-%4").arg(digits.mid(0, 3), digits.mid(3, 3), digits.mid(6, 3), digits.mid(9, 2));
}

// Expects databases without these tables and rows, since it creates and inserts without looking
// for earlier ones. A store::SqlError at any step becomes a Failure carrying the database's
// message. The general database is committed before the company one is opened, so a failure in the
// second part does not undo the first.
Result<void> seedDatabase(ServerDatabase &database, Scale scale)
{
    const Sizes sizes = scale == Scale::Demo ? Sizes{300, 200, 2} : Sizes{100000, 30000, 10};
    // The fixed seed yields the same run of numbers each time. Customers and products share this
    // generator, so one more draw for a customer shifts every later customer, price and balance.
    QRandomGenerator random(20261214);
    // One change time for all the generated rows and version counters. The scripts for sellers,
    // services and the extra balances take no parameters and repeat it as a literal, so a new
    // value has to be entered there as well.
    const QString stamp = QStringLiteral("2026-12-01 08:00:00");
    try {
        {
            // The block ends the transaction and the general handle before the company database is
            // asked for.
            auto general = database.general();
            store::Transaction tx(general.db);
            general.db.executeScript(script(QStringLiteral(":/appserver/schema/general.sql")));
            general.db.execute(u"INSERT INTO empresas (Codigo, Empresa, apelido, filial, Endereco, Numero, Bairro, Cidade, UF, "
                               u"Tel, cnpj, cgf, email, cep) VALUES ('010', 'Vesmarino Distribuidora de Alimentos Ltda', "
                               u"'Vesmarino', '00', 'Avenida do Contorno', '4520', 'Funcionários', 'Belo Horizonte', 'MG', "
                               u"'(31) 3025-4400', ?, '062.145.331.0098', 'vendas@vesmarino.com.br', '30110-090')",
                               {cnpjFor(17452309)});
            tx.commit();
        }
        auto company = database.company();
        store::Database &db = company.db;
        store::Transaction tx(db);
        // Must come first: the dictionary and all later inserts go into tables that this script or
        // the loop below it creates.
        db.executeScript(script(QStringLiteral(":/appserver/schema/company.sql")));
        // The orders keep the client's columns; the dictionary is the client's
        // schema but for the tables a device keeps to itself.
        for (const store::SchemaObject &object : store::localSchema()) {
            // Skipped before the dictionary insert, so a device's own tables are neither created
            // here nor announced to clients.
            if (object.device)
                continue;
            // Only objects marked for the server are created from the client's SQL. The others are
            // still entered in the dictionary below, with the client's SQL and not the form the
            // server itself uses.
            if (object.server)
                db.execute(object.sql);
            db.execute(u"INSERT INTO dicionario (Nome, TabelaNome, Tipo, SQL, aTabela) VALUES (?, ?, ?, ?, ?)",
                       {object.name, object.table, object.kind, object.sql,
                        object.cacheKey.isEmpty() ? QVariant() : QVariant(object.cacheKey)});
        }
        // Server keys start far above the provisional ones.
        db.executeScript(u"INSERT INTO sqlite_sequence (name, seq) "
                         u"VALUES ('numeracaopedidos', 50000000);");
        // Later rows rely on these codes: the segments on sellers, price tables and customers, the
        // manufacturers 151 and 152 on the products, the places 01 and 02 on the balances, and the
        // classes A and B on price tables and products.
        db.executeScript(u"INSERT INTO segmento VALUES ('1', 'Varejo alimentar'), ('2', 'Atacado'), ('3', 'Food service');"
                         u"INSERT INTO fabricante VALUES ('151', 'Vesmarino Atacado'), ('152', 'Vesmarino Varejo');"
                         u"INSERT INTO uf VALUES ('MG', 'Minas Gerais', '31', 18), ('SP', 'São Paulo', '35', 18), "
                         u"('RJ', 'Rio de Janeiro', '33', 20);"
                         u"INSERT INTO locais VALUES ('01', 'Depósito central'), ('02', 'Loja');"
                         u"INSERT INTO classe VALUES ('A', 'Classe A'), ('B', 'Classe B');"
                         u"INSERT INTO parametros VALUES ('00', 'Sim', 'Sim', 'Sim', 4, 'Não', '', 'Não', 'Não', 'Não', 'Não', "
                         u"'Não', 5, 3, '1', 'Sim', 'Não', 'G');");
        db.executeScript(lookupRows());
        // The names hold accented letters and need fromUtf8; the codes are plain digits, for which
        // Latin-1 is enough.
        for (const auto &[ibge, name] : kCities)
            db.execute(u"INSERT INTO municipios (IBGE, Nome, UF) VALUES (?, ?, ?)",
                       {QString::fromLatin1(ibge), QString::fromUtf8(name),
                        QString::fromLatin1(ibge).startsWith(u"31") ? "MG" : QString::fromLatin1(ibge).startsWith(u"35") ? "SP" : "RJ"});

        // Sellers: 001 works segment 1 in MG; 002 segments 1 and 2 in MG and SP. Both
        // price with either table, so a new order (segment 2) and one of segment 1
        // each have one with a percentage.
        db.executeScript(
            u"INSERT INTO vendedor VALUES ('001', 'Ana Souza', 'ana@vesmarino.com.br', 'ana@vesmarino.com.br', 'ana123', "
            u"'Sim', 'Sim', 'Não', 3, 5, '2026-12-01 08:00:00'),"
            u" ('002', 'Bruno Lima', 'bruno@vesmarino.com.br', 'bruno@vesmarino.com.br', 'bruno123', 'Sim', 'Sim', 'Não', 3,"
            u" 5, '2026-12-01 08:00:00'), ('901', 'Interno', NULL, NULL, NULL, 'Não', 'Sim', 'Não', 0, 0, NULL);"
            u"INSERT INTO vendedoruf VALUES ('001', 'MG'), ('002', 'MG'), ('002', 'SP');"
            u"INSERT INTO vendedorsegmento VALUES ('001', '1'), ('002', '1'), ('002', '2');"
            u"INSERT INTO vendedorcodigos VALUES ('001', '001', '901', 'C01'), ('002', '002', '901', 'C01');"
            u"INSERT INTO corretores VALUES ('C01', 'Corretora Minas', 1.5);"
            u"INSERT INTO tabelaprecosvendedor VALUES ('001', '001'), ('002', '002'), ('001', '002'), ('002', '001');");
        QStringList priceTables;
        // Odd tables get class A and segment 1, even ones class B and segment 2, and the
        // percentage grows by 5 per table: 5 for 001, 10 for 002, 50 for 010. The sellers above
        // are already tied to 001 and 002, so there must be at least two tables.
        for (int t = 1; t <= sizes.priceTables; ++t) {
            priceTables.append(QString::number(t).rightJustified(3, u'0'));
            // Retail tables for segment 1, wholesale ones for segment 2.
            db.execute(u"INSERT INTO tabelaprecos VALUES (?, ?, ?, 'Sim', ?, 100, ?, ?)",
                       {priceTables.last(), t == 1 ? QStringLiteral("Tabela varejo") : t == 2 ? QStringLiteral("Tabela atacado")
                                                                                            : QStringLiteral("Tabela %1").arg(t),
                        t % 2 ? "A" : "B", 5.0 * t, t % 2 ? 1 : 2, stamp});
            // Both classes share the first discount and only A gets a second one: in table 002, A
            // has 10 and 2, B has 10 and 0.
            for (const char *classe : {"A", "B"})
                db.execute(u"INSERT INTO tabelaprecositens (Codigo, Classe, Desc1, Desc2, Desc3, DHUA) VALUES (?, ?, ?, ?, 0, ?)",
                           {priceTables.last(), QString::fromLatin1(classe), 5.0 * t, classe[0] == 'A' ? 2.0 : 0.0, stamp});
        }

        // Fixed traits follow the counter and the rest is drawn. Odd customers belong to seller
        // 001 and even ones to 002; every 17th is inactive and every 25th is not available to the
        // sales force. Of 300 customers that makes 17 inactive and 12 unavailable.
        for (int i = 1; i <= sizes.customers; ++i) {
            const QString code = QString::number(i).rightJustified(6, u'0');
            const auto &[ibge, city] = kCities.at(int(random.bounded(kCities.size())));
            // True for about three customers in four. It decides the name, the person type, CNPJ
            // or CPF, and the R or C that the fiscal definitions in lookupRows also use. Inside
            // this loop the name hides the database handle called company; db still refers to that
            // handle's database.
            const bool company = random.bounded(4) != 0;
            // A business takes two draws for its name and a person one, so changing who is a
            // business also shifts everything drawn afterwards.
            const QString name = company ? QString(kTrades.at(int(random.bounded(kTrades.size()))) + u' '
                                                   + kNames.at(int(random.bounded(kNames.size()))) + QStringLiteral(" Ltda"))
                                         : QString(kFirstNames.at(int(random.bounded(kFirstNames.size()))) + QStringLiteral(" Pereira"));
            // Has to give the same state as the insert into municipios, or a customer would
            // disagree with its own city.
            const QString uf = QString::fromLatin1(ibge).startsWith(u"31") ? "MG" : QString::fromLatin1(ibge).startsWith(u"35") ? "SP" : "RJ";
            // The cnpj column holds a CPF for persons. The short name is the first two words, so
            // "Padaria Boa Vista Ltda" becomes "Padaria Boa". The values stand in a braced list,
            // which C++ evaluates from left to right, so street number, document, credit limit,
            // debt and balance are drawn in that order; reordering them changes the data.
            db.execute(u"INSERT INTO cp (codigo, nome, apelido, cliente, ativo, TipoPessoa, logradouro, logrnumero, bairro, "
                       u"municipio, cidade, cep, uf, fone1, cnpj, email, vendedor, tabela, limitecredito, debitopendente, "
                       u"saldoatual, datacadastro, Categoria, tp_cliente, Disponivel_FV, DHUA) VALUES "
                       u"(?, ?, ?, 'True', ?, ?, 'Rua das Flores', ?, 'Centro', ?, ?, '30000-000', ?, '(31) 3333-0000', "
                       u"?, ?, ?, '001', ?, ?, ?, '2020-01-15', 'C', ?, ?, ?)",
                       {code, name, name.section(u' ', 0, 1), i % 17 == 0 ? "False" : "True", company ? "J" : "F",
                        QString::number(random.bounded(2000)),
                        QString::fromLatin1(ibge), QString::fromUtf8(city), uf,
                        company ? cnpjFor(random.generate()) : cpfFor(random.generate()),
                        QStringLiteral("compras%1@exemplo.com.br").arg(code), i % 2 ? "001" : "002",
                        double(random.bounded(50)) * 1000.0, double(random.bounded(500)), double(random.bounded(100)),
                        company ? "R" : "C", i % 25 == 0 ? "Não" : "Sim", stamp});
            // Segments cycle independently of the sellers: customer 1 gets segment 2, customer 2
            // gets 3 and customer 3 gets 1.
            db.execute(u"INSERT INTO cpsegmentos VALUES (?, ?)", {code, QString::number(1 + i % 3)});
            // Every third customer has a contact; customer 3 gets the fourth first name, "Diego".
            if (i % 3 == 0)
                db.execute(u"INSERT INTO contatos (cliente, contato_nome, contato_funcao, contato_celular, contato_email, DHUA) "
                           u"VALUES (?, ?, 'Compras', '(31) 99999-0000', ?, ?)",
                           {code, kFirstNames.at(i % kFirstNames.size()), QStringLiteral("contato%1@exemplo.com.br").arg(code), stamp});
        }

        // Product 1 becomes 10001, "Açúcar cristal 1", of manufacturer 151 and class A. Even
        // numbers go to manufacturer 152, every third product is class B and every 40th is
        // inactive. The number at the end keeps descriptions distinct although only ten names
        // exist.
        for (int i = 1; i <= sizes.products; ++i) {
            const QString code = QString::number(10000 + i);
            const QString maker = i % 2 ? "151" : "152";
            // Drawn in whole cents from 100 to 9999, which gives prices from 1.00 to 99.99.
            const double price = double(100 + random.bounded(9900)) / 100.0;
            db.execute(u"INSERT INTO produto (codigo, descricao, unidade, pesoL, pesoB, ID_Grupo, classfiscal, fabricante, "
                       u"Classe, ipi, precoVenda, datacadastro, tipomater, DefinicaoBC, DefinicaoPisCofins, CSTIPIDefault, "
                       u"Ativo, NCM, DisponivelRemoto, TipoItem, desconto, comissao, UsaMateriaPrimaImportada, "
                       u"CalculaQtdePorPeso, DHUA) VALUES "
                       u"(?, ?, 'UN', 1, 1.05, '0101', '21011110', ?, ?, 0, ?, '2021-03-01', 'PA', 'DEF01', 'PC01', '53', ?, "
                       u"'21011110', 'Sim', 'M', 10, 2, 'Não', 'Não', ?)",
                       {code, QString(kProducts.at(i % kProducts.size()) + QStringLiteral(" %1").arg(i)), maker, i % 3 ? "A" : "B",
                        price, i % 40 == 0 ? "Não" : "Sim", stamp});
            // Each product has a balance in both places, inactive products included, at the cost
            // of two draws per place.
            for (const char *local : {"01", "02"})
                db.execute(u"INSERT INTO saldos VALUES (?, '00', ?, ?, ?, ?)",
                           {code, QString::fromLatin1(local), double(random.bounded(1000)), double(random.bounded(50)), stamp});
        }
        // Services (codes starting with 9) for the order's services tab, taxed with ISS;
        // manufacturer 152's, so every seller's device has them.
        db.executeScript(
            u"INSERT INTO produto (codigo, descricao, unidade, fabricante, precoVenda, desconto, comissao, "
            u"iss, datacadastro, tipomater, Ativo, DisponivelRemoto, TipoItem, DHUA) VALUES "
            u"('90001', 'Montagem de gôndola', 'UN', '152', 350, 10, 3, 5, '2021-03-01', 'SV', 'Sim', "
            u"'Sim', 'S', '2026-12-01 08:00:00'),"
            u" ('90002', 'Treinamento de equipe de loja', 'HR', '152', 120, 5, 3, 2, '2021-03-01', 'SV', "
            u"'Sim', 'Sim', 'S', '2026-12-01 08:00:00'),"
            u" ('90003', 'Reposição e organização de prateleiras', 'HR', '152', 45, 0, 2, 3, "
            u"'2021-03-01', 'SV', 'Sim', 'Sim', 'S', '2026-12-01 08:00:00');");
        // A grade variant ("10001A1") and a service's code, which balances leave out.
        db.executeScript(u"INSERT INTO saldos VALUES ('10001A1', '00', '01', 5, 0, '2026-12-01 08:00:00'),"
                         u" ('90001', '00', '01', 7, 0, '2026-12-01 08:00:00');");
        // The group '0101' that every product of the loop above carries in ID_Grupo.
        db.executeScript(u"INSERT INTO gruposubgrupo VALUES ('0101', '01', '01', 'Mercearia - Secos', NULL);");

        // One version counter per downloadable table the client knows; tables that
        // load with another key's group have none of their own.
        for (const store::SchemaObject &object : store::localSchema())
            if (!object.cacheKey.isEmpty() && !kLoadedWithAnotherKey.contains(object.cacheKey))
                db.execute(u"INSERT INTO controlecache VALUES (?, ?, ?, 3, 'Sim', 'Sim')",
                           {object.cacheKey, stamp, object.table});
        // The large scale writes over 320000 rows for customers, segments, contacts, products and
        // balances. One commit for all of them spares SQLite a transaction per insert, and an
        // error before this point leaves none of them committed.
        tx.commit();
    } catch (const store::SqlError &error) {
        return Failure{QStringLiteral("Não foi possível criar os dados de demonstração: ") + QString::fromUtf8(error.what())};
    }
    return {};
}

} // namespace fv::appserver
