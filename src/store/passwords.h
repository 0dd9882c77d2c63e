#pragma once

#include <QString>

namespace fv::store {

// Local passwords are stored as Argon2id hashes. Rows from older files may
// still hold the clear text; they are accepted once and rewritten.
enum class PasswordCheck { Mismatch, Match, MatchStoredInClear };

QString hashPassword(const QString &password);
bool isPasswordHash(const QString &stored);
PasswordCheck checkPassword(const QString &stored, const QString &typed);

} // namespace fv::store
