/*
 * Turns a typed password into an Argon2id string and checks typed text against a stored one. The
 * stored string's prefix decides the path: with it, libsodium verifies the hash; without it, the
 * two texts are compared directly, and a match gets its own result.
 */
#include "store/passwords.h"

#include <sodium.h>

#include <stdexcept>

namespace fv::store {

namespace {
void ensureSodium()
{
    // sodium_init() returns 1 when the library is already running, so a negative result alone
    // counts as failure.
    static const bool ready = sodium_init() >= 0;
    if (!ready)
        throw std::runtime_error("libsodium não pôde ser iniciada");
}
} // namespace

QString hashPassword(const QString &password)
{
    ensureSodium();
    const QByteArray utf8 = password.toUtf8();
    char hashed[crypto_pwhash_STRBYTES];
    if (crypto_pwhash_str(hashed, utf8.constData(), utf8.size(), crypto_pwhash_OPSLIMIT_INTERACTIVE,
                          crypto_pwhash_MEMLIMIT_INTERACTIVE)
        != 0)
        throw std::runtime_error("Memória insuficiente para proteger a senha");
    // The string carries its own salt and cost limits, so verification needs nothing else stored.
    return QString::fromLatin1(hashed);
}

bool isPasswordHash(const QString &stored)
{
    return stored.startsWith(QLatin1String("$argon2id$"));
}

PasswordCheck checkPassword(const QString &stored, const QString &typed)
{
    if (!isPasswordHash(stored))
        return stored == typed ? PasswordCheck::MatchStoredInClear : PasswordCheck::Mismatch;
    ensureSodium();
    const QByteArray hash = stored.toLatin1();
    const QByteArray utf8 = typed.toUtf8();
    return crypto_pwhash_str_verify(hash.constData(), utf8.constData(), utf8.size()) == 0
               ? PasswordCheck::Match
               : PasswordCheck::Mismatch;
}

} // namespace fv::store
