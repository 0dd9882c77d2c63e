#include "widgets/windowboundmessages.h"

#include "widgets/uithread.h"

namespace fv::widgets {

// Each box is decided on the UI thread, where the window closes: one asked
// for just before the close but not yet shown is dropped too.

void WindowBoundMessages::information(const QString &text)
{
    onUiThread([&] {
        if (!m_closed)
            m_shown.information(text);
    });
}

void WindowBoundMessages::warning(const QString &text)
{
    onUiThread([&] {
        if (!m_closed)
            m_shown.warning(text);
    });
}

void WindowBoundMessages::error(const QString &text)
{
    onUiThread([&] {
        if (!m_closed)
            m_shown.error(text);
    });
}

bool WindowBoundMessages::confirm(const QString &text, DefaultButton defaultButton)
{
    return onUiThread(
        [&] { return m_closed ? defaultButton == DefaultButton::Yes : m_shown.confirm(text, defaultButton); });
}

} // namespace fv::widgets
