#pragma once

namespace nimbra::state {

// The program's single pseudo-random stream, never seeded: every run starts from the same
// state, so the same presses give the same problems. A 24-bit linear congruential generator.
double Rnd();

// Integer part of n * r + 1: a number from 1 to n.
int estrai(int n);

// Puts the stream back at its start-up state (tests only).
void riavviaCasualePerTest();

} // namespace nimbra::state
