/*
 * Turns the program's arguments into either a start or an immediate answer, before any application
 * object exists. parseCommandLine walks the arguments once, keeps the flags and the last --scala,
 * and returns at the first unacceptable one. chooseScale settles the factor against the measured
 * screen. applyCommandLine joins the two: it prints help, version, an error or a too-large-scale
 * warning, sets Qt's scale factor, and converts the measured frame into Qt's scaled pixels.
 */
#include "app/commandline.h"

#include <QRegularExpression>

#include <cmath>
#include <cstdio>

#ifdef Q_OS_WIN
#include <io.h>
#include <windows.h>
#endif

namespace nimbra::app {

namespace {

const QString kHelp = QStringLiteral(
    "Uso: nimbra [opzioni]\n"
    "\n"
    "Nimbra: che cos'è il clima. Attività per la scuola primaria.\n"
    "Senza opzioni apre il menu principale.\n"
    "\n"
    "Opzioni:\n"
    "  -h, --help       mostra questo aiuto ed esce\n"
    "  -v, --version    mostra la versione ed esce\n"
    "  --scala F        ingrandisce tutte le finestre di F volte: F va da 1 a 4,\n"
    "                   anche con i decimali (1,5 oppure 1.5); se così non entrano\n"
    "                   nello schermo, usa il fattore più grande che ci sta\n"
    "  --scala auto     adatta le finestre allo schermo: le fa grandi quanto\n"
    "                   possibile, sempre intere sullo schermo\n"
    "  --leggi          parte con \"Leggi ad alta voce\" acceso: legge domande,\n"
    "                   risposte e verdetti con una voce italiana\n"
    "\n"
    "Per la lavagna interattiva multimediale (LIM): nimbra --scala auto\n");

const QString kVersionText = QStringLiteral(
    "Nimbra %1\n"
    "Copyright (C) 2026 La squadra di Nimbra\n"
    "Licenza GPLv3+: GNU GPL versione 3 o successiva <https://gnu.org/licenses/gpl.html>.\n"
    "Questo è software libero: si è liberi di modificarlo e ridistribuirlo.\n"
    "Non c'è ALCUNA GARANZIA, nei limiti permessi dalla legge.\n");

const QString kHint = QStringLiteral("Per l'elenco delle opzioni: nimbra --help\n");

// Every refusal gets the "nimbra: " prefix, a newline and the hint to --help; its Error action
// makes exitCode() give 2.
CommandLine refuse(const QString& message)
{
    CommandLine result;
    result.action = CommandLine::Action::Error;
    result.text = QStringLiteral("nimbra: ") + message + QLatin1Char('\n') + kHint;
    return result;
}

QString quoted(const QString& s) { return QStringLiteral("«%1»").arg(s); }

// A plain decimal number, with a point or the Italian comma; no signs, exponents or
// spaces, so "1e0", "+2" or "inf" never slip through as numbers.
std::optional<double> decimal(const QString& text)
{
    // Static, so the pattern is built once. For example "2" and "1,5" match, while ".5", "1." and
    // "1,5,0" do not.
    static const QRegularExpression pattern(QStringLiteral("^[0-9]+([.,][0-9]+)?$"));
    if (!pattern.match(text).hasMatch())
        return std::nullopt;
    bool ok = false;
    const double value = QString(text).replace(QLatin1Char(','), QLatin1Char('.')).toDouble(&ok);
    return ok ? std::optional<double>(value) : std::nullopt;
}

#ifdef Q_OS_WIN
// A GUI program has no console of its own: it borrows the one it was started from, if any,
// so the answer shows at the prompt. Output already sent to a file or a pipe stays there.
void useParentConsole()
{
    // With no parent console to attach to, the standard streams are left as they are.
    if (!AttachConsole(ATTACH_PARENT_PROCESS))
        return;
    SetConsoleOutputCP(CP_UTF8);
    // A negative handle means the stream has no real file behind it, so it is reopened on the
    // attached console; a redirected stream keeps its valid handle.
    if (_fileno(stdout) < 0 || _get_osfhandle(_fileno(stdout)) < 0)
        (void)freopen("CONOUT$", "w", stdout);
    if (_fileno(stderr) < 0 || _get_osfhandle(_fileno(stderr)) < 0)
        (void)freopen("CONOUT$", "w", stderr);
}
#endif

} // namespace

CommandLine parseCommandLine(const QStringList& arguments)
{
    CommandLine result;
    bool help = false, version = false;
    const QString scala = QStringLiteral("--scala");
    // --help and --version only set flags here and are acted on after the loop, so any refused
    // argument returns first and wins over them.
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString& a = arguments[i];
        if (a == QLatin1String("-h") || a == QLatin1String("--help")) {
            help = true;
        } else if (a == QLatin1String("-v") || a == QLatin1String("--version")) {
            version = true;
        } else if (a == scala || a.startsWith(scala + QLatin1Char('='))) {
            QString value;
            if (a == scala) {
                // A bare "--scala" as the last argument has nothing to consume. Otherwise the next
                // argument is taken as the value, so "--scala 2" and "--scala=2" end the same.
                if (i + 1 == arguments.size())
                    return refuse(QStringLiteral("manca il valore di --scala (un numero da 1 a 4)"));
                value = arguments[++i];
            } else {
                value = a.mid(scala.size() + 1);
                if (value.isEmpty())
                    return refuse(QStringLiteral("manca il valore di --scala (un numero da 1 a 4)"));
            }
            result.scaleText = value;
            // "auto" clears a factor that an earlier --scala set, and a later number clears
            // fitScreen, so the last --scala decides.
            if (value == QLatin1String("auto")) {
                result.fitScreen = true;
                result.scale.reset();
                continue;
            }
            const std::optional<double> f = decimal(value);
            if (!f)
                return refuse(QStringLiteral("valore non valido per --scala: %1 (serve auto oppure un numero "
                                             "da 1 a 4, per esempio 2 oppure 1,5)")
                                  .arg(quoted(value)));
            // Well-formed numbers out of range are refused with their own message: for example
            // "0,5" or "5".
            if (*f < kMinScale || *f > kMaxScale)
                return refuse(QStringLiteral("--scala va da 1 a 4, non %1").arg(quoted(value)));
            result.fitScreen = false;
            result.scale = *f;
        } else if (a == QLatin1String("--leggi")) {
            result.readAloud = true;
        } else if (a.size() > 1 && a.startsWith(QLatin1Char('-'))) {
            return refuse(QStringLiteral("opzione sconosciuta %1").arg(quoted(a)));
        } else {
            return refuse(QStringLiteral("argomento inatteso %1: Nimbra non apre file").arg(quoted(a)));
        }
    }
    // When both flags are given, help is the one answered.
    if (help) {
        result.action = CommandLine::Action::Help;
        result.text = kHelp;
    } else if (version) {
        result.action = CommandLine::Action::Version;
        result.text = kVersionText.arg(QLatin1String(kVersion));
    }
    return result;
}

