/*
 * Judges answers and wires accessibility for the quiz windows. ProblemSet records which numbered
 * problems were answered right. The verdict functions update the shared score in state::quiz()
 * together with the window's faces, counters, status line and help button. The rest connect answer
 * boxes, the status line and the Ascolta button to keyboard and screen reader, and every control
 * lookup here tolerates a missing control.
 */
#include "activities/common/quiz.h"

#include "state/quizstate.h"
#include "ui/messages.h"

#include <algorithm>

namespace nimbra::activities {

using state::quiz;

bool ProblemSet::tuttiFatti() const
{
    // An empty set, as before crea, counts as unfinished.
    return !ProblemiFatti.empty()
        && std::all_of(ProblemiFatti.begin(), ProblemiFatti.end(), [](int16_t v) { return v == 1; });
}

bool ProblemSet::fatto(int problem) const
{
    // Problem p lives at entry p - 1, so fatto(3) reads entry 2.
    return problem >= 1 && problem <= count() && ProblemiFatti[size_t(problem - 1)] == 1;
}

void ProblemSet::segnaFatto(int problem)
{
    // A number outside 1 … count() is ignored.
    if (problem >= 1 && problem <= count())
        ProblemiFatti[size_t(problem - 1)] = 1;
}

namespace {

// A button or a painted control; a window without one is left alone.
template <class Control>
void setVisible(Control* c, bool visible)
{
    if (c)
        c->setVisible(visible);
}

void setStatus(ui::Form& form, const QString& text)
{
    if (ui::Label* status = form.statusLine())
        status->setCaption(text);
}

void writeCounter(ui::Form& form, int index, int16_t value)
{
    if (ui::Label* l = form.label("Label7", index))
        l->setCaption(state::testoContatore(value));
}

} // namespace

void verdettoGiusto(ui::Form& form, const QString& statusText)
{
    quiz().ErroriDiFila = 0;
    setVisible(form.button("AniPushButton3"), false);
    setStatus(form, statusText);
    setVisible(form.picture("Image3"), true);
    setVisible(form.picture("Image4"), false);
    state::aggiungiUno(quiz().NumCorretti);
    writeCounter(form, 0, quiz().NumCorretti);
}

void verdettoSbagliato(ui::Form& form)
{
    setStatus(form, kControllaBene);
    setVisible(form.picture("Image3"), false);
    setVisible(form.picture("Image4"), true);
    // E.g. a third wrong answer in a row brings ErroriDiFila to 3 and shows the help button, until
    // a right answer or azzeraConteggio hides it.
    state::aggiungiUno(quiz().ErroriDiFila);
    state::aggiungiUno(quiz().NumErrati);
    writeCounter(form, 1, quiz().NumErrati);
    if (quiz().ErroriDiFila >= 3)
        setVisible(form.button("AniPushButton3"), true);
}

void azzeraConteggio(ui::Form& form, ProblemSet& problems)
{
    // NO lets the next Controlla judge again rather than say Già fatta.
    quiz().Controllato = state::NO;
    quiz().NumCorretti = 0;
    quiz().NumErrati = 0;
    setVisible(form.picture("Image3"), false);
    setVisible(form.picture("Image4"), false);
    setVisible(form.button("AniPushButton3"), false);
    writeCounter(form, 0, quiz().NumCorretti);
    writeCounter(form, 1, quiz().NumErrati);
    setStatus(form, kRicominciamo);
    // Only the done marks are cleared; the problem on show stays.
    problems.azzera();
}

void caselleDaTastiera(ui::Form& form, int count, QAccessible::Role role, std::function<void(int)> scegli,
                       std::function<void(int)> togli)
{
    std::vector<ui::Element*> ordine;
    for (int k = 0; k < count; ++k) {
        ui::Label* casella = form.label("Label3", k);
        ui::Label* segno = form.label("Label9", k);
        // A box lacking its mark gets no action and no keyboard place.
        if (!casella || !segno)
            continue;
        casella->setCheckMark(segno);
        casella->setAccessibleRole(role);
        casella->setAction(QAccessibleActionInterface::pressAction(), QStringLiteral("clic"));
        QObject::connect(casella, &ui::Element::activated, &form, [segno, scegli, togli, k] {
            // The mark's visibility at activation picks the action, so one key chooses a free box
            // and withdraws a chosen one.
            if (segno->isHidden())
                scegli(k);
            else
                togli(k);
        });
        ordine.push_back(casella);
    }
    form.setKeyboardOrder(std::move(ordine));
}

void annunciaVerdetto(ui::Form& form)
{
    // Speaks only after a Controlla that set Controllato; the missing-answer message box returns
    // before that.
    if (quiz().Controllato == state::SI)
        if (ui::Label* status = form.statusLine()) {
            form.announce(status->caption());
            ui::reader().read(&form, {statoDaLeggere(form)});
        }
}

ui::Spoken statoDaLeggere(const ui::Form& form)
{
    ui::Label* status = form.statusLine();
    return status ? ui::Spoken{ui::Reader::spokenLines(status->caption()), status} : ui::Spoken{};
}

void collegaAscolta(ui::Form& form)
{
    // The form is the connection's context, so the connection ends with the form and its captured
    // reference never dangles.
    if (ui::AniButton* ascolta = form.button("AniPushButton4"))
        QObject::connect(ascolta, &QAbstractButton::clicked, &form, [&form] { form.listen(); });
}

void mostraAiuto(ui::Form& form)
{
    ui::showMessage(&form, QStringLiteral("Aiuto non ancora attivo"), ui::MsgIcon::Information);
}

} // namespace nimbra::activities
