/*
 * Feeds terminal escapes and direction marks into a one-line field, a memo and an editable combo
 * box, and checks what arrives in the record. The fields reach the record through two lambdas over
 * a local hash, one reading a column and one writing it, so no database takes part. The line and
 * the combo hand their text over on Return, the memo when it loses the focus.
 */
#include "support/qtestmain.h"
#include "widgets/rowfields.h"

#include <QApplication>
#include <QComboBox>
#include <QHash>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTest>
#include <QVBoxLayout>

using namespace fv;

class RowFieldsTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Pasted text reaches the record without what would steer a terminal or
    // the text's direction; a memo keeps its line breaks.
    void typedTextReachesTheRecordWithoutSteeringCharacters()
    {
        // Declared before the fields because both lambdas hold a reference to it and so must not
        // outlive it.
        QHash<QString, QVariant> record;
        widgets::RowFields fields({[&record](const QString &column) { return record.value(column); },
                                   [&record](const QString &column, const QVariant &value) {
                                       record.insert(column, value);
                                       return true;
                                   }});
        QWidget form;
        auto *layout = new QVBoxLayout(&form);
        QLineEdit *name = fields.text(QStringLiteral("nome"));
        QPlainTextEdit *notes = fields.memo(QStringLiteral("obs"));
        QComboBox *kind = fields.items(QStringLiteral("tipo"), {{QStringLiteral("Varejo"), QStringLiteral("V")}}, true);
        // Joining the layout makes the form the parent of the three widgets, so they are shown and
        // destroyed with it.
        for (QWidget *field :
             {static_cast<QWidget *>(name), static_cast<QWidget *>(notes), static_cast<QWidget *>(kind)})
            layout->addWidget(field);
        form.show();
        QApplication::setActiveWindow(&form);
        // The memo is handed over by a focus change, which needs an active window to be delivered.
        QVERIFY(QTest::qWaitForWindowActive(&form));

        name->setFocus();
        // The escape character and U+202E are dropped while the printable rest of the sequence
        // stays, hence "[31m" in the expected text.
        name->insert(QStringLiteral("\x1b[31mAna\u202Exe.fdp"));
        QTest::keyClick(name, Qt::Key_Return);
        QCOMPARE(record.value(QStringLiteral("nome")).toString(), QStringLiteral("[31mAnaxe.fdp"));

        notes->setFocus();
        notes->insertPlainText(QStringLiteral("linha 1\nlinha 2\x1b[2J\u2066"));
        name->setFocus(); // leaving the memo hands it over
        QTRY_COMPARE(record.value(QStringLiteral("obs")).toString(), QStringLiteral("linha 1\nlinha 2[2J"));

        kind->setFocus();
        // "Atacado" is not among the items, so this is free text. lineEdit() is null unless the
        // combo box is editable.
        kind->lineEdit()->insert(QStringLiteral("Atacado\x1b]0;x\x07"));
        QTest::keyClick(kind->lineEdit(), Qt::Key_Return);
        QCOMPARE(record.value(QStringLiteral("tipo")).toString(), QStringLiteral("Atacado]0;x"));
    }
};

FV_QTEST_MAIN(RowFieldsTest)
#include "rowfields_test.moc"
