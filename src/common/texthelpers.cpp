/*
 * Small helpers for codes and typed numbers, each returning its result and leaving the caller's
 * text as it was.
 */
#include "common/texthelpers.h"

#include <algorithm>

namespace fv {

QString preencheZerosEsquerda(const QString &text, int length)
{
    // False keeps a longer text uncut: "7" to length 3 gives "007", "1234" stays "1234".
    return text.rightJustified(length, u'0', false);
}

bool soNumeros(const QString &text)
{
    return std::all_of(text.begin(), text.end(), [](QChar c) { return c >= u'0' && c <= u'9'; });
}

QString removeCaractere(QString text, QChar character)
{
    return text.remove(character);
}

QString substituiCaractere(QString text, QChar character, QChar replacement)
{
    return text.replace(character, replacement);
}

} // namespace fv
