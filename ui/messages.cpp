/*
 * Every box is shown through one wrapper that reads its text aloud while the switch is on, then
 * passes the box to the installed service and stops the reading once it is answered. The installed
 * service lives in a function-local unique_ptr. When that pointer is empty, a QMessageBox-based
 * service is made on first use, so installing nullptr brings the real boxes back.
 */
#include "ui/messages.h"

#include "ui/reader.h"
#include "ui/text.h"

#include <QMessageBox>
#include <QPushButton>

namespace nimbra::ui {

namespace {

class QtMessageService : public MessageService {
public:
    MsgAnswer show(QWidget* parent, const Message& message) override
    {
        QMessageBox box(parent);
        box.setWindowTitle(message.title);
        box.setText(displayText(message.text));
        box.setTextFormat(Qt::PlainText);
        switch (message.icon) {
        case MsgIcon::Exclamation: box.setIcon(QMessageBox::Warning); break;
        case MsgIcon::Information: box.setIcon(QMessageBox::Information); break;
        case MsgIcon::Question: box.setIcon(QMessageBox::Question); break;
        }
        // Both No as the default button and No as the escape button mean Enter and Escape answer
        // No. Any close other than clicking Sì also yields No, since only the yes button maps to
        // Yes.
        if (message.buttons == MsgButtons::YesNo) {
            QPushButton* yes = box.addButton(QStringLiteral("Sì"), QMessageBox::YesRole);
            QPushButton* no = box.addButton(QStringLiteral("No"), QMessageBox::NoRole);
            box.setDefaultButton(no);
            box.setEscapeButton(no);
            box.exec();
            return box.clickedButton() == yes ? MsgAnswer::Yes : MsgAnswer::No;
        }
        QPushButton* ok = box.addButton(QStringLiteral("OK"), QMessageBox::AcceptRole);
        box.setDefaultButton(ok);
        // With OK as the escape button, Escape closes the box too; an Ok box answers Ok however it
        // is closed.
        box.setEscapeButton(ok);
        box.exec();
        return MsgAnswer::Ok;
    }
};

std::unique_ptr<MessageService>& current()
{
    static std::unique_ptr<MessageService> service;
    return service;
}

MessageService& installed()
{
    auto& service = current();
    if (!service)
        service = std::make_unique<QtMessageService>();
    return *service;
}

// Every box is read aloud as it opens, while the switch is on, whichever service shows it;
// its words stop when it is answered, so they never run on over what comes next.
class ReadingService : public MessageService {
public:
    MsgAnswer show(QWidget* parent, const Message& message) override
    {
        // The reading is tied to the parent's top-level window, so stopFor below cuts only words
        // started for that window; with no parent the owner is null.
        const QWidget* owner = parent ? parent->window() : nullptr;
        reader().read(owner, Reader::spokenLines(message.text));
        // installed() is looked up on each call, so a service swapped in by setMessageService
        // takes effect for the next box.
        const MsgAnswer answer = installed().show(parent, message);
        reader().stopFor(owner);
        return answer;
    }
};

} // namespace

MessageService& messages()
{
    static ReadingService reading;
    return reading;
}

std::unique_ptr<MessageService> setMessageService(std::unique_ptr<MessageService> service)
{
    // Moving out leaves the slot empty before the new service is put in; a null service leaves it
    // empty, so installed() rebuilds the Qt one.
    auto previous = std::move(current());
    current() = std::move(service);
    return previous;
}

} // namespace nimbra::ui
