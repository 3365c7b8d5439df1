#include "activities/catalog.h"

#include "activities/fattori/frmdue.h"
#include "activities/ingredienti/frmtre.h"
#include "activities/inviaggio/frmuno.h"

namespace nimbra::activities {

namespace {

// One plain list: an activity that registered itself from a static initialiser would be
// dropped by the linker from the static library whenever nothing else referred to its file.
constexpr ActivityInfo kCatalogue[] = {
    inviaggio::kActivity,
    fattori::kActivity,
    ingredienti::kActivity,
};

constexpr bool slotsDistinct()
{
    for (const ActivityInfo& a : kCatalogue)
        for (const ActivityInfo& b : kCatalogue)
            if (&a != &b && a.menu.slot == b.menu.slot)
                return false;
    return true;
}
static_assert(slotsDistinct(), "two activities claim the same menu button");

} // namespace

std::span<const ActivityInfo> catalogue()
{
    return kCatalogue;
}

} // namespace nimbra::activities
