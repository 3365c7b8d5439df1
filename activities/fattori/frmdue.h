#pragma once
#include "activities/activity.h"
#include "activities/common/quiz.h"
#include "ui/form.h"

namespace nimbra::fattori {

// "Fattori climatici": one climate factor at a time in the oval, seven fixed effects in the
// boxes on the right; the child marks the effect of the factor and presses "Controlla".
class FrmDue : public ui::Form {
    Q_OBJECT
public:
    // Builds the window and runs its load step (a problem is on show afterwards).
    FrmDue();

    // Load step: faces and help button hidden, a fresh set, shared score reset, first problem.
    void Form_Load();

    // Puts a problem not yet answered right on show, or ends the set.
    void NuovoProblemaDue();
    // Clears the answer area: no problem, no mark, no factor name, no face.
    void PulisciRisposteDue();
    // Judges the marked box against the problem on show.
    void ControllaDue();

    // Event handlers.
    void Label3_Click(int index);        // choose an effect box
    void Label9_Click(int index);        // withdraw the choice
    void AniPushButton1_Click();         // "Controlla"
    void AniPushButton2_Click();         // "cambia"
    void AniPushButton3_Click();         // "hai bisogno d'aiuto ?"
    void AniPushButton5_Click();         // "azzera conteggio"

    // This window's own problem variables (also the hook tests use to reach odd states).
    activities::ProblemSet& problemi() { return m_problemi; }
    const activities::ProblemSet& problemi() const { return m_problemi; }

    // The instruction and the factor on show (the status line once the set is done).
    std::vector<ui::Spoken> spokenQuestion() const override;

private:
    void setStatus(const QString& text);

    activities::ProblemSet m_problemi;
};

// Builds the activity window and runs its load step.
ui::Form* createFrmDue();

// "Fattori climatici" in the program: the second step of the menu's staircase.
inline constexpr activities::ActivityInfo kActivity{
    .name = "FrmDue", .title = "Fattori Climatici", .icon = ":/assets/icon_thermo_blue.svg",
    .menu = {.slot = 1, .caption = "Fattori climatici"}, .create = &createFrmDue};

} // namespace nimbra::fattori
