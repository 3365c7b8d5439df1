#pragma once
#include "ui/form.h"

namespace nimbra::ingredienti {

// Builds the activity window and runs its load step.
ui::Form* createFrmTre();

} // namespace nimbra::ingredienti
