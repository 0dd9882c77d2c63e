#pragma once

#include "common/sessionsettings.h"
#include "common/tabela.h"
#include "lookups/lookupmodel.h"
#include "lookups/lookupqueries.h"

#include <QHash>
#include <QString>

#include <array>
#include <memory>
#include <vector>

namespace fv::store {
class Database;
class MainDataModule;
} // namespace fv::store

namespace fv::lookups {

// The program's one lookup data module: a model per lookup statement, created
// up front so screens can bind before the first open, filled and refreshed by
// open(). Values are always bound; the company and branch come from the session
// at each open, so a change of company is seen by the next open.
class LookupModule {
public:
    LookupModule(store::Database &db, const SessionSettings &session);
    // The main data module's connection, resolved at each open (it may connect after this is built).
    explicit LookupModule(store::MainDataModule &main);
    ~LookupModule();
    LookupModule(const LookupModule &) = delete;
    LookupModule &operator=(const LookupModule &) = delete;

    // Opens the member's lookup, or runs it again when open. A member with a
    // parameter binds the given one each time. A member without a statement
    // does nothing. A table not downloaded yet leaves the model empty and logs
    // a warning; any other database failure throws store::SqlError.
    void open(Tabela member, const QString &parameter = {});
    LookupModel *model(Tabela member) const; // nullptr for a member without a statement
    bool isOpen(Tabela member) const;

    // Every query by its name ("QLkUF", "QLKVendedorFULL"; case-insensitive),
    // including the ones no member opens.
    void openQuery(const QString &name, const QString &parameter = {});
    LookupModel *queryModel(const QString &name) const; // nullptr for an unknown name

    LookupModel *vendedorFull() const; // every active seller, like _VENDEDOR, for screens of their own
    LookupModel *codTribServ() const;  // the tax situation codes of services

private:
    struct Entry {
        const LookupQuery *query = nullptr;
        std::unique_ptr<LookupModel> model;
        bool open = false;
    };
    static constexpr int kMembers = int(Tabela::_QGERAL) + 1;

    void build();
    void run(Entry &entry, const QString &label, const QString &parameter);
    store::Database &database();
    Entry *entryNamed(const QString &name) const;

    store::Database *m_db = nullptr;
    store::MainDataModule *m_main = nullptr;
    const SessionSettings &m_session;
    std::vector<std::unique_ptr<Entry>> m_entries;
    std::array<Entry *, kMembers> m_byMember{};
    QHash<QString, Entry *> m_byName; // case-folded
};

} // namespace fv::lookups
