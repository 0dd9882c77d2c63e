/*
 * Replaces message boxes with a log: each message appends one entry in call order, and a
 * confirmation also takes the oldest queued answer. Answers therefore have to be queued, in the
 * order of the questions, before the code that asks them runs.
 */
#pragma once

#include "common/messageservice.h"

#include <QList>
#include <QQueue>

namespace fv {

// Records every message and answers confirmations from a queue (the default
// button when the queue is empty). For tests and headless tools.
class ScriptedMessageService : public MessageService {
public:
    enum class Kind { Information, Warning, Error, Confirmation };
    struct Shown {
        Kind kind;
        QString text;
        // Filled in for confirmations only; the other kinds leave it at No.
        DefaultButton defaultButton = DefaultButton::No;
    };

    void answer(bool yes) { m_answers.enqueue(yes); }

    void information(const QString &text) override { m_shown.append({Kind::Information, text}); }
    void warning(const QString &text) override { m_shown.append({Kind::Warning, text}); }
    void error(const QString &text) override { m_shown.append({Kind::Error, text}); }
    bool confirm(const QString &text, DefaultButton defaultButton) override
    {
        m_shown.append({Kind::Confirmation, text, defaultButton});
        return m_answers.isEmpty() ? defaultButton == DefaultButton::Yes : m_answers.dequeue();
    }

    const QList<Shown> &shown() const { return m_shown; }
    QStringList texts() const
    {
        QStringList result;
        for (const Shown &s : m_shown)
            result.append(s.text);
        return result;
    }
    // Empties the log alone; answers still queued stay for later confirmations.
    void clear() { m_shown.clear(); }

private:
    QList<Shown> m_shown;
    QQueue<bool> m_answers;
};

} // namespace fv
