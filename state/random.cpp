/*
 * A single global 24-bit generator: each Rnd call advances the seed and returns it divided by
 * 2^24, in [0, 1).
 */
#include "state/random.h"

#include <cstdint>

namespace nimbra::state {

namespace {

constexpr uint32_t kStart = 327680;
uint32_t seed = kStart;

} // namespace

double Rnd()
{
    seed = uint32_t((uint64_t(seed) * 1140671485u + 12820163u) % 16777216u);
    return double(seed) / 16777216.0;
}

int estrai(int n)
{
    return int(n * Rnd() + 1);
}

void riavviaCasualePerTest()
{
    seed = kStart;
}

} // namespace nimbra::state
