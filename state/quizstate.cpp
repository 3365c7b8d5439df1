/*
 * One score record for the whole program, built on first use, with a reset, an increment that
 * saturates and decimal display.
 */
#include "state/quizstate.h"

#include <limits>

namespace nimbra::state {

QuizState& quiz()
{
    static QuizState state;
    return state;
}

void AzzeraStato()
{
    QuizState& q = quiz();
    q.Controllato = NO;
    q.NumCorretti = 0;
    q.NumErrati = 0;
    q.NumGiustiParziali = 0;
    q.NumErratiParziali = 0;
    q.ErroriDiFila = 0;
}

void aggiungiUno(int16_t& counter)
{
    if (counter < std::numeric_limits<int16_t>::max())
        ++counter;
}

QString testoContatore(int16_t value)
{
    return QString::number(value);
}

} // namespace nimbra::state
