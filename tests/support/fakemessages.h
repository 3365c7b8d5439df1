#pragma once
#include "ui/messages.h"

#include <QList>
#include <QString>

#include <deque>

namespace nimbra::test {

// Replaces the real message boxes for as long as it lives: records every box and answers
// with the scripted answers in turn (OK, or No for a Yes/No box, when none is left).
class FakeMessages : public ui::MessageService {
public:
    struct Shown {
        ui::Message message;
        QString parent;  // objectName of the parent window, empty without one
    };

    FakeMessages();
    ~FakeMessages() override;

    ui::MsgAnswer show(QWidget* parent, const ui::Message& message) override;

    void answerNext(ui::MsgAnswer answer) { m_script.push_back(answer); }
    const QList<Shown>& shown() const { return m_shown; }
    QStringList texts() const;
    void clear() { m_shown.clear(); }

    static FakeMessages* instance();

private:
    QList<Shown> m_shown;
    std::deque<ui::MsgAnswer> m_script;
    std::unique_ptr<ui::MessageService> m_previous;
    ui::MessageService* m_self = nullptr;
};

} // namespace nimbra::test
