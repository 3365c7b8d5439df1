#pragma once
#include <QString>
#include <cstdint>

namespace nimbra::state {

// The score and the "already checked" flag shared by every activity window: one instance
// for the whole program, so loading one activity resets the score of the others.
struct QuizState {
    int16_t NumCorretti = 0;
    int16_t NumErrati = 0;
    int16_t NumGiustiParziali = 0;
    int16_t NumErratiParziali = 0;
    int16_t ErroriDiFila = 0;
    QString Controllato;  // "SI", "NO", or empty before the first activity loads
};

QuizState& quiz();

// Called by every activity window's load step.
void AzzeraStato();

// Counters stop at 32767, the largest value of their 16-bit type, instead of wrapping
// round to a negative number.
void aggiungiUno(int16_t& counter);

// A counter as shown on screen: plain decimal digits.
QString testoContatore(int16_t value);

inline const QString SI = QStringLiteral("SI");
inline const QString NO = QStringLiteral("NO");

} // namespace nimbra::state
