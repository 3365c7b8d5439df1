#pragma once
#include <QPointer>
#include <QString>
#include <QStringList>

namespace nimbra::ui {
class Form;
}

namespace nimbra::app {

// The program's own rules, checked from what it shows and holds at one moment: by the desktop's
// random-event test after every event, and from inside the page by its test build. It reads
// and never changes anything.
class SelfCheck {
public:
    // The first rule broken, in words; empty while every rule holds. A rule about a change
    // (the pot fills in order) compares with what the previous call saw.
    QString brokenRule();

private:
    QString brokenIn(ui::Form* window);
    QString brokenInPot(ui::Form* pot);

    QPointer<ui::Form> m_potWindow;
    QStringList m_pot;
};

} // namespace nimbra::app
