#pragma once
#include "activities/activity.h"
#include "activities/common/quiz.h"
#include "ui/form.h"

#include <cstdint>

namespace nimbra::inviaggio {

// "In viaggio": a child about to travel, a thought bubble with the question of the moment
// and a column of answer boxes; the child marks every right box and asks for the verdict.
class FrmUno : public ui::Form {
    Q_OBJECT
public:
    // Builds every control and runs the load step, so a new window already shows a question.
    explicit FrmUno(QWidget* parent = nullptr);

    // Load step: no help, no faces, a fresh set, a fresh score, the first question.
    void load();

    // Puts a question not yet answered right on show, or says the set is complete.
    void NuovoProblemaUno();
    // Clears the question area: no question, no marks, no faces, the prompt in the status line.
    void PulisciRisposteUno();
    // The figure for question 1: only the peaked cap.
    void SvestiBambino();
    // The figure for question 2: dressed for cold, wet weather.
    void VestiBambino();
    // "Controlla": judges the marks on show.
    void ControllaUno();

    // Event handlers.
    void Label3_Click(int index);          // marks box index
    void Label9_Click(int index);          // removes the mark of box index
    void AniPushButton1_Click();           // "Controlla"
    void AniPushButton2_Click();           // "cambia"
    void AniPushButton3_Click();           // help
    void AniPushButton5_Click();           // "azzera conteggio"

    // This window's own problem variables: "Fattori climatici" keeps its own, so neither
    // activity can judge against the other's problem. Writable for tests.
    activities::ProblemSet& problemi() { return m_problemi; }
    const activities::ProblemSet& problemi() const { return m_problemi; }

    // Number of answer boxes (and marks) on the window.
    static constexpr int kCaselle = 9;

    // The question in the bubble, or the status line once the set is done.
    std::vector<ui::Spoken> spokenQuestion() const override;

private:
    void casoNonContemplato();
    bool indiceValido(int index) const { return index >= 0 && index < kCaselle; }
    bool segnoVisibile(int index) const;
    bool qualcheSegno() const;
    bool rispostaGiusta(int question) const;
    void mostraDomanda(int question);
    void mostraIndumenti(const char* array, bool visible);
    void setStatus(const QString& text);

    activities::ProblemSet m_problemi;
};

// Builds the activity window and runs its load step.
ui::Form* createFrmUno();

// "In viaggio" in the program: the first step of the menu's staircase.
inline constexpr activities::ActivityInfo kActivity{
    .name = "FrmUno", .title = "In Viaggio", .icon = ":/assets/icon_thermo_blue.svg",
    .menu = {.slot = 0, .caption = "In viaggio"}, .create = &createFrmUno};

} // namespace nimbra::inviaggio
