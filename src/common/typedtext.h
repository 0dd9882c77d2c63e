#pragma once

#include <QString>
#include <QStringView>

namespace fv {

// Whether a text keeps its line breaks: a memo does, a one-line field does not.
enum class LineBreaks { Dropped, Kept };

// A character that steers a terminal or the direction of the text around it
// rather than being read: C0 and C1 controls (line breaks and tabs included),
// DEL, the bidirectional marks, embeddings, overrides and isolates, the line
// and paragraph separators, and a surrogate without its pair.
bool isSteeringCharacter(char32_t c);

// Text as the user typed or pasted it, without its steering characters; a
// memo keeps its line breaks ("\r", "\n", U+2028, U+2029).
QString typedText(QStringView text, LineBreaks breaks = LineBreaks::Dropped);

// The text cut to at most `width` UTF-16 units on a boundary between whole
// characters as a reader sees them, so neither a surrogate pair nor an emoji
// sequence is split; a width of 0 or less leaves it whole.
QString cutToWidth(const QString &text, int width);

} // namespace fv
