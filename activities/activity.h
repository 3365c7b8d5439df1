#pragma once

namespace nimbra::ui {
class Form;
}

namespace nimbra::activities {

// The button of the main menu that opens an activity: which step of the menu's staircase it
// takes (AniPushButton1(slot); where that step stands is the menu's own layout) and its words.
struct MenuButton {
    int slot = -1;
    const char* caption = "";
};

// What an activity says of itself, beside its window: the program's menu and its windows are
// built from these, so a new activity is one folder and one line of the catalogue.
struct ActivityInfo {
    const char* name = "";     // the window's name ("FrmUno")
    const char* title = "";    // the window's caption
    const char* icon = "";     // the window's icon (a resource path)
    MenuButton menu;
    // Builds the window and runs its load step.
    ui::Form* (*create)() = nullptr;
};

} // namespace nimbra::activities
