#include "app/selfcheck.h"

#include "app/frmmenu.h"
#include "state/quizstate.h"
#include "ui/anibutton.h"
#include "ui/elements.h"
#include "ui/form.h"
#include "ui/reader.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QApplication>
#include <QRegularExpression>

namespace nimbra::app {

namespace {

// The twelve ingredients, written here again on purpose: a wrong name in the activity's own
// table must show as a broken rule.
const QStringList kIngredienti = {
    QStringLiteral("Altitudine"), QStringLiteral("Latitudine"), QStringLiteral("Vicinanza al mare"),
    QStringLiteral("Distanza dal mare"), QStringLiteral("Catene montuose"), QStringLiteral("Esposizione al sole"),
    QStringLiteral("Copertura vegetale"), QStringLiteral("Vulcani"), QStringLiteral("Presenza di animali"),
    QStringLiteral("Vie di comunicazione"), QStringLiteral("Vicinanza ai fiumi"), QStringLiteral("Longitudine"),
};

int shown(ui::Form* form, const char* name)
{
    int n = 0;
    form->array<ui::Element>(name).forEach([&](int, ui::Element* e) { n += !e->isHidden(); });
    return n;
}

} // namespace

QString SelfCheck::brokenRule()
{
    const state::QuizState& q = state::quiz();
    if (!q.Controllato.isEmpty() && q.Controllato != state::SI && q.Controllato != state::NO)
        return QStringLiteral("Controllato is \"%1\"").arg(q.Controllato);
    for (int16_t v : {q.NumCorretti, q.NumErrati, q.NumGiustiParziali, q.NumErratiParziali, q.ErroriDiFila})
        if (v < 0)
            return QStringLiteral("a counter is negative");

    // The reading mark lies only on a shown control of a window on screen.
    if (QObject* marked = ui::reader().marked()) {
        const auto* element = qobject_cast<ui::Element*>(marked);
        const auto* button = qobject_cast<ui::AniButton*>(marked);
        if (!(element ? element->isVisible() : button && button->isVisible()))
            return QStringLiteral("the reading mark stays on %1, which is not on screen").arg(marked->objectName());
    }
    bool potShown = false;
    for (QWidget* top : QApplication::topLevelWidgets()) {
        if (auto* menu = qobject_cast<FrmMenu*>(top)) {
            // The switch shows the voice's state.
            if (ui::AniButton* leggi = menu->button("ChkLeggi"); leggi && leggi->isChecked() != ui::reader().isOn())
                return QStringLiteral("the switch shows %1 while the voice is %2")
                    .arg(leggi->isChecked()).arg(ui::reader().isOn());
            continue;
        }
        auto* f = qobject_cast<ui::Form*>(top);
        if (!f || !f->isVisible())
            continue;
        if (QString broken = brokenIn(f); !broken.isEmpty())
            return broken;
        if (f->objectName() == QLatin1String("FrmTre")) {
            potShown = true;
            if (QString broken = brokenInPot(f); !broken.isEmpty())
                return broken;
        }
    }
    if (!potShown)
        m_potWindow.clear();
    return {};
}

// What holds in every activity window.
QString SelfCheck::brokenIn(ui::Form* f)
{
    const QString name = f->objectName();
    static const QRegularExpression digits(QStringLiteral("^[0-9]+$"));
    for (int k = 0; k < 4; ++k)
        if (ui::Label* l = f->label("Label7", k); l && !digits.match(l->caption()).hasMatch())
            return QStringLiteral("counter %1 of %2 shows \"%3\"").arg(k).arg(name, l->caption());
    ui::Picture* smile = f->picture("Image3");
    ui::Picture* frown = f->picture("Image4");
    if (smile && frown && !smile->isHidden() && !frown->isHidden())
        return QStringLiteral("both faces on show in %1").arg(name);
    if (name == QLatin1String("FrmUno") && shown(f, "LBLProblema") != 1)
        return QStringLiteral("In viaggio shows %1 questions").arg(shown(f, "LBLProblema"));
    if (name == QLatin1String("FrmDue") && shown(f, "LBLProblema") > 1)
        return QStringLiteral("Fattori climatici shows %1 factor names").arg(shown(f, "LBLProblema"));
    if (name == QLatin1String("FrmDue") && shown(f, "Label9") > 1)
        return QStringLiteral("Fattori climatici shows %1 marks").arg(shown(f, "Label9"));

    // The keyboard focus is on one shown control of the window's order, or on none.
    if (ui::Element* focused = f->focusElement()) {
        if (focused->isHidden() || !focused->isFocusable())
            return QStringLiteral("the focus is on %1, hidden or not in the order").arg(focused->objectName());
        for (QAbstractButton* b : f->findChildren<QAbstractButton*>())
            if (b->hasFocus())
                return QStringLiteral("two focus marks in %1").arg(name);
    }
    // Every control the focus can reach has a name, and the focus (or where the window puts it
    // when it comes back to the front) never rests on the bare window while one shows.
    QList<QObject*> reachable;
    for (ui::Element* c : f->keyboardOrder())
        if (!c->isHidden())
            reachable << c;
    for (QAbstractButton* b : f->findChildren<QAbstractButton*>())
        if (!b->isHidden() && b->isEnabled() && b->focusPolicy() != Qt::NoFocus)
            reachable << b;
    for (QObject* c : reachable) {
        QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(c);
        if (!iface || iface->text(QAccessible::Name).trimmed().isEmpty())
            return QStringLiteral("%1 of %2 takes the focus but has no name").arg(c->objectName(), name);
    }
    if (f->focusWidget() == f && !f->windowFocusElement() && !reachable.isEmpty())
        return QStringLiteral("the focus rests on the bare %1").arg(name);
    return {};
}

// The pot's window: no help, only the twelve names, filled in order, colours told in words,
// one card chosen at most.
QString SelfCheck::brokenInPot(ui::Form* f)
{
    if (QWidget* help = f->button("AniPushButton3"); help && !help->isHidden())
        return QStringLiteral("the help button is on show in the pot window");
    QStringList pot;
    for (int k = 0; k < 7; ++k) {
        ui::Label* place = f->label("LblIngr", k);
        if (!place)
            return QStringLiteral("the pot has no place %1").arg(k);
        pot << place->caption();
        if (!pot[k].isEmpty() && !kIngredienti.contains(pot[k]))
            return QStringLiteral("pot place %1 holds \"%2\"").arg(k).arg(pot[k]);
        const QRgb c = place->colour().rgb();
        const QString said = c == qRgb(255, 0, 0) ? QStringLiteral("ripetuto")
            : c == qRgb(255, 255, 0)             ? QStringLiteral("sbagliato")
            : place->caption().isEmpty()         ? QStringLiteral("vuoto")
                                                  : QString();
        if (place->accessibleDescription() != said)
            return QStringLiteral("place %1 is %2 but says \"%3\"").arg(k).arg(place->colour().name(), place->accessibleDescription());
    }
    // However it goes in (a drop, a click after a chosen card, a key, a screen reader), an
    // ingredient fills the first empty place, one at a time since the last look.
    if (m_potWindow == f) {
        int filled = 0;
        for (int k = 0; k < 7; ++k) {
            if (!m_pot[k].isEmpty() || pot[k].isEmpty())
                continue;
            if (++filled > 1 || k != m_pot.indexOf(QString()))
                return QStringLiteral("pot place %1 filled out of turn (%2, then %3)")
                    .arg(k).arg(m_pot.join(QLatin1Char('|')), pot.join(QLatin1Char('|')));
        }
    }
    m_potWindow = f;
    m_pot = pot;
    int chosen = 0;
    f->array<ui::Picture>("picOption").forEach([&](int, ui::Picture* p) { chosen += p->isSelected(); });
    if (chosen > 1)
        return QStringLiteral("%1 cards chosen at once").arg(chosen);
    return {};
}

} // namespace nimbra::app
