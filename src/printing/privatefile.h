#pragma once

#include <QString>

#include <functional>

class QIODevice;

namespace fv::printing {

// Writes a file that only the user can read, as a new file put in the name's
// place once complete: whatever stood there, a symbolic link included, is
// replaced rather than written through, and a failed write leaves it as it was.
bool writePrivateFile(const QString &fileName, const std::function<bool(QIODevice &)> &write);

} // namespace fv::printing
