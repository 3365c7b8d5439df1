#pragma once
#include <QString>
#include <QtGlobal>

#include <cstdio>

namespace nimbra::app {

// Puts a message handler in place for a scope and the one before it back at the scope's end,
// however the scope ends. A handler passes on what it does not keep with passOn(), which hands
// it to the handler that was in place before the innermost scope. For the GUI thread's own
// short stretches (Qt's start-up probe, a change of scale): scopes nest, they do not overlap.
class ScopedMessageHandler {
public:
    explicit ScopedMessageHandler(QtMessageHandler handler)
        : m_outer(s_innermost), m_previous(qInstallMessageHandler(handler))
    {
        s_innermost = this;
    }
    ~ScopedMessageHandler()
    {
        qInstallMessageHandler(m_previous);
        s_innermost = m_outer;
    }
    ScopedMessageHandler(const ScopedMessageHandler&) = delete;
    ScopedMessageHandler& operator=(const ScopedMessageHandler&) = delete;

    static void passOn(QtMsgType type, const QMessageLogContext& context, const QString& message)
    {
        if (s_innermost && s_innermost->m_previous) {
            s_innermost->m_previous(type, context, message);
        } else {
            std::fprintf(stderr, "%s\n", qUtf8Printable(qFormatLogMessage(type, context, message)));
            std::fflush(stderr);
        }
    }

private:
    inline static ScopedMessageHandler* s_innermost = nullptr;
    ScopedMessageHandler* m_outer;
    QtMessageHandler m_previous;
};

} // namespace nimbra::app
