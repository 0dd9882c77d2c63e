/*
 * Reads JSON text front to back through one cursor, m_at, which the methods here only move
 * forward. Callers look at the next character with peek() and then pick the method that consumes
 * it. Strings are decoded, while other values are cut out as raw bytes by counting brackets.
 */
#include "common/jsonscanner.h"

namespace fv {

void JsonScanner::skipSpace()
{
    while (m_at < m_text.size() && QByteArrayView(" \t\r\n").contains(m_text.at(m_at)))
        ++m_at;
}

char JsonScanner::peek()
{
    // Looking ahead also moves the cursor past whitespace, so afterwards m_at stands on the
    // character returned, or at the end for '\0'.
    skipSpace();
    return m_at < m_text.size() ? m_text.at(m_at) : '\0';
}

bool JsonScanner::takeIf(char expected)
{
    if (peek() != expected)
        return false;
    take();
    return true;
}

QString JsonScanner::string()
{
    ++m_at; // the quote
    QString out;
    // run marks the first byte not yet copied. Decoding whole stretches between escapes keeps
    // multi-byte UTF-8 characters in one piece.
    qsizetype run = m_at;
    while (m_text.at(m_at) != '"') {
        if (m_text.at(m_at) != '\\') {
            ++m_at;
            continue;
        }
        out += QString::fromUtf8(m_text.mid(run, m_at - run));
        const char escaped = m_text.at(m_at + 1);
        m_at += 2;
        switch (escaped) {
        case 'b':
            out += u'\b';
            break;
        case 'f':
            out += u'\f';
            break;
        case 'n':
            out += u'\n';
            break;
        case 'r':
            out += u'\r';
            break;
        case 't':
            out += u'\t';
            break;
        case 'u':
            // Surrogate pairs arrive as two escapes and join up in the UTF-16 text.
            out += QChar(char16_t(m_text.mid(m_at, 4).toUShort(nullptr, 16)));
            m_at += 4;
            break;
        default:
            out += QLatin1Char(escaped);
            break; // " \ /
        }
        run = m_at;
    }
    out += QString::fromUtf8(m_text.mid(run, m_at - run));
    ++m_at; // the closing quote
    return out;
}

QByteArray JsonScanner::rawValue()
{
    peek();
    const qsizetype start = m_at;
    int depth = 0;
    while (m_at < m_text.size()) {
        const char ch = m_text.at(m_at);
        if (ch == '"') {
            // The decoded text is dropped; the call just jumps the string, so brackets and commas
            // inside it do not count.
            string();
            continue;
        }
        if (ch == '{' || ch == '[') {
            ++depth;
        } else if (ch == '}' || ch == ']') {
            // A closing bracket at depth 0 belongs to the enclosing container and stays unread:
            // from "12}" the result is "12".
            if (depth == 0)
                break;
            if (--depth == 0) {
                ++m_at;
                break;
            }
        } else if (depth == 0 && QByteArrayView(", \t\r\n").contains(ch)) {
            break;
        }
        ++m_at;
    }
    return m_text.mid(start, m_at - start);
}

void JsonScanner::skipValue()
{
    if (peek() == '"')
        string();
    else
        rawValue();
}

} // namespace fv
