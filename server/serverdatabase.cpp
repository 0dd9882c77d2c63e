#include "serverdatabase.h"

#include "store/sqlerror.h"

#include <QFileInfo>
#include <QRegularExpression>
#include <QUuid>

#include <sqlite3.h>

namespace fv::appserver {

namespace {

QString textArgument(sqlite3_value *value)
{
    return QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_value_text(value)));
}

void resultText(sqlite3_context *context, const QString &text)
{
    const QByteArray utf8 = text.toUtf8();
    sqlite3_result_text(context, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT);
}

template <bool FromLeft>
void side(sqlite3_context *context, int, sqlite3_value **args)
{
    if (sqlite3_value_type(args[0]) == SQLITE_NULL || sqlite3_value_type(args[1]) == SQLITE_NULL) {
        sqlite3_result_null(context);
        return;
    }
    const QString text = textArgument(args[0]);
    const int length = std::max(0, sqlite3_value_int(args[1]));
    resultText(context, FromLeft ? text.left(length) : text.right(length));
}

void uuid(sqlite3_context *context, int, sqlite3_value **)
{
    resultText(context, QUuid::createUuid().toString(QUuid::WithoutBraces));
}

Result<std::unique_ptr<store::Database>> openFile(const QString &path, bool create)
{
    return store::Database::open({path, {}, store::JournalMode::Wal, create, false});
}

} // namespace

void registerMySqlFunctions(store::Database &db)
{
    sqlite3_create_function_v2(db.handle(), "left", 2, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr, side<true>,
                               nullptr, nullptr, nullptr);
    sqlite3_create_function_v2(db.handle(), "right", 2, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr, side<false>,
                               nullptr, nullptr, nullptr);
    sqlite3_create_function_v2(db.handle(), "uuid", 0, SQLITE_UTF8, nullptr, uuid, nullptr, nullptr, nullptr);
}

QString ServerDatabase::generalFileFor(const QString &companyFile)
{
    const QFileInfo info(companyFile);
    const QString suffix = info.suffix().isEmpty() ? QString() : u'.' + info.suffix();
    return info.path() + u'/' + info.completeBaseName() + QStringLiteral("-geral") + suffix;
}

Result<std::unique_ptr<ServerDatabase>> ServerDatabase::open(const QString &companyFile, bool create)
{
    auto company = openFile(companyFile, create);
    if (!company)
        return Failure{company.error()};
    auto general = openFile(generalFileFor(companyFile), create);
    if (!general)
        return Failure{general.error()};
    registerMySqlFunctions(*company.value());
    registerMySqlFunctions(*general.value());
    return std::unique_ptr<ServerDatabase>(new ServerDatabase(std::move(company).value(), std::move(general).value()));
}

ServerDatabase::ServerDatabase(std::unique_ptr<store::Database> company, std::unique_ptr<store::Database> general)
    : m_company(std::move(company)), m_general(std::move(general))
{
}

Result<void> ServerDatabase::checkSelect(store::Database &db, const QString &statement)
{
    const QByteArray utf8 = statement.toUtf8();
    sqlite3_stmt *prepared = nullptr;
    const char *tail = nullptr;
    if (sqlite3_prepare_v2(db.handle(), utf8.constData(), int(utf8.size()), &prepared, &tail) != SQLITE_OK)
        return Failure{QString::fromUtf8(sqlite3_errmsg(db.handle()))};
    const bool readOnly = prepared && sqlite3_stmt_readonly(prepared);
    sqlite3_finalize(prepared);
    const QByteArray rest = QByteArray(tail ? tail : "").trimmed();
    const QString keyword = statement.trimmed().section(QRegularExpression(QStringLiteral("\\s|\\(")), 0, 0).toUpper();
    if (!prepared || !readOnly || (keyword != u"SELECT" && keyword != u"WITH")
        || !std::all_of(rest.begin(), rest.end(), [](char c) { return c == ';' || QChar(c).isSpace(); }))
        return Failure{QStringLiteral("Only a single SELECT statement is accepted")};
    return {};
}

} // namespace fv::appserver
