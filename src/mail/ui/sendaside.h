#pragma once

#include <QString>

#include <functional>

namespace fv::mail::ui {

// Runs an SMTP conversation on a worker thread while the calling window keeps
// painting; input waits until it ends. The conversation must only read what
// it was given. Its answer: empty when the server took the message, else the
// SMTP error.
QString sendAside(const std::function<QString()> &conversation);

} // namespace fv::mail::ui
