#include "wire/jsonfirstmember.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>

namespace fv::wire {

namespace {

// A cursor over a text that Qt has already found to be valid JSON, so the
// scanning below needs no error handling of its own.
class Scanner {
public:
    explicit Scanner(const QByteArray &text) : m_text(text) {}

    char peek()
    {
        skipSpace();
        return m_at < m_text.size() ? m_text.at(m_at) : '\0';
    }
    void take() { ++m_at; }

    // At an opening quote: the string's text, escapes resolved.
    QString string()
    {
        ++m_at; // the quote
        QString out;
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
            case 'b': out += u'\b'; break;
            case 'f': out += u'\f'; break;
            case 'n': out += u'\n'; break;
            case 'r': out += u'\r'; break;
            case 't': out += u'\t'; break;
            case 'u':
                // Surrogate pairs arrive as two escapes and join up in the UTF-16 text.
                out += QChar(char16_t(m_text.mid(m_at, 4).toUShort(nullptr, 16)));
                m_at += 4;
                break;
            default: out += QLatin1Char(escaped); break; // " \ /
            }
            run = m_at;
        }
        out += QString::fromUtf8(m_text.mid(run, m_at - run));
        ++m_at; // the closing quote
        return out;
    }

    // Any value but a string: its text as written, nested values whole.
    QByteArray rawValue()
    {
        const qsizetype start = m_at;
        int depth = 0;
        while (m_at < m_text.size()) {
            const char ch = m_text.at(m_at);
            if (ch == '"') {
                string();
                continue;
            }
            if (ch == '{' || ch == '[') {
                ++depth;
            } else if (ch == '}' || ch == ']') {
                if (depth == 0)
                    break;
                if (--depth == 0) {
                    ++m_at;
                    break;
                }
            } else if (depth == 0 && (ch == ',' || ch == ' ' || ch == '\t' || ch == '\r' || ch == '\n')) {
                break;
            }
            ++m_at;
        }
        return m_text.mid(start, m_at - start);
    }

private:
    void skipSpace()
    {
        while (m_at < m_text.size() && QByteArrayView(" \t\r\n").contains(m_text.at(m_at)))
            ++m_at;
    }

    const QByteArray &m_text;
    qsizetype m_at = 0;
};

JsonMember::Kind kindOf(char first)
{
    switch (first) {
    case '{': return JsonMember::Kind::Object;
    case '[': return JsonMember::Kind::Array;
    case 't':
    case 'f': return JsonMember::Kind::Boolean;
    case 'n': return JsonMember::Kind::Null;
    default: return JsonMember::Kind::Number;
    }
}

} // namespace

std::optional<JsonMember> firstJsonMember(const QByteArray &json)
{
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(json, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject() || document.object().isEmpty())
        return std::nullopt;

    Scanner scan(json);
    scan.peek();
    scan.take(); // {
    scan.peek();
    JsonMember member;
    member.name = scan.string();
    scan.peek();
    scan.take(); // :
    const char first = scan.peek();
    if (first == '"') {
        member.value = scan.string();
    } else {
        member.kind = kindOf(first);
        member.value = QString::fromUtf8(scan.rawValue());
    }
    return member;
}

} // namespace fv::wire
