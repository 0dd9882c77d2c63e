#include "store/localdatabase.h"

#include "store/localschema.h"
#include "store/settings.h"
#include "store/sqlerror.h"
#include "store/transaction.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace fv::store {

QByteArray databaseKey(const Settings &settings)
{
    return settings.text(keys::databaseKey, defaults::databaseKey).toUtf8();
}

QStringList baseSchemaStatements()
{
    QStringList statements;
    for (const SchemaObject &object : localSchema())
        if (object.base)
            statements.append(object.sql);
    statements.append(QStringLiteral("INSERT INTO versao (ImportaCadastros, ImportaPedidos) VALUES ('S', 'S')"));
    return statements;
}

Result<std::unique_ptr<Database>> openLocalDatabase(const QString &path, const QByteArray &key,
                                                    JournalMode journalMode)
{
    const bool isNew = !QFileInfo::exists(path);
    auto opened = Database::open({path, key, journalMode, isNew});
    if (!opened || !isNew)
        return opened;

    try {
        Database &db = *opened.value();
        Transaction tx(db);
        for (const QString &statement : baseSchemaStatements())
            db.execute(statement);
        tx.commit();
    } catch (const SqlError &error) {
        opened.value().reset();
        QFile::remove(path); // the file was ours and new: leave nothing half-made behind
        return Failure{QStringLiteral("Não foi possível criar o banco de dados \"%1\": %2")
                           .arg(QDir::toNativeSeparators(path), QString::fromUtf8(error.what()))};
    }
    return opened;
}

} // namespace fv::store
