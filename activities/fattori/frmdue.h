#pragma once
#include "ui/form.h"

namespace nimbra::fattori {

// Builds the activity window and runs its load step.
ui::Form* createFrmDue();

} // namespace nimbra::fattori
