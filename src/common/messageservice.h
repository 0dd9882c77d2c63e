#pragma once

#include <QString>

namespace fv {

enum class DefaultButton { Yes, No };

// Every user message is a modal box of one of these kinds. Texts keep the
// program's "\r\n" line breaks; the implementation shows them as line breaks.
class MessageService {
public:
    virtual ~MessageService() = default;
    virtual void information(const QString &text) = 0;
    virtual void warning(const QString &text) = 0;
    virtual void error(const QString &text) = 0;
    // true for Yes.
    virtual bool confirm(const QString &text, DefaultButton defaultButton = DefaultButton::No) = 0;
};

} // namespace fv
