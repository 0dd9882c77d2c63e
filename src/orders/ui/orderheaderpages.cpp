/*
 * Builds two pages of the order entry as plain widget trees, without classes of their own: one
 * shows tax bases, tax values and totals, the other edits carrier, transport and printed notes.
 * HeaderFields creates the fields and ties each to a header column by name. Where an edit needs a
 * rule or touches a second column, a callback goes to the header rules or the entry presenter and
 * returns false to refuse it. Those callbacks hold references, so the rules and the presenter must
 * outlive the pages. Each page belongs to the parent passed in.
 */
#include "orders/ui/orderheaderpages.h"

#include "lookups/lookupmodule.h"
#include "orders/orderentrypresenter.h"
#include "orders/orderheaderrules.h"
#include "orders/ui/headerfields.h"
#include "orders/ui/occurrencespanel.h"
#include "orders/ui/orderentryparts.h"
#include "widgets/lookupcombo.h"

#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QVBoxLayout>

#include <vector>

namespace fv::orders::ui {

namespace {

using Caption = std::pair<const char *, const char *>; // caption, column

// Fills the box with one read-only money label per caption and column pair. It installs the box's
// layout itself, so the box must not have one yet. Captions are decoded as UTF-8 because of their
// accents; column names are plain Latin-1.
QFormLayout *moneyForm(HeaderFields &fields, QWidget *box, const std::vector<Caption> &rows)
{
    auto *form = new QFormLayout(box);
    for (const auto &[caption, column] : rows)
        form->addRow(QString::fromUtf8(caption), fields.label(QString::fromLatin1(column), Shown::Money));
    return form;
}

} // namespace

QWidget *taxesPage(const OrderEntryParts &parts, HeaderFields &fields, QWidget *parent)
{
    auto *page = new QWidget(parent);
    auto *grid = new QGridLayout;
    const std::pair<const char *, std::vector<Caption>> groups[] = {
        {"ICMS", {{"Base", "BaseICMS"}, {"Valor", "ValorICMS"}}},
        {"IPI", {{"Base", "BaseIPI"}, {"Valor", "ValorIPI"}}},
        {"ICMS-ST", {{"Base", "BaseICMSST"}, {"Valor", "ValorICMSST"}}},
        {"ISS", {{"Base", "BaseISS"}, {"Valor", "ValorISS"}}},
        {"PIS / COFINS", {{"PIS", "PIS"}, {"COFINS", "COFINS"}}},
        {"Totais",
         {{"Materiais", "SubTotal"}, {"Serviços", "TotalServico"}, {"Total Aprox. Tributos", "ValorTributos"},
          {"Total", "Total"}}},
    };
    int at = 0;
    for (const auto &[title, rows] : groups) {
        auto *box = new QGroupBox(QString::fromUtf8(title), page);
        moneyForm(fields, box, rows);
        // Three groups to a row: the fifth, with at = 4, lands in row 1, column 1, and the six
        // groups fill two rows.
        grid->addWidget(box, at / 3, at % 3);
        ++at;
    }
    auto *layout = new QVBoxLayout(page);
    layout->addLayout(grid);
    // The occurrences are optional. With them the panel takes the spare height; without them a
    // stretch does, which keeps the tax groups at the top.
    if (parts.occurrences)
        layout->addWidget(new OccurrencesPanel(*parts.occurrences, parts.lookups, page), 1);
    else
        layout->addStretch(1);
    return page;
}

// Lays out three boxes: carrier, transport and printed notes. Fields given only a column name have
// no rule of their own here; the carrier code, city, plate and standard note pass through a
// callback.
QWidget *carrierPage(const OrderEntryParts &parts, HeaderFields &fields, QWidget *parent)
{
    lookups::LookupModule &lookups = parts.lookups;
    // Both lookups are opened before their models are given to the fields below.
    lookups.open(Tabela::_TIPOFRETE);
    lookups.open(Tabela::_MUNICIPIOS);
    OrderHeaderRules &rules = parts.rules;
    OrderEntryPresenter &entry = parts.entry;

    auto *page = new QWidget(parent);
    auto *carrier = new QGroupBox(QStringLiteral("Transportadora"), page);
    auto *form = new QFormLayout(carrier);
    QLineEdit *code = fields.text(QStringLiteral("Transportadora"),
                                  [&rules](const QVariant &typed) { return rules.setTransportadora(typed.toString()); });
    code->setMaxLength(3);
    form->addRow(QStringLiteral("Transportadora"), code);
    // The first element names its type so that the bare braces after it can be read as Caption
    // pairs too.
    for (const auto &[caption, column] : {Caption{"Nome", "TrNome"}, {"CNPJ", "TrCNPJ"}, {"IE", "TrCGF"},
                                          {"Endereço", "TrEndereco"}})
        form->addRow(QString::fromUtf8(caption), fields.text(QString::fromLatin1(column)));
    // The callback below keeps this pointer to turn a chosen code into a city name and state, so
    // the model must live as long as the field.
    lookups::LookupModel *cities = lookups.model(Tabela::_MUNICIPIOS);
    // The city is kept by name; choosing one brings its state along.
    form->addRow(QStringLiteral("Cidade"), fields.lookup(QStringLiteral("TrCidade"), cities, [&entry, cities](const QVariant &ibge) {
        // The lookup reports the code, while the header stores the name, so the row is found
        // first. A code that is not in the list gives a negative row and the edit is refused
        // before anything is written.
        const int row = cities->rowOfCode(ibge);
        if (row < 0 || !entry.setHeaderValue(QStringLiteral("TrCidade"), cities->descriptionAt(row)))
            return false;
        // The state is copied only if the city rows carry a "UF" column; without one, storing the
        // city name alone counts as success.
        const int uf = cities->rows().columns().indexOf(u"UF");
        return uf < 0 || entry.setHeaderValue(QStringLiteral("TrUF"), cities->rows().value(row, uf));
    }));
    form->addRow(QStringLiteral("UF"), fields.text(QStringLiteral("TrUF")));

    auto *transport = new QGroupBox(QStringLiteral("Transporte"), page);
    auto *details = new QFormLayout(transport);
    details->addRow(QStringLiteral("Tipo Frete"),
                    fields.lookup(QStringLiteral("TipoFrete"), lookups.model(Tabela::_TIPOFRETE)));
    details->addRow(QStringLiteral("Espécie Carga"), fields.text(QStringLiteral("EspecieCarga")));
    details->addRow(QStringLiteral("Marca"), fields.text(QStringLiteral("Marca")));
    details->addRow(QStringLiteral("Número"), fields.text(QStringLiteral("TrNumero")));
    // No input mask: a masked field that is not full never reports its edit,
    // so the rule could not say what is wrong with it.
    QLineEdit *plate = fields.text(QStringLiteral("TrPlaca"), [&rules, &entry](const QVariant &typed) {
        // The text is normalised before it is checked, and the normalised form is what gets
        // stored: " abc1234" becomes "ABC1234".
        const QString text = typed.toString().trimmed().toUpper();
        // The check comes first, so a plate that placaValida rejects never reaches the header.
        return rules.placaValida(text) && entry.setHeaderValue(QStringLiteral("TrPlaca"), text);
    });
    // Eight characters is the full length of the "AAA-9999" form, hyphen included.
    plate->setMaxLength(8);
    plate->setPlaceholderText(QStringLiteral("AAA-9999"));
    details->addRow(QStringLiteral("Placa"), plate);
    details->addRow(QStringLiteral("UF Veic"), fields.text(QStringLiteral("TrUFV")));
    // The two weights and the quantity are labels: they are shown here but cannot be typed.
    details->addRow(QStringLiteral("Peso Líquido"), fields.label(QStringLiteral("PesoLT"), Shown::Rate));
    details->addRow(QStringLiteral("Qtde"), fields.label(QStringLiteral("QtdeTotal"), Shown::Rate));
    details->addRow(QStringLiteral("Peso Bruto"), fields.label(QStringLiteral("PesoBT"), Shown::Rate));

    auto *notes = new QGroupBox(QStringLiteral("Obs Impressas"), page);
    auto *notesLayout = new QFormLayout(notes);
    // The short code goes through setObservacao, while the free text below it is a separate
    // column, "Obs_New".
    QLineEdit *standard = fields.text(QStringLiteral("Obs"),
                                      [&rules](const QVariant &typed) { return rules.setObservacao(typed.toString()); });
    standard->setMaxLength(3);
    notesLayout->addRow(QStringLiteral("Observação"), standard);
    notesLayout->addRow(fields.memo(QStringLiteral("Obs_New")));

    auto *layout = new QGridLayout(page);
    layout->addWidget(carrier, 0, 0);
    layout->addWidget(transport, 0, 1);
    // The notes span both columns, and their row alone stretches, so extra height goes to the memo
    // rather than to the boxes above.
    layout->addWidget(notes, 1, 0, 1, 2);
    layout->setRowStretch(1, 1);
    return page;
}

} // namespace fv::orders::ui
