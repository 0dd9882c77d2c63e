/*
 * Filters and shortens text without splitting a character that UTF-16 stores as two units.
 * typedText asks isSteeringCharacter about each lone unit, while cutToWidth moves its cut back to
 * a whole character.
 */
#include "common/typedtext.h"

#include <QTextBoundaryFinder>

namespace fv {

namespace {

bool isLineBreak(char32_t c)
{
    return c == u'\n' || c == u'\r' || c == 0x2028 || c == 0x2029;
}

} // namespace

bool isSteeringCharacter(char32_t c)
{
    if (c < 0x20 || (c >= 0x7F && c <= 0x9F))
        return true;
    if (c >= 0xD800 && c <= 0xDFFF) // only ever unpaired: pairs are read as one character
        return true;
    return c == 0x061C || c == 0x200E || c == 0x200F || (c >= 0x202A && c <= 0x202E) || (c >= 0x2066 && c <= 0x2069) ||
           c == 0x2028 || c == 0x2029;
}

QString typedText(QStringView text, LineBreaks breaks)
{
    QString kept;
    kept.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar unit = text.at(i);
        // A full pair is copied before the test below, which would drop each half as a lone
        // surrogate.
        if (unit.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) {
            kept.append(unit).append(text.at(++i));
            continue;
        }
        const char32_t c = unit.unicode();
        if (!isSteeringCharacter(c) || (breaks == LineBreaks::Kept && isLineBreak(c)))
            kept.append(unit);
    }
    return kept;
}

QString cutToWidth(const QString &text, int width)
{
    if (width <= 0 || text.size() <= width)
        return text;
    QTextBoundaryFinder graphemes(QTextBoundaryFinder::Grapheme, text);
    graphemes.setPosition(width);
    // With "a" and a two-unit emoji, width 2 falls inside the pair, so the cut moves back to 1 and
    // leaves "a".
    if (!graphemes.isAtBoundary())
        graphemes.toPreviousBoundary();
    return text.left(std::max<qsizetype>(graphemes.position(), 0));
}

} // namespace fv
