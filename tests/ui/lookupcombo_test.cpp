#include "lookups/lookupmodel.h"
#include "support/qtestmain.h"
#include "widgets/enternavigation.h"
#include "widgets/lookupcombo.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCompleter>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

using namespace fv;

namespace {

void fillTerms(lookups::LookupModel &model)
{
    store::RowSet rows(std::make_shared<const store::ColumnSet>(
        QList<store::Column>{{QStringLiteral("Codigo"), {}}, {QStringLiteral("Descricao"), {}}}));
    rows.append({QStringLiteral("001"), QStringLiteral("À vista")});
    rows.append({QStringLiteral("030"), QStringLiteral("30 dias")});
    rows.append({QStringLiteral("306"), QStringLiteral("30/60/90 dias")});
    model.setRows(rows);
}

bool showActive(QWidget &form)
{
    form.show();
    QApplication::setActiveWindow(&form);
    return QTest::qWaitForWindowActive(&form);
}

} // namespace

class LookupComboTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // What leaving the field after typing chooses: a code, a shown text, a
    // beginning of one; nothing for an empty field or for the value it had.
    void leavingTheFieldChoosesWhatWasTyped_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QVariant>("chosen"); // null: no choice signalled
        QTest::newRow("code") << "030" << QVariant(QStringLiteral("030"));
        QTest::newRow("shown text") << "306 - 30/60/90 dias" << QVariant(QStringLiteral("306"));
        QTest::newRow("beginning") << "03" << QVariant(QStringLiteral("030"));
        QTest::newRow("beginning of a shown text") << "306 - 30/6" << QVariant(QStringLiteral("306"));
        QTest::newRow("description") << "30 DIAS" << QVariant(QStringLiteral("030"));
        QTest::newRow("beginning of a description") << "30/60" << QVariant(QStringLiteral("306"));
        QTest::newRow("empty") << "" << QVariant();
        QTest::newRow("the current value") << "001" << QVariant();
    }
    void leavingTheFieldChoosesWhatWasTyped()
    {
        QFETCH(QString, typed);
        QFETCH(QVariant, chosen);
        lookups::LookupModel model(QStringLiteral("Codigo"), QStringLiteral("Descricao"));
        fillTerms(model);

        QWidget form;
        auto *combo = new widgets::LookupCombo(&model);
        auto *next = new QLineEdit;
        auto *layout = new QVBoxLayout(&form);
        layout->addWidget(combo);
        layout->addWidget(next);
        QVERIFY(showActive(form));

        QSignalSpy choices(combo, &widgets::LookupCombo::codeChosen);
        combo->setCode(typed == u"001" ? QStringLiteral("001") : QString());
        QCOMPARE(combo->currentText(), typed == u"001" ? QStringLiteral("001 - À vista") : QString());
        QCOMPARE(choices.count(), 0); // setting the value is not a choice

        combo->setFocus();
        combo->lineEdit()->selectAll();
        QTest::keyClicks(combo->lineEdit(), typed);
        combo->completer()->popup()->hide(); // the suggestions, which offscreen keep the keyboard
        QTest::keyClick(combo->lineEdit(), Qt::Key_Tab); // leaving the field
        QTRY_VERIFY(next->hasFocus());
        if (chosen.isNull()) {
            QCOMPARE(choices.count(), 0);
        } else {
            QCOMPARE(choices.count(), 1);
            QCOMPARE(choices.first().first().toString(), chosen.toString());
            QCOMPARE(combo->code().toString(), chosen.toString());
        }
    }

    // In a form where Enter moves on, the Enter that takes a suggestion also
    // leaves the field, with the suggestion chosen.
    void enterTakesTheSuggestionAndMovesOn()
    {
        lookups::LookupModel model(QStringLiteral("Codigo"), QStringLiteral("Descricao"));
        fillTerms(model);
        QWidget form;
        auto *combo = new widgets::LookupCombo(&model);
        auto *next = new QLineEdit;
        auto *layout = new QVBoxLayout(&form);
        layout->addWidget(combo);
        layout->addWidget(next);
        widgets::EnterNavigation::install(&form);
        QVERIFY(showActive(form));

        combo->setFocus();
        combo->lineEdit()->selectAll();
        QTest::keyClicks(combo->lineEdit(), "30");
        QAbstractItemView *suggestions = combo->completer()->popup();
        QTRY_VERIFY(suggestions->isVisible());
        QTest::keyClick(suggestions, Qt::Key_Down);
        QTest::keyClick(suggestions, Qt::Key_Down); // "306 - 30/60/90 dias"; the typed "30" alone would be 030
        QTest::keyClick(suggestions, Qt::Key_Return);
        QTRY_VERIFY(next->hasFocus());
        QCOMPARE(combo->code().toString(), QStringLiteral("306"));
    }

    // Enter on a form's last field goes round to its first, never to what
    // surrounds the form (the main window's ribbon around a child window).
    void enterOnTheLastFieldStaysInTheForm()
    {
        QWidget window;
        auto *outside = new QLineEdit;
        auto *form = new QWidget;
        auto *first = new QLineEdit;
        auto *last = new QComboBox;
        auto *formLayout = new QVBoxLayout(form);
        formLayout->addWidget(first);
        formLayout->addWidget(last);
        auto *after = new QLineEdit;
        auto *layout = new QVBoxLayout(&window);
        layout->addWidget(form);
        layout->addWidget(after);
        layout->addWidget(outside);
        widgets::EnterNavigation::install(form);
        QVERIFY(showActive(window));

        first->setFocus();
        QTest::keyClick(first, Qt::Key_Return);
        QVERIFY(last->hasFocus());
        QTest::keyClick(last, Qt::Key_Return);
        QVERIFY(first->hasFocus());
    }
};

FV_QTEST_MAIN(LookupComboTest)
#include "lookupcombo_test.moc"
