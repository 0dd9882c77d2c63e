#pragma once

#include "common/messageservice.h"

namespace fv::widgets {

// Modal message boxes; safe to call from any thread (the box opens on the UI thread).
class QtMessageService : public MessageService {
public:
    void information(const QString &text) override;
    void warning(const QString &text) override;
    void error(const QString &text) override;
    bool confirm(const QString &text, DefaultButton defaultButton) override;
};

} // namespace fv::widgets
