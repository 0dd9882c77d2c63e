#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QJsonArray>
#include <QList>
#include <QPair>
#include <QString>

#include <optional>
#include <variant>

namespace fv::wire {

enum class Verb { Get, Post, Put, Delete };

// A value sent to a server method. Plain values can travel in the path; a JSON
// value (object, array, marshalled object) goes into the body.
struct JsonText {
    QByteArray json;
};
using RestValue = std::variant<std::monostate, QString, qint64, double, bool, QDateTime, JsonText>;

struct RestCall {
    QString className;
    QString methodName;
    Verb verb = Verb::Get;
    QList<RestValue> inputs;
};

struct Credentials {
    QString user;
    QString password;
};

struct HttpRequest {
    QByteArray method;
    QByteArray path; // from "/datasnap/rest/"
    QList<QPair<QByteArray, QByteArray>> headers;
    QByteArray body;
};

// Percent-encodes every byte of the UTF-8 text that is not unreserved.
QByteArray encodePathSegment(const QString &text);
QString decodePathSegment(const QByteArray &segment);

// The request the platform client sends for a call: verb, path segments,
// quoted POST method names, the body rule and the headers.
HttpRequest buildRequest(const RestCall &call, const Credentials &credentials, const QString &sessionId = {});
QByteArray basicAuthorization(const Credentials &credentials);

// What an answer means.
struct RestAnswer {
    enum class Kind { Ok, MethodError, SessionExpired, Unauthorized, Forbidden, HttpError, Malformed };
    Kind kind = Kind::Malformed;
    int status = 0;
    QJsonArray result; // out parameters in order, then the function result
    QString message;   // the server's message, or ours for a malformed answer
    QByteArray body;   // the answer as it came
};
RestAnswer parseAnswer(int status, const QByteArray &body);

// "dssession=<id>,dssessionexpires=<ms>"; the id runs up to the next comma.
struct SessionHeader {
    QString id;
    std::optional<qint64> expiresInMs;
};
std::optional<SessionHeader> parseSessionPragma(const QByteArray &pragma);
QByteArray sessionPragma(const SessionHeader &session);

} // namespace fv::wire
