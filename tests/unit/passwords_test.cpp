/*
 * Checks that passwords are stored as salted hashes and matched case-sensitively, and that clear
 * text kept by older files is still accepted but reported apart.
 */
#include "store/passwords.h"

#include <gtest/gtest.h>

using namespace fv::store;

TEST(Passwords, HashesAreArgon2idAndVerifyCaseSensitively)
{
    const QString hash = hashPassword("abc");
    EXPECT_TRUE(isPasswordHash(hash));
    EXPECT_FALSE(hash.contains("abc"));
    EXPECT_NE(hash, hashPassword("abc")); // salted
    EXPECT_EQ(checkPassword(hash, "abc"), PasswordCheck::Match);
    EXPECT_EQ(checkPassword(hash, "ABC"), PasswordCheck::Mismatch);
    EXPECT_EQ(checkPassword(hash, ""), PasswordCheck::Mismatch);
    EXPECT_EQ(checkPassword(hashPassword("senha çã"), "senha çã"), PasswordCheck::Match);
}

TEST(Passwords, ClearTextFromOlderFilesIsRecognised)
{
    EXPECT_EQ(checkPassword("abc", "abc"), PasswordCheck::MatchStoredInClear);
    EXPECT_EQ(checkPassword("abc", "ABC"), PasswordCheck::Mismatch);
    // Equal strings still mismatch here: the text starts like a hash, so it never counts as a
    // clear password.
    EXPECT_EQ(checkPassword("$argon2id$lixo", "$argon2id$lixo"), PasswordCheck::Mismatch);
}
