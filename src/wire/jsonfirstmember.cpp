/*
 * Picks out the member written first in a JSON object: QJsonDocument proves the text valid and
 * non-empty, then JsonScanner walks the same bytes in order. For {"b":1,"a":2} the result is b
 * with the text 1.
 */
#include "wire/jsonfirstmember.h"

#include "common/jsonscanner.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>

namespace fv::wire {

namespace {

JsonMember::Kind kindOf(char first)
{
    switch (first) {
    case '{': return JsonMember::Kind::Object;
    case '[': return JsonMember::Kind::Array;
    case 't':
    case 'f': return JsonMember::Kind::Boolean;
    case 'n': return JsonMember::Kind::Null;
    // Digits and the minus sign are all that remain here, because the text is already validated
    // and the caller handles strings itself.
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

    JsonScanner scan(json);
    scan.takeIf('{');
    scan.peek();
    JsonMember member;
    member.name = scan.string();
    scan.takeIf(':');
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
