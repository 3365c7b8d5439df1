#pragma once
#include "activities/activity.h"

#include <span>

namespace nimbra::activities {

// Every activity of the program, in menu order.
std::span<const ActivityInfo> catalogue();

} // namespace nimbra::activities
