// A page has no screen to measure before it starts: its fit comes from the viewport.
#include "app/screen/startscreen.h"

namespace nimbra::app {

std::optional<StartScreen> measureStartScreen()
{
    return std::nullopt;
}

} // namespace nimbra::app
