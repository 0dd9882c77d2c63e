#pragma once

#include <QString>

namespace fv {

// The folders that hold the user's own data (the database's, the log's) are the
// user's alone. On POSIX the files in them carry mode 0600 and the folder is made
// as usual. Windows has no modes: there the folder gets an access list of the
// current user, SYSTEM and the Administrators only, inherited by everything
// created in it and protected from the wider entries of the folders above.

// Creates the folder and its parents when missing; on Windows a folder created,
// or found open to others, is given the private access list. False when the
// folder could not be made.
bool makePrivateFolder(const QString &path);

// The folder's access list in the SDDL text form ("D:P(A;OICI;FA;;;SY)..."),
// for the log and the tests; empty off Windows or when it cannot be read.
QString accessListOf(const QString &path);

// The access list makePrivateFolder gives on Windows; empty off Windows.
QString privateAccessList();

} // namespace fv
