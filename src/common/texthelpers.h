#pragma once

#include <QChar>
#include <QString>

namespace fv {

// The text padded on the left with zeros to `length`; a longer text is kept whole.
QString preencheZerosEsquerda(const QString &text, int length);
// Whether every character is an ASCII digit (true for an empty text).
bool soNumeros(const QString &text);
QString removeCaractere(QString text, QChar character);
QString substituiCaractere(QString text, QChar character, QChar replacement);

} // namespace fv
