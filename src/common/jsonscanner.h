#pragma once

#include <QByteArray>
#include <QString>

namespace fv {

// A cursor over a JSON text that has already parsed (QJsonDocument), for what
// Qt's reader does not keep: the order in which an object's members are
// written. Being valid JSON, the text needs no error handling here.
class JsonScanner {
public:
    explicit JsonScanner(const QByteArray &text) : m_text(text) {}

    char peek(); // the next character after blanks; '\0' at the end
    void take() { ++m_at; }
    bool takeIf(char expected); // takes it when it is next

    QString string();     // at an opening quote: the text, escapes resolved
    QByteArray rawValue(); // any value but a string, as written (nested values whole)
    void skipValue();

private:
    void skipSpace();

    const QByteArray &m_text;
    qsizetype m_at = 0;
};

} // namespace fv
