#pragma once
#include <QString>
#include <memory>

class QWidget;

namespace nimbra::ui {

enum class MsgIcon { Exclamation, Information, Question };
enum class MsgButtons { Ok, YesNo };
enum class MsgAnswer { Ok, Yes, No };

struct Message {
    QString text;  // lines may be joined by a lone CR
    MsgIcon icon = MsgIcon::Information;
    MsgButtons buttons = MsgButtons::Ok;
    QString title = QStringLiteral("Nimbra");
};

// Every modal message box of the program goes through this service, so tests can replace
// it with a fake that records each box and returns a scripted answer.
class MessageService {
public:
    virtual ~MessageService() = default;
    // For Yes/No boxes, No is the default button and Escape answers No.
    virtual MsgAnswer show(QWidget* parent, const Message& message) = 0;
};

MessageService& messages();
// Installs a service and returns the previous one; nullptr restores the real message boxes.
std::unique_ptr<MessageService> setMessageService(std::unique_ptr<MessageService> service);

inline MsgAnswer showMessage(QWidget* parent, const QString& text, MsgIcon icon)
{
    return messages().show(parent, Message{text, icon, MsgButtons::Ok, QStringLiteral("Nimbra")});
}

} // namespace nimbra::ui
