#pragma once
#include "ui/form.h"

namespace nimbra::inviaggio {

// Builds the activity window and runs its load step.
ui::Form* createFrmUno();

} // namespace nimbra::inviaggio
