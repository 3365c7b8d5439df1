/*
 * Installs a fake message service for its lifetime through a Forwarder, since the registry owns
 * what it holds. The constructor keeps the previous service and the destructor puts it back. Each
 * box is logged with its parent window's name and answered from the script in order, then by
 * default.
 */
#include "support/fakemessages.h"

#include <QWidget>

namespace nimbra::test {

namespace {
FakeMessages* g_instance = nullptr;

// The service registry owns what it holds; this thin forwarder lets the fake live on the stack.
class Forwarder : public ui::MessageService {
public:
    explicit Forwarder(FakeMessages* fake) : m_fake(fake) {}
    ui::MsgAnswer show(QWidget* parent, const ui::Message& message) override { return m_fake->show(parent, message); }

private:
    FakeMessages* m_fake;
};
} // namespace

FakeMessages::FakeMessages()
{
    m_previous = ui::setMessageService(std::make_unique<Forwarder>(this));
    g_instance = this;
}

FakeMessages::~FakeMessages()
{
    ui::setMessageService(std::move(m_previous));
    // Cleared only if no fake built later has taken the instance.
    if (g_instance == this)
        g_instance = nullptr;
}

FakeMessages* FakeMessages::instance() { return g_instance; }

ui::MsgAnswer FakeMessages::show(QWidget* parent, const ui::Message& message)
{
    m_shown.append({message, parent ? parent->window()->objectName() : QString()});
    if (!m_script.empty()) {
        const ui::MsgAnswer answer = m_script.front();
        m_script.pop_front();
        return answer;
    }
    return message.buttons == ui::MsgButtons::YesNo ? ui::MsgAnswer::No : ui::MsgAnswer::Ok;
}

QStringList FakeMessages::texts() const
{
    QStringList list;
    for (const Shown& s : m_shown)
        list << s.message.text;
    return list;
}

} // namespace nimbra::test
