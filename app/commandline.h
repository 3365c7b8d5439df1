#pragma once
#include "app/screen/startscreen.h"

#include <QMargins>
#include <QString>
#include <QStringList>

#include <optional>

namespace nimbra::app {

// The few options the program takes. Everything here runs before the application object
// exists: the scale factor has to be in place by then, and an answer to --help or a wrong
// option must come without a window and without touching the single-instance lock.
struct CommandLine {
    enum class Action { Run, Help, Version, Error };
    Action action = Action::Run;
    std::optional<double> scale;  // --scala F, from 1 to 4
    bool fitScreen = false;       // --scala auto: as large as the screen allows
    QString scaleText;            // the value of --scala as written, for messages
    bool readAloud = false;       // --leggi: the voice is on from the start
    QString text;                 // what to print: the help, the version, or the error

    // 0 for a start, --help or --version; 2 for a command line we refuse.
    int exitCode() const { return action == Action::Error ? 2 : 0; }
};

// The program's version, as --version, the window system and the packages give it.
constexpr const char* kVersion = "1.00";

constexpr double kMinScale = 1.0;
constexpr double kMaxScale = 4.0;

// Reads the arguments that follow the program's name. A wrong argument anywhere wins over
// --help and --version; with several --scala the last one counts. Qt's own options
// (-platform, -style …) are refused like any other: the program has no use for them and
// the environment variables do the same.
CommandLine parseCommandLine(const QStringList& arguments);

// The factor a start uses, and the one line to print on standard error when --scala F is
// too large: --scala auto takes the largest that fits (1 when the screen is unknown, which
// fits on any screen); an explicit factor whose windows would not fit on the screen is
// reduced to that. Nothing at all without --scala.
struct ScaleChoice {
    std::optional<double> factor;
    QString warning;
};
ScaleChoice chooseScale(const CommandLine& line, const std::optional<StartScreen>& screen);

// What a start takes from its command line on to the program.
struct StartOptions {
    std::optional<int> exitStatus;  // the line was answered (help, version, an error): end with this
    QMargins expectedFrame;         // the frame the window system will add to each window, in Qt's
                                    // scaled pixels, as measured (none without --scala)
    bool readAloud = false;         // --leggi: the voice is on from the start
};

// What main() does before the application object: parses argv; for --help, --version or an
// error prints the text (stdout, or stderr for an error) and gives the exit status; for a
// start with --scala measures the screen and sets Qt's scale factor (it wins over
// QT_SCALE_FACTOR from the environment), and gives the frame measured, with which windows are
// centred and kept on the screen before they are first shown, when Qt does not know it yet.
StartOptions applyCommandLine(int argc, char* argv[]);

} // namespace nimbra::app
