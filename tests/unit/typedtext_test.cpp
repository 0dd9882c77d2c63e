#include "common/typedtext.h"

#include <gtest/gtest.h>

using namespace fv;

namespace {

const QString kEsc = QStringLiteral("\x1b");
const QString kRightToLeftOverride = QString(QChar(0x202E));
const QString kFace = QStringLiteral("\U0001F600");                                   // one character, two UTF-16 units
const QString kFamily = QStringLiteral("\U0001F468\u200D\U0001F469\u200D\U0001F467"); // joined by ZWJ

} // namespace

// What a terminal or a reader's eye would obey goes; what is read stays.
TEST(TypedText, DropsSteeringCharactersAndKeepsLineBreaksOnlyInMemos)
{
    const struct {
        QString typed, line, memo;
    } cases[] = {
        {kEsc + "[31mAna" + kEsc + "[0m", "[31mAna[0m", "[31mAna[0m"},
        {"Ana" + kRightToLeftOverride + "fdp.exe", "Anafdp.exe", "Anafdp.exe"},
        {QStringLiteral("a\u2066b\u2069c\u200Fd\u061Ce"), "abcde", "abcde"},
        {"linha 1\r\nlinha 2\nfim", "linha 1linha 2fim", "linha 1\r\nlinha 2\nfim"},
        {QStringLiteral("a\u2028b"), "ab", QStringLiteral("a\u2028b")},
        {QStringLiteral("tab\there\x7f\u0085\u009b"), "tabhere", "tabhere"},
        {QString("nul") + QChar(0) + "x", "nulx", "nulx"},
        {"meio " + kFace.left(1) + " par", "meio  par", "meio  par"}, // a surrogate without its pair
        // Kept: accents, emoji and their joiners, ordinary punctuation.
        {"João Ção " + kFace + kFamily + " 50% & <b>", "João Ção " + kFace + kFamily + " 50% & <b>",
         "João Ção " + kFace + kFamily + " 50% & <b>"},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(typedText(c.typed), c.line) << c.typed.toStdString();
        EXPECT_EQ(typedText(c.typed, LineBreaks::Kept), c.memo) << c.typed.toStdString();
    }
}

TEST(TypedText, CutsToAWidthOnWholeCharacters)
{
    const QString accented = QStringLiteral("Jose\u0301"); // "é" as e and a combining accent
    const struct {
        QString text;
        int width;
        QString cut;
    } cases[] = {
        {"abcdef", 4, "abcd"},
        {"abc", 10, "abc"},
        {"abc", 0, "abc"},
        {QString(59, u'X') + kFace, 60, QString(59, u'X')},
        {QString(58, u'X') + kFace, 60, QString(58, u'X') + kFace},
        {"ab" + kFamily, 5, "ab"}, // the family stays whole or goes whole
        {"ab" + kFamily + "c", 10, "ab" + kFamily},
        {accented + "!", 4, "Jos"},
        {accented + "!", 5, accented},
    };
    for (const auto &c : cases) {
        const QString cut = cutToWidth(c.text, c.width);
        EXPECT_EQ(cut, c.cut) << c.text.toStdString() << " / " << c.width;
        EXPECT_EQ(QString::fromUtf8(cut.toUtf8()), cut); // no half of a pair to become "?"
    }
}
