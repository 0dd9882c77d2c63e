/*
 * Prints a customer's registration as a one-page form. One query loads the record with the
 * descriptions of its codes, and constant tables say which boxes each section holds, from which
 * columns and how wide. Painting walks those tables from top to bottom, each section returning the
 * height at which the next begins. The PDF and the device output share the same paint function, so
 * they look alike.
 */
#include "printing/customersheet.h"

#include "common/dateformats.h"
#include "common/money.h"
#include "printing/orderrenderer.h"
#include "printing/orderreport.h"
#include "store/database.h"

#include <QPagedPaintDevice>
#include <QPainter>

#include <array>
#include <span>

namespace fv::printing {

namespace {

using namespace a4;

// Left joins keep the customer when a code is blank or has no match; the description is then null
// and its box stays empty. The aliases are the column names used in kFile, so both must change
// together. The cfop table is joined twice, for the outgoing and the incoming code.
constexpr QStringView kSheetQuery =
    u"select c.*, g.descricao as agrupamento1, h.descricao as historico1, cfos.descricao as cfos1, "
    u"cfoe.descricao as cfoe1, r.descricao as rota1, p.descricao as portador1, v.nome as vendedor1 "
    u"from cp c "
    u"left join grupoclifor g on c.grupo = g.codigo "
    u"left join historico h on c.historico = h.codigo "
    u"left join cfop cfos on c.cfop_s = cfos.codigo "
    u"left join cfop cfoe on c.cfop_e = cfoe.codigo "
    u"left join rota r on c.itinerario = r.codigo "
    u"left join portador p on c.portador = p.codigo "
    u"left join vendedor v on c.vendedor = v.codigo "
    u"where c.codigo = ?";

const QString kTitle = QStringLiteral("Ficha Cadastral");

// A field's box: its caption on top, the value below.
constexpr double kCell = 8.4;
constexpr double kPad = 0.8;
constexpr double kSectionGap = 2.5;

enum class Shown { Text, Money, Date };

// One boxed field of the form. Fields run left to right and a field that
// would pass the right margin starts the next row, so each row's widths add
// up to the width between the margins (200 mm).
struct Field {
    // Label and column are read up to their terminating zero, so they must be literals or equally
    // terminated text.
    const char16_t *label;
    const char16_t *column;
    double width; // mm
    Shown shown = Shown::Text;
};

// Fields whose columns share a prefix: the three addresses have the same parts.
struct Block {
    // A span does not own its fields; the tables it points to are constants that last as long as
    // the program.
    std::span<const Field> fields;
    const char16_t *prefix = u"";
};

struct Section {
    const char16_t *title;
    // Sections with fewer than three blocks leave the rest with empty spans, which the painting
    // loop passes over.
    std::array<Block, 3> blocks;
};

// The registration's address; "ent" and "cob" before the column name give
// the delivery and collection addresses.
const Field kAddress[] = {
    {u"Tipo", u"tipologr", 20},
    {u"Logradouro", u"logradouro", 90},
    {u"Número", u"logrnumero", 20},
    {u"Complemento", u"logrcomplemento", 70},
    {u"Endereço", u"endereco", 110},
    {u"Bairro", u"bairro", 90},
    {u"Cidade", u"cidade", 140},
    {u"UF", u"uf", 20},
    {u"CEP", u"cep", 40},
};

const Field kIdentity[] = {
    {u"Código", u"codigo", 25},
    {u"Nome / Razão Social", u"nome", 115},
    {u"Apelido", u"apelido", 60},
};

const Field kPhonesAndDocuments[] = {
    {u"Fone", u"fone1", 50},
    {u"Fone2", u"fone2", 50},
    {u"Celular", u"cel", 50},
    {u"Fax", u"fax", 50},
    {u"CNPJ/CPF", u"cnpj", 70},
    {u"Inscrição Estadual", u"cgf", 65},
    {u"Inscrição Municipal", u"im", 65},
};

const Field kCollector[] = {
    {u"Nome / Razão Social", u"cobnome", 150},
    {u"CNPJ/CPF", u"cobcgc", 50},
};

const Field kOther[] = {
    {u"Contato", u"contato", 40},      {u"e-mail", u"email", 75},
    {u"Internet", u"www", 85},         {u"Nascimento", u"nascimento", 30, Shown::Date},
    {u"Nome da Mãe", u"nomemae", 170},
};

const Field kFile[] = {
    {u"Grupo", u"agrupamento1", 50},    {u"Rota", u"rota1", 50},
    {u"Portador", u"portador1", 50},    {u"Vendedor", u"vendedor1", 50},
    {u"CFOP Saída", u"cfos1", 100},     {u"CFOP Entrada", u"cfoe1", 100},
    {u"Histórico", u"historico1", 160}, {u"Data Cadastro", u"datacadastro", 40, Shown::Date},
};

const Field kCredit[] = {
    {u"Limite de Crédito", u"limitecredito", 50, Shown::Money},
    {u"Débito Pendente", u"debitopendente", 50, Shown::Money},
    {u"Saldo", u"saldoatual", 50, Shown::Money},
    {u"Desconto", u"desconto", 50, Shown::Money},
};

// The form has 19 rows of boxes: 6, 3, 4, 2, 3 and 1 by section. At 8.4 mm they take 159.6 mm, and
// the six gaps another 15 mm, besides the title bars and the header. Nothing here starts a second
// page, so any added row has to fit in what is left.
const Section kSections[] = {
    {u"Dados Cadastrais", {{{kIdentity}, {kAddress}, {kPhonesAndDocuments}}}},
    {u"Endereços para Entregas", {{{kAddress, u"ent"}}}},
    {u"Endereço para Cobrança", {{{kCollector}, {kAddress, u"cob"}}}},
    {u"Outros", {{{kOther}}}},
    {u"Fichário", {{{kFile}}}},
    {u"Limite de Crédito", {{{kCredit}}}},
};

// A value on one line of its box: stored line breaks would run into the
// boxes below.
QString shown(const store::Row &customer, const Block &block, const Field &field)
{
    // For the delivery address, "ent" and "logradouro" give "entlogradouro".
    const QString column = QString::fromUtf16(block.prefix) + QString::fromUtf16(field.column);
    const QVariant value = OrderReport::field(customer, column);
    if (value.isNull())
        return {};
    switch (field.shown) {
    case Shown::Money:
        return brazilianNumber(value.toDouble(), 2);
    case Shown::Date:
        return displayDate(value).simplified();
    case Shown::Text:
        break;
    }
    return value.toString().simplified();
}

// Returns the height below the rule, where the first section starts: the margin, three rows for
// the stamps and 3.5 mm of spacing.
double header(const PageWriter &page, const CustomerSheet &sheet)
{
    double y = kMargin;
    page.write(0, y, 140, sheet.empresa, Qt::AlignLeft, 10, true);
    // The box runs from 55 to 145, so its centre at 100 is the middle of the 200 mm width.
    page.write(55, y + 1.5 * kRow, 90, kTitle, Qt::AlignHCenter, 14, true);
    const std::pair<QString, QString> stamps[] = {
        {QStringLiteral("Data: "), toDisplayDate(sheet.printedAt.date())},
        {QStringLiteral("Hora: "), sheet.printedAt.time().toString(u"HH:mm:ss")},
        {QStringLiteral("Usuário: "), sheet.usuario},
    };
    for (const auto &[caption, value] : stamps) {
        page.labelled(150, y, 50, caption, value);
        y += kRow;
    }
    y += 1.5;
    page.rule(y);
    return y + 2;
}

double section(const PageWriter &page, const store::Row &customer, const Section &section, double y)
{
    page.painter()->fillRect(page.rect(0, y, kWidth, kRow), QColor(225, 225, 225));
    page.write(kPad, y, kWidth - 2 * kPad, QString::fromUtf16(section.title), Qt::AlignLeft, 8, true);
    y += kRow;
    // Set once per section, not per block, so a block continues the row where the previous one
    // stopped. In the tables above each block fills its last row, so the next one wraps by itself.
    double x = 0;
    for (const Block &block : section.blocks)
        for (const Field &field : block.fields) {
            // Wraps before drawing, not after: once kIdentity has filled 25 + 115 + 60 = 200, the
            // next field of 20 would reach 220, so it starts a new row. The small tolerance keeps
            // rounding in the sum from wrapping a field that fits exactly.
            if (x + field.width > kWidth + 0.01) {
                x = 0;
                y += kCell;
            }
            const double inner = field.width - 2 * kPad;
            page.frame(x, y, field.width, kCell);
            page.write(x + kPad, y, inner, QString::fromUtf16(field.label), Qt::AlignLeft, 5.5, true);
            // The value's line is placed from the bottom edge of the box, ending 0.3 mm above it,
            // whatever the cell height.
            page.write(x + kPad, y + kCell - kRow - 0.3, inner, shown(customer, block, field),
                       field.shown == Shown::Money ? Qt::AlignRight : Qt::AlignLeft, 8);
            x += field.width;
        }
    // The last row has not been stepped over yet, since y moves only when a further field wraps;
    // hence the extra cell height.
    return y + kCell + kSectionGap;
}

bool paint(const CustomerSheet &sheet, QPagedPaintDevice &device)
{
    QPainter painter;
    // The painter must be active before anything is drawn; if it cannot start, nothing is painted
    // and the PDF writer gets false.
    if (!PageWriter::begin(painter, device))
        return false;
    const PageWriter page(&painter, device.logicalDpiX());
    double y = header(page, sheet);
    for (const Section &s : kSections)
        y = section(page, sheet.customer, s, y);
    page.makersLine();
    return painter.end();
}

} // namespace

CustomerSheet loadCustomerSheet(store::Database &db, const QString &codigo, const QString &empresa,
                                const QString &usuario, const QDateTime &printedAt)
{
    CustomerSheet sheet{{}, empresa, usuario, printedAt};
    // Without a match the customer keeps its default state, which has no columns, and isEmpty
    // tells the caller so.
    if (std::optional<store::Row> customer = db.firstRow(kSheetQuery, {codigo}))
        sheet.customer = std::move(*customer);
    return sheet;
}

void renderCustomerSheet(const CustomerSheet &sheet, QPagedPaintDevice &device)
{
    paint(sheet, device);
}

bool writeCustomerSheetPdf(const QString &fileName, const CustomerSheet &sheet)
{
    const QString title = kTitle + u' ' + OrderReport::field(sheet.customer, u"codigo").toString();
    // The trim removes the space left after the title when the record gives no code.
    return writeA4Pdf(fileName, title.trimmed(), [&sheet](QPagedPaintDevice &device) { return paint(sheet, device); });
}

} // namespace fv::printing
