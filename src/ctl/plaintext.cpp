/*
 * Walks a text one UTF-16 unit at a time and appends each to a new string, as it is or as an
 * escape.
 */
#include "ctl/plaintext.h"

#include "common/typedtext.h"

namespace fv::ctl {

QString plainText(const QString &text)
{
    QString shown;
    shown.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar unit = text.at(i);
        // A surrogate pair is copied whole; ++i steps over its second half, so neither half
        // reaches the steering test.
        if (unit.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) {
            shown.append(unit).append(text.at(++i));
        } else if (isSteeringCharacter(unit.unicode())) {
            // Two hex digits below 0x100, four from there on: a line feed becomes \x0A.
            const bool small = unit.unicode() < 0x100;
            shown.append(small ? QStringLiteral("\\x") : QStringLiteral("\\u"))
                .append(QString::number(unit.unicode(), 16).toUpper().rightJustified(small ? 2 : 4, u'0'));
        } else {
            shown.append(unit);
        }
    }
    return shown;
}

} // namespace fv::ctl
