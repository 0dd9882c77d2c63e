#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

namespace fv::wire {

// The first member of a JSON object as it stands in the text. QJsonObject
// sorts its members, but the platform's error answers name the error by the
// member written first ({"SessionExpired": ...}, {"error": ...}).
struct JsonMember {
    enum class Kind { String, Number, Boolean, Null, Object, Array };
    QString name;  // unescaped
    QString value; // a string unescaped; any other value as its JSON text
    Kind kind = Kind::String;
};

// Nothing when the text is not a valid JSON object or the object is empty.
std::optional<JsonMember> firstJsonMember(const QByteArray &json);

} // namespace fv::wire
