/*
 * Gives a test a temporary folder with its own settings file and an FV_HOME that points into it,
 * and opens the local database there. The constructor redirects FV_HOME and the destructor puts
 * the old value back. FV_HOME belongs to the whole process, so objects that overlap must end in
 * reverse order of creation.
 */
#include "support/testhome.h"

#include "store/localdatabase.h"
#include "store/localschema.h"

#include <stdexcept>

namespace fv::test {

TestHome::TestHome()
    : m_settings(store::Settings::openFile(m_dir.filePath(QStringLiteral("settings.ini")))),
      m_previousHome(qgetenv("FV_HOME"))
{
    qputenv("FV_HOME", m_dir.filePath(QStringLiteral("home")).toLocal8Bit());
}

TestHome::~TestHome()
{
    // qgetenv returns an empty array for an unset variable and for an empty one alike, so both end
    // up unset.
    if (m_previousHome.isEmpty())
        qunsetenv("FV_HOME");
    else
        qputenv("FV_HOME", m_previousHome);
}

std::unique_ptr<store::Database> TestHome::createDatabaseWithTables(const QStringList &tables)
{
    auto db = createDatabase();
    // An empty list takes every object not marked base; {"cp"} takes the non-base ones whose table
    // is cp.
    for (const store::SchemaObject &object : store::localSchema())
        if (!object.base && (tables.isEmpty() || tables.contains(object.table)))
            db->execute(object.sql);
    return db;
}

store::ProgramPaths TestHome::paths() const
{
    return store::ProgramPaths::resolve(*m_settings);
}

std::unique_ptr<store::Database> TestHome::openDatabase()
{
    auto opened = store::openLocalDatabase(databaseFile(), store::databaseKey(*m_settings));
    if (!opened)
        throw std::runtime_error(opened.error().toStdString());
    return std::move(opened).value();
}

std::unique_ptr<store::Database> TestHome::createDatabase()
{
    return openDatabase();
}

void TestHome::seedCompanyAndUser(const QString &login, const QString &storedPassword, const QString &seller)
{
    auto db = openDatabase();
    db->execute(u"INSERT INTO empresas (Codigo, Empresa, filial) VALUES ('010', 'Vesmarino Ltda', '00'), "
                u"('020', 'Outra Empresa', '01')");
    db->execute(u"INSERT INTO usuarios (login, senha, senha2, User_Vendedor, User_Segmento) VALUES (?, ?, ?, ?, ?)",
                {login, storedPassword, storedPassword, seller, QStringLiteral("\"1\"")});
}

QString TestHome::connectionValue(const QString &name) const
{
    return m_settings->text(store::keys::connectionGroup + name);
}

} // namespace fv::test