ScaleChoice chooseScale(const CommandLine& line, const std::optional<StartScreen>& screen)
{
    ScaleChoice choice;
    if (line.fitScreen) {
        choice.factor = screen ? fittingScale(*screen) : 1.0;
    } else if (line.scale) {
        choice.factor = *line.scale;
        // With no screen the requested factor counts as fitting and is kept. For example, --scala
        // 3 on a screen that fits 2.25 becomes 2.25, and the warning prints "2,25".
        const double fits = screen ? fittingScale(*screen) : *line.scale;
        if (*line.scale > fits) {
            choice.factor = fits;
            choice.warning = QStringLiteral("nimbra: --scala %1 è troppo grande per questo schermo: uso %2\n")
                                 .arg(line.scaleText, QString::number(fits, 'f', 2).replace(QLatin1Char('.'), QLatin1Char(',')));
        }
    }
    return choice;
}

StartOptions applyCommandLine(int argc, char* argv[])
{
    QStringList arguments;
    // argv[0], the program's name, is skipped.
    for (int i = 1; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    const CommandLine line = parseCommandLine(arguments);
    StartOptions start;
    if (line.action == CommandLine::Action::Run) {
        start.readAloud = line.readAloud;
        if (!line.scale && !line.fitScreen)
            return start;  // a plain start asks the window system nothing
        const std::optional<StartScreen> screen = measureStartScreen();
        const ScaleChoice choice = chooseScale(line, screen);
        if (!choice.warning.isEmpty()) {
#ifdef Q_OS_WIN
            useParentConsole();
#endif
            std::fputs(choice.warning.toUtf8().constData(), stderr);
            std::fflush(stderr);
        }
        // factor is always set here, since this path needs either an explicit scale or auto, and
        // chooseScale fills it in both cases.
        qputenv("QT_SCALE_FACTOR", QByteArray::number(*choice.factor));
        if (screen) {
            // In Qt's pixels, rounded up so that a window kept clear of it really fits.
            const double ratio = *choice.factor * screen->platformScale;
            // The measured frame is divided by the whole scale. The small epsilon keeps an exact
            // quotient such as 30 / 3 at 10 despite floating error, while 31 / 3 rounds up to 11.
            const auto up = [ratio](int v) { return int(std::ceil(v / ratio - 1e-9)); };
            const QMargins& f = screen->frame;
            start.expectedFrame = QMargins(up(f.left()), up(f.top()), up(f.right()), up(f.bottom()));
        }
        return start;
    }
#ifdef Q_OS_WIN
    useParentConsole();
#endif
    // Only help, version and errors reach this point; only errors go to standard error.
    std::FILE* out = line.action == CommandLine::Action::Error ? stderr : stdout;
    std::fputs(line.text.toUtf8().constData(), out);
    std::fflush(out);
    // exitStatus is set on this path alone, so its presence tells the caller to end instead of
    // starting.
    start.exitStatus = line.exitCode();
    return start;
}

} // namespace nimbra::app
