#pragma once
#include "ui/form.h"

#include <cstdint>
#include <functional>
#include <vector>

namespace nimbra::activities {

// The problem variables of one question-and-answer activity. Each activity window keeps its
// own, so two activities open at once never judge against each other's problem.
struct ProblemSet {
    int16_t ProblemaCorrente = 0;          // problem on show, 0 = none
    std::vector<int16_t> ProblemiFatti;    // entry p - 1 is 1 once problem p was answered right
    int16_t NumeroEstratto = 0;            // last draw

    void crea(int count) { ProblemiFatti.assign(size_t(count), 0); ProblemaCorrente = 0; NumeroEstratto = 0; }
    int count() const { return int(ProblemiFatti.size()); }
    bool tuttiFatti() const;
    // Safe for any value: false outside 1 … count().
    bool fatto(int problem) const;
    void segnaFatto(int problem);
    void azzera() { std::fill(ProblemiFatti.begin(), ProblemiFatti.end(), int16_t(0)); }
};

// The verdict furniture that "In viaggio" and "Fattori climatici" share: the status line (the
// label each window marks as such, `Label4`), faces `Image3` / `Image4`, counters `Label7(0)` /
// `Label7(1)`, help button `AniPushButton3`, and the shared score.

// A right answer: the run of errors ends, the help button goes, smiling face, one more right.
void verdettoGiusto(ui::Form& form, const QString& statusText);
// A wrong answer: frowning face, one more wrong; the help button shows from three in a row.
void verdettoSbagliato(ui::Form& form);
// "azzera conteggio": score and faces back to the start, "Ricominciamo"; the run of errors stays.
void azzeraConteggio(ui::Form& form, ProblemSet& problems);
// The help button's message.
void mostraAiuto(ui::Form& form);
// After "Controlla": a verdict (or "Già fatta") in the status line is news for a screen
// reader; an answer not ready was told in a message box, which speaks for itself.
void annunciaVerdetto(ui::Form& form);

// Makes the answer boxes `Label3(k)` usable without a mouse: they follow the buttons in the
// keyboard order, show as checked while their mark `Label9(k)` shows, and Space, Enter or a
// screen reader's action on a box does what a click does: `scegli(k)` on an unmarked box,
// `togli(k)` (the click on its mark) on a marked one.
void caselleDaTastiera(ui::Form& form, int count, QAccessible::Role role, std::function<void(int)> scegli,
                       std::function<void(int)> togli);

// "Ascolta", in the free part of the bottom row of every activity: it reads the question,
// then the choices. Always shown; greyed while no voice is found.
constexpr const char* kFrameAltoparlante = ":/assets/speaker_on.svg";
constexpr ui::ButtonSpec pulsanteAscolta(int top, int tabOrder)
{
    return {.name = "AniPushButton4", .left = 4080, .top = top, .width = 1455, .height = 495, .caption = "Ascolta",
            .captionColour = qRgb(0, 0, 128), .frame1 = kFrameAltoparlante, .frame2 = kFrameAltoparlante,
            .tabOrder = tabOrder, .speech = true};
}
void collegaAscolta(ui::Form& form);
// The status line as a piece of a reading.
ui::Spoken statoDaLeggere(const ui::Form& form);

// Texts every activity shows in its status line or message boxes.
inline const QString kCliccaRisposta = QStringLiteral("Clicca sulla risposta giusta --->");
inline const QString kComplimenti = QStringLiteral("Complimenti li hai fatti tutti");
inline const QString kEccezionale = QStringLiteral("Eccezionale !!!");
inline const QString kControllaBene = QStringLiteral("Controlla bene!!!");
inline const QString kGiaFatta = QStringLiteral("Già fatta");
inline const QString kRicominciamo = QStringLiteral("Ricominciamo");
inline const QString kNonCeProblema = QStringLiteral("Non c'è problema");
inline const QString kNonHaiMesso = QStringLiteral("Non hai messo il risultato !");
inline const QString kSenzaRisultato = QStringLiteral("Problema senza risultato");

// The two-frame pictures of the activity buttons: "azzera conteggio", "cambia" and
// "Controlla" share one pair, the help button has its own.
constexpr const char* kFrameRombo = ":/assets/btn_diamond.svg";
constexpr const char* kFrameSorriso = ":/assets/btn_smile.svg";
constexpr const char* kFrameCroceRossa = ":/assets/btn_cross_red.svg";
constexpr const char* kFrameCroceVerde = ":/assets/btn_cross_green.svg";

} // namespace nimbra::activities
