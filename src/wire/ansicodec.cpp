/*
 * Converts between 8-bit server strings and Qt's UTF-16 text. Windows-1252 is recognised once, at
 * construction, and handled by a table in both directions; other code pages go through Qt's
 * converters, with Latin-1 when Qt does not know the name.
 */
#include "wire/ansicodec.h"

#include <QHash>
#include <QStringDecoder>
#include <QStringEncoder>

namespace fv::wire {

namespace {

// Windows-1252 0x80..0x9F; the five bytes it leaves undefined map to the C1
// controls of the same value, so every byte survives a round trip.
constexpr char16_t kCp1252High[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

// Case and hyphens are ignored, so "Windows-1252" and "CP1252" both match.
bool isCp1252(const QString &codePage)
{
    const QString name = codePage.toLower().remove(u'-');
    return name == QLatin1String("windows1252") || name == QLatin1String("cp1252") || name == QLatin1String("1252");
}

} // namespace

AnsiCodec::AnsiCodec(QString codePage) : m_codePage(std::move(codePage)), m_isCp1252(isCp1252(m_codePage)) {}

QString AnsiCodec::decode(QByteArrayView bytes) const
{
    if (m_isCp1252) {
        // Each byte gives exactly one character, so the text is sized once and filled in place.
        // Only 0x80 to 0x9F need the table: 0x80 becomes U+20AC, while 0xE3 stays U+00E3.
        QString text(bytes.size(), Qt::Uninitialized);
        QChar *out = text.data();
        for (const char c : bytes) {
            const auto b = static_cast<unsigned char>(c);
            *out++ = (b >= 0x80 && b < 0xA0) ? QChar(kCp1252High[b - 0x80]) : QChar(b);
        }
        return text;
    }
    QStringDecoder decoder(m_codePage.toLatin1().constData());
    if (!decoder.isValid())
        return QString::fromLatin1(bytes.data(), bytes.size());
    return decoder.decode(bytes);
}

void AnsiCodec::appendEncoded(QByteArray &out, QStringView text) const
{
    if (m_isCp1252) {
        // The table turned round, built on first use and shared by all codecs.
        static const QHash<char16_t, char> high = [] {
            QHash<char16_t, char> map;
            for (int i = 0; i < 32; ++i)
                map.insert(kCp1252High[i], char(0x80 + i));
            return map;
        }();
        const qsizetype start = out.size();
        out.resize(start + text.size());
        char *to = out.data() + start;
        for (const QChar ch : text) {
            const char16_t u = ch.unicode();
            // U+0080 to U+009F are left to the map, since most of those bytes mean other
            // characters here.
            if (u < 0x80 || (u >= 0xA0 && u < 0x100))
                *to++ = char(u);
            else
                *to++ = high.value(u, '?');
        }
        return;
    }
    QStringEncoder encoder(m_codePage.toLatin1().constData());
    out.append(encoder.isValid() ? QByteArray(encoder.encode(text)) : text.toLatin1());
}

} // namespace fv::wire
