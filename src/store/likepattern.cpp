/*
 * Escapes a typed text one character at a time and adds bare `%` wildcards, so a search containing
 * "5%" becomes "%5\%%".
 */
#include "store/likepattern.h"

namespace fv::store {

namespace {

QString escapedForLike(const QString &text)
{
    QString escaped;
    escaped.reserve(text.size() + 4);
    for (const QChar c : text) {
        // Left alone, a typed backslash would act as the escape for the character after it.
        if (c == u'\\' || c == u'%' || c == u'_')
            escaped += u'\\';
        escaped += c;
    }
    return escaped;
}

} // namespace

QString likeContaining(const QString &text)
{
    return u'%' + escapedForLike(text) + u'%';
}

QString likeStartingWith(const QString &text)
{
    return escapedForLike(text) + u'%';
}

QString likeEndingWith(const QString &text)
{
    return u'%' + escapedForLike(text);
}

} // namespace fv::store
