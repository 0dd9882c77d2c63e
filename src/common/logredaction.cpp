#include "common/logredaction.h"

#include <QRegularExpression>

namespace fv {

namespace {

const QString mask = QStringLiteral("***");

// A value: quoted (up to its closing quote) or bare (up to a space or separator).
const QString value = QStringLiteral(R"re((?:'[^']*'|"[^"]*"|[^\s"',;&}\]]+))re");

QRegularExpression caseless(const QString &pattern)
{
    return QRegularExpression(pattern, QRegularExpression::CaseInsensitiveOption);
}

// Each pattern keeps its first group, the name, and loses what follows.
const QList<QRegularExpression> &patterns()
{
    static const QList<QRegularExpression> list = {
        // An Authorization header's credentials.
        caseless(QStringLiteral(R"re(\b(authorization\s*:\s*(?:basic|bearer)\s+)\S+)re")),
        // A named secret: the name, an optional closing quote (JSON), then = or :.
        caseless(QStringLiteral(R"re(\b((?:senha\w*|password\w*|passwd|pwd|secret|token|session_?id|dssession|sid|)re"
                                R"re(pragma)"?\s*[=:]\s*))re") +
                 value),
        // The cipher's key and re-key, as a pragma or a URI parameter; "chave: 12"
        // names an order's key, not a secret, so a colon does not count here.
        caseless(QStringLiteral(R"re(\b((?:hex)?(?:re)?key\s*=\s*))re") + value),
    };
    return list;
}

} // namespace

QString redactSecrets(QString line, const QStringList &knownSecrets)
{
    // Known values first: a pattern's mask could otherwise cut one in two.
    for (const QString &secret : knownSecrets) {
        if (secret.size() >= 4) // shorter ones would mask ordinary text
            line.replace(secret, mask);
    }
    for (const QRegularExpression &pattern : patterns())
        line.replace(pattern, QStringLiteral("\\1") + mask);
    return line;
}

} // namespace fv
