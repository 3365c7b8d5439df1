#pragma once

namespace nimbra::ui {

// Lets screen readers see the controls a form paints itself: each has an accessible
// interface of its own (name, role, visibility, place), listed among the form's children.
// Safe to call more than once.
void installAccessibility();

} // namespace nimbra::ui
