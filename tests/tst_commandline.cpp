// The command line, read before the application object exists: what each set of arguments
// asks for, the scale it gives, the text it prints and the exit status.
#include "app/commandline.h"
#include "app/messagehandler.h"

#include <QTest>

#include <algorithm>
#include <vector>

using nimbra::app::CommandLine;
using nimbra::app::applyCommandLine;
using nimbra::app::parseCommandLine;

// Registers the action enum so it can be a column type for addColumn and QFETCH.
Q_DECLARE_METATYPE(CommandLine::Action)

class TestCommandLine : public QObject {
    Q_OBJECT
private slots:
    // Each private slot runs as a test; a slot ending in _data fills a table, and the slot of the
    // same name runs once per row.
    void parse_data();
    void parse();
    void scaleReachesQt();
    void leggiTurnsTheVoiceOn();
    void fittingScale_data();
    void fittingScale();
    void chooseScale_data();
    void chooseScale();
    void messageHandlersNestAndComeBack();
};

void TestCommandLine::parse_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<CommandLine::Action>("action");
    QTest::addColumn<double>("scale");     // 0: none; -1: auto
    QTest::addColumn<QString>("mentions");  // a piece the printed text must hold

    using A = CommandLine::Action;
    // Each row names the case and gives the arguments, the expected action, the expected scale and
    // a piece of the printed text.
    const auto row = [](const char* name, QStringList args, A action, double scale, const char* mentions) {
        QTest::newRow(name) << args << action << scale << QString::fromUtf8(mentions);
    };
    // No arguments at all is a plain run with no scale and no text.
    row("nothing: an ordinary start", {}, A::Run, 0, "");
    row("--help", {"--help"}, A::Help, 0, "Uso: nimbra [opzioni]");
    row("-h", {"-h"}, A::Help, 0, "--scala F");
    row("the help names --leggi", {"--help"}, A::Help, 0, "--leggi          parte con \"Leggi ad alta voce\" acceso");
    row("--leggi takes no value", {"--leggi=si"}, A::Error, 0, "opzione sconosciuta «--leggi=si»");
    row("--version", {"--version"}, A::Version, 0, "Nimbra 1.00\n");
    row("-v", {"-v"}, A::Version, 0, "GPL");
    // When both are asked for, help is what is printed.
    row("help wins over version", {"--version", "--help"}, A::Help, 0, "Uso:");
    row("help with a good scale", {"--scala", "2", "--help"}, A::Help, 0, "Uso:");

    // Accepted factors use a point or an Italian comma, come as a separate word or after =, and
    // run from 1 to 4 inclusive.
    row("--scala 2", {"--scala", "2"}, A::Run, 2, "");
    row("--scala 1.5", {"--scala", "1.5"}, A::Run, 1.5, "");
    row("--scala 1,5 (Italian comma)", {"--scala", "1,5"}, A::Run, 1.5, "");
    row("--scala=1,5", {"--scala=1,5"}, A::Run, 1.5, "");
    row("--scala=2.25", {"--scala=2.25"}, A::Run, 2.25, "");
    row("lowest: 1", {"--scala", "1"}, A::Run, 1, "");
    row("highest: 4.0", {"--scala", "4.0"}, A::Run, 4, "");
    row("leading zeros", {"--scala", "02"}, A::Run, 2, "");
    // Among several --scala options the last one counts, whether it is a number or auto.
    row("the last --scala counts", {"--scala", "3", "--scala=2"}, A::Run, 2, "");
    row("--scala auto", {"--scala", "auto"}, A::Run, -1, "");
    row("--scala=auto", {"--scala=auto"}, A::Run, -1, "");
    row("a factor after auto counts", {"--scala", "auto", "--scala", "2"}, A::Run, 2, "");
    row("auto after a factor counts", {"--scala", "2", "--scala=auto"}, A::Run, -1, "");
    row("help with auto", {"--scala", "auto", "-h"}, A::Help, 0, "--scala auto     adatta le finestre allo schermo");

    // Out of range but well formed: the message quotes the word and the range.
    row("--scala 0", {"--scala", "0"}, A::Error, 0, "--scala va da 1 a 4, non «0»");
    row("--scala 9", {"--scala", "9"}, A::Error, 0, "--scala va da 1 a 4, non «9»");
    row("just under 1", {"--scala", "0,99"}, A::Error, 0, "«0,99»");
    row("just over 4", {"--scala=4.01"}, A::Error, 0, "«4.01»");
    // Not a plain decimal: letters, a sign, an exponent, a trailing point, two separators,
    // capitals, blanks and an option in the value's place are all refused.
    row("--scala abc", {"--scala", "abc"}, A::Error, 0, "valore non valido per --scala: «abc»");
    row("negative", {"--scala", "-2"}, A::Error, 0, "valore non valido per --scala: «-2»");
    row("exponent", {"--scala", "2e0"}, A::Error, 0, "«2e0»");
    row("infinity", {"--scala", "inf"}, A::Error, 0, "«inf»");
    row("a point and nothing after", {"--scala", "2."}, A::Error, 0, "«2.»");
    row("both separators", {"--scala", "1,5.0"}, A::Error, 0, "«1,5.0»");
    row("auto and more", {"--scala", "autox"}, A::Error, 0, "valore non valido per --scala: «autox»");
    row("auto in capitals", {"--scala", "AUTO"}, A::Error, 0, "«AUTO»");
    row("an empty word", {"--scala", ""}, A::Error, 0, "valore non valido per --scala: «»");
    row("blank inside", {"--scala", " 2"}, A::Error, 0, "« 2»");
    row("the next option is no value", {"--scala", "--help"}, A::Error, 0, "«--help»");
    // No value at all, either at the end of the line or after =.
    row("missing value", {"--scala"}, A::Error, 0, "manca il valore di --scala");
    row("empty value", {"--scala="}, A::Error, 0, "manca il valore di --scala");

    // Anything unknown is refused, including Qt's own options and a prefix of --scala, and the
    // error is reported even when --help is also present.
    row("unknown option", {"--colori"}, A::Error, 0, "opzione sconosciuta «--colori»");
    row("Qt's own option", {"-platform", "offscreen"}, A::Error, 0, "opzione sconosciuta «-platform»");
    row("option with a value it takes none", {"--help=yes"}, A::Error, 0, "opzione sconosciuta «--help=yes»");
    row("prefix of --scala", {"--scal", "2"}, A::Error, 0, "«--scal»");
    row("stray argument", {"compiti.txt"}, A::Error, 0, "argomento inatteso «compiti.txt»");
    row("stray after a good option", {"--scala", "2", "3"}, A::Error, 0, "argomento inatteso «3»");
    row("a lone dash", {"-"}, A::Error, 0, "argomento inatteso «-»");
    row("an error wins over --help", {"--help", "--colori"}, A::Error, 0, "«--colori»");
    row("an error before --help", {"--scala", "9", "--help"}, A::Error, 0, "«9»");
}

// --leggi is off by default and combines with --scala without changing the action.
void TestCommandLine::leggiTurnsTheVoiceOn()
{
    QVERIFY(!parseCommandLine({}).readAloud);
    const CommandLine line = parseCommandLine({"--scala", "2", "--leggi"});
    QCOMPARE(line.action, CommandLine::Action::Run);
    QVERIFY(line.readAloud);
    QCOMPARE(*line.scale, 2.0);
}

void TestCommandLine::parse()
{
    QFETCH(QStringList, arguments);
    QFETCH(CommandLine::Action, action);
    QFETCH(double, scale);
    QFETCH(QString, mentions);

    const CommandLine line = parseCommandLine(arguments);
    QCOMPARE(line.action, action);
    // Exit status is 2 for a refused line and 0 for a run, help or version.
    QCOMPARE(line.exitCode(), action == CommandLine::Action::Error ? 2 : 0);
    if (action == CommandLine::Action::Run) {
        // A run carries no text; scale -1 in the table means fit to screen, and only a positive
        // scale gives a set value.
        QVERIFY(line.text.isEmpty());
        QCOMPARE(line.fitScreen, scale == -1);
        QCOMPARE(line.scale.has_value(), scale > 0);
        if (scale > 0)
            QCOMPARE(*line.scale, scale);
        return;
    }
    QVERIFY2(line.text.contains(mentions), qPrintable(line.text));
    // Help, version and errors all end their text with a newline.
    QVERIFY(line.text.endsWith(QLatin1Char('\n')));
    if (action == CommandLine::Action::Error) {
        // One line naming the program and the fault, one pointing to the help.
        QVERIFY2(line.text.startsWith(QLatin1String("nimbra: ")), qPrintable(line.text));
        QCOMPARE(line.text.count(QLatin1Char('\n')), 2);
        QVERIFY(line.text.endsWith(QLatin1String("nimbra --help\n")));
    }
}

// The scale reaches Qt through its environment variable, set before the application object;
// the option wins over a value already there, and without the option nothing is touched.
void TestCommandLine::scaleReachesQt()
{
    // qgetenv gives a null array when the variable is unset, which lets the end of the test tell
    // unset from empty when it restores it.
    const QByteArray saved = qgetenv("QT_SCALE_FACTOR");
    // Builds a null-terminated argv from the words, as main would receive it, and returns only the
    // exit status, which is nullopt for a line that runs.
    const auto apply = [](std::vector<const char*> args) {
        std::vector<char*> argv;
        for (const char* a : args)
            argv.push_back(const_cast<char*>(a));
        argv.push_back(nullptr);
        return applyCommandLine(int(args.size()), argv.data()).exitStatus;
    };

    // A value set beforehand survives a start without the option.
    qputenv("QT_SCALE_FACTOR", "3");
    QCOMPARE(apply({"nimbra"}), std::nullopt);
    QCOMPARE(qgetenv("QT_SCALE_FACTOR"), QByteArray("3"));

    QCOMPARE(apply({"nimbra", "--scala", "1,5"}), std::nullopt);
    // The comma in 1,5 reaches Qt as a point.
    QCOMPARE(qgetenv("QT_SCALE_FACTOR"), QByteArray("1.5"));

    QCOMPARE(apply({"nimbra", "--scala=2"}), std::nullopt);
    QCOMPARE(qgetenv("QT_SCALE_FACTOR"), QByteArray("2"));

    // A refused line sets nothing: it ends with status 2 and Qt never sees the value.
    qputenv("QT_SCALE_FACTOR", "3");
    QCOMPARE(apply({"nimbra", "--scala", "9"}), std::optional<int>(2));
    QCOMPARE(qgetenv("QT_SCALE_FACTOR"), QByteArray("3"));

    qunsetenv("QT_SCALE_FACTOR");
    QCOMPARE(apply({"nimbra"}), std::nullopt);
    // Without the option, an unset variable stays unset.
    QVERIFY(!qEnvironmentVariableIsSet("QT_SCALE_FACTOR"));

    // On a screen that cannot be measured (here an application object exists already, so Qt
    // cannot be asked by a first one of its own) auto is 1, which fits on any screen, an
    // explicit factor stays as given, and no frame is expected.
    const auto start = [](std::vector<const char*> args) {
        // Same as apply, with the program name put in front, but it returns the whole result so
        // the expected frame can be checked.
        args.insert(args.begin(), "nimbra");
        std::vector<char*> argv;
        for (const char* a : args)
            argv.push_back(const_cast<char*>(a));
        argv.push_back(nullptr);
        return applyCommandLine(int(args.size()), argv.data());
    };
    QCOMPARE(start({"--scala", "auto"}).expectedFrame, QMargins());
    QCOMPARE(qgetenv("QT_SCALE_FACTOR"), QByteArray("1"));
    QCOMPARE(start({"--scala", "3"}).expectedFrame, QMargins());
    QCOMPARE(qgetenv("QT_SCALE_FACTOR"), QByteArray("3"));
    qunsetenv("QT_SCALE_FACTOR");

    // Restores the variable as it was before the test: unset, or its old value.
    if (saved.isNull())
        qunsetenv("QT_SCALE_FACTOR");
    else
        qputenv("QT_SCALE_FACTOR", saved);
}

using nimbra::app::StartScreen;
// Lets StartScreen be a table column.
Q_DECLARE_METATYPE(StartScreen)

// The factor that lets a window with its frame lie inside a work area: whole hundredths,
// 1 to 4, and the scaled window really fits whenever the factor is not held up at 1.
void TestCommandLine::fittingScale_data()
{
    QTest::addColumn<StartScreen>("screen");
    QTest::addColumn<QSize>("window");
    QTest::addColumn<double>("factor");

    // A StartScreen is built from the work area, the window frame and Qt's own platform scale, in
    // that order.
    const auto row = [](const char* name, QRect area, QMargins frame, double platform, QSize window, double factor) {
        QTest::newRow(name) << StartScreen{area, frame, platform} << window << factor;
    };
    const QSize menu = nimbra::app::kLargestWindow;
    // Whichever dimension gives the smaller factor decides it, rounded down to a hundredth.
    row("projector 1024x768, no frame: the width decides", {0, 0, 1024, 768}, {}, 1, menu, 1.42);
    row("1366x768 with a frame: the height decides", {0, 0, 1366, 768}, {1, 21, 1, 5}, 1, menu, 1.47);
    row("a top panel and a frame", {0, 32, 1920, 1048}, {4, 30, 4, 4}, 1, menu, 2.01);
    // Only the work area's size matters, not where it lies.
    row("a work area off the origin counts by its size", {1366, 0, 1024, 768}, {}, 1, menu, 1.42);
    row("4K: held at 4", {0, 0, 3840, 2160}, {}, 1, menu, 4);
    // The factor is on top of Qt's own: with Qt at 2 on 4K, 2.14 gives a total of 4.28.
    row("4K at Xft.dpi 192: Qt's own 2 counts", {0, 0, 3840, 2160}, {}, 2, menu, 2.14);
    row("an exact fit keeps its whole hundredth", {0, 0, 1441, 1007}, {}, 1, menu, 2);
    row("one pixel short drops a hundredth", {0, 0, 1440, 1006}, {}, 1, menu, 1.99);
    row("640x480: never below 1", {0, 0, 640, 480}, {}, 1, menu, 1);
    row("a smaller window may grow more", {0, 0, 1024, 768}, {}, 1, QSize(512, 384), 1.97);
    row("Qt's 1.10 (Xft.dpi 106) under a panel", {0, 40, 1366, 728}, {}, 106 / 96.0, menu, 1.30);
    // When Qt's own factor already overflows the screen, the factor goes below 1 to shrink the
    // window back.
    row("Qt's own 2 too large for 1366x768: below 1", {0, 0, 1366, 768}, {}, 2, menu, 0.76);
    row("Qt's own 1.5 on 640x400: down to one pixel each, rounded down", {0, 0, 640, 400}, {}, 1.5, menu, 0.66);
    row("Qt never scales below 1, so neither does a low DPI", {0, 40, 1024, 560}, {1, 20, 1, 5}, 1, menu, 1.06);
}

void TestCommandLine::fittingScale()
{
    QFETCH(StartScreen, screen);
    QFETCH(QSize, window);
    QFETCH(double, factor);
    const double got = nimbra::app::fittingScale(screen, window);
    QCOMPARE(got, factor);
    // Held at the bottom where the screen is too small: one of Qt's pixels on one of the
    // screen's (Qt itself never draws smaller), or the hundredth just under it.
    const double total = got * std::max(1.0, screen.platformScale);
    // The floor is 1, or 1/platformScale where Qt enlarges: for Qt 1.5 on 640x400, 0.66 is at most
    // 0.667, and its total 0.66 × 1.5 = 0.99 lies in the allowed (0.98, 1].
    if (got <= std::min(1.0, 1 / screen.platformScale)) {
        QVERIFY(total <= 1 + 1e-9 && total > 0.98);
    } else {
        // Otherwise the rounded scaled window plus its frame must fit the work area in both
        // directions.
        const double s = got * screen.platformScale;
        QVERIFY(qRound(window.width() * s) + screen.frame.left() + screen.frame.right() <= screen.workArea.width());
        QVERIFY(qRound(window.height() * s) + screen.frame.top() + screen.frame.bottom() <= screen.workArea.height());
    }
}

// What a start with --scala uses, and the one line it prints when the factor asked is too big.
void TestCommandLine::chooseScale_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<bool>("measured");
    QTest::addColumn<QRect>("area");
    QTest::addColumn<double>("qt");       // Qt's own factor on that screen
    QTest::addColumn<double>("factor");   // 0: none set
    QTest::addColumn<QString>("warning");

    // Qt's factor is the last parameter, so most rows can leave it at 1.
    const auto row = [](const char* name, QStringList args, bool measured, QRect area, double factor,
                        const char* warning, double qt = 1) {
        QTest::newRow(name) << args << measured << area << qt << factor << QString::fromUtf8(warning);
    };
    const QRect small(0, 0, 1024, 768), full(0, 0, 1920, 1080), uhd(0, 0, 3840, 2160);
    row("no option: nothing", {}, true, small, 0, "");
    row("auto on 1024x768", {"--scala", "auto"}, true, small, 1.42, "");
    row("auto on 3840x2160", {"--scala=auto"}, true, uhd, 4, "");
    row("auto on an unknown screen: 1", {"--scala", "auto"}, false, {}, 1, "");
    // An explicit factor larger than what fits is reduced to the fitting one, with a warning
    // naming the factor as written and the one used, with a comma.
    row("3 on 1024x768 is reduced", {"--scala", "3"}, true, small, 1.42,
        "nimbra: --scala 3 è troppo grande per questo schermo: uso 1,42\n");
    row("the factor as written, the one used with a comma", {"--scala=2.5"}, true, full, 2.14,
        "nimbra: --scala 2.5 è troppo grande per questo schermo: uso 2,14\n");
    row("2 fits on 1920x1080", {"--scala", "2"}, true, full, 2, "");
    row("just what fits is kept", {"--scala", "2,14"}, true, full, 2.14, "");
    row("4 fits on 3840x2160", {"--scala", "4"}, true, uhd, 4, "");
    // Without a measurement, an explicit factor is kept as given.
    row("3 on an unknown screen stays", {"--scala", "3"}, false, {}, 3, "");
    // Qt enlarges 1.5 here, so the 2 asked for is applied on top of it and cut to 1.01.
    row("where Qt enlarges 1.5, the factor named is the one on top of it", {"--scala", "2"}, true,
        QRect(0, 0, 1366, 768), 1.01, "nimbra: --scala 2 è troppo grande per questo schermo: uso 1,01\n", 1.5);
    row("where Qt doubles, 1 too is reduced, below 1", {"--scala", "1"}, true, QRect(0, 0, 1366, 768), 0.76,
        "nimbra: --scala 1 è troppo grande per questo schermo: uso 0,76\n", 2);
    row("auto where Qt doubles", {"--scala", "auto"}, true, QRect(0, 0, 1366, 768), 0.76, "", 2);
}

void TestCommandLine::chooseScale()
{
    QFETCH(QStringList, arguments);
    QFETCH(bool, measured);
    QFETCH(QRect, area);
    QFETCH(double, qt);
    QFETCH(double, factor);
    QFETCH(QString, warning);
    const CommandLine line = parseCommandLine(arguments);
    QCOMPARE(line.action, CommandLine::Action::Run);
    // An unmeasured screen is passed as nullopt; a measured one gets no frame and Qt's factor from
    // the row.
    const std::optional<StartScreen> screen = measured ? std::optional(StartScreen{area, {}, qt}) : std::nullopt;
    const nimbra::app::ScaleChoice choice = nimbra::app::chooseScale(line, screen);
    // Factor 0 in the table means chooseScale sets none.
    QCOMPARE(choice.factor.has_value(), factor != 0);
    if (factor != 0)
        QCOMPARE(*choice.factor, factor);
    QCOMPARE(choice.warning, warning);
    // The factor the warning names is exactly the one Qt is given.
    if (!warning.isEmpty()) {
        // Reads the last word of the warning as a number: for a warning ending in uso 1,42 and a
        // newline, that word trims to 1,42 and reads as 1.42.
        const QString named = warning.section(QLatin1Char(' '), -1).trimmed().replace(QLatin1Char(','), QLatin1Char('.'));
        QCOMPARE(named.toDouble(), *choice.factor);
    }
}

namespace {
// Each handler below records what it receives with a prefix naming itself, so both the order and
// the handler are checked.
QStringList g_heard;
void outermost(QtMsgType, const QMessageLogContext&, const QString& m) { g_heard << QStringLiteral("outermost:") + m; }
void keepsAll(QtMsgType, const QMessageLogContext&, const QString& m) { g_heard << QStringLiteral("outer:") + m; }
// Keeps only messages starting with quiet and hands the rest to the handler installed before its
// ScopedMessageHandler.
void passesOn(QtMsgType type, const QMessageLogContext& context, const QString& m)
{
    if (m.startsWith(QLatin1String("quiet")))
        g_heard << QStringLiteral("inner:") + m;
    else
        nimbra::app::ScopedMessageHandler::passOn(type, context, m);
}
} // namespace

// The start-up probe and the page's change of scale each quiet Qt for a moment: what they do not
// keep goes to the handler before them, and that handler is back when they end, early or not.
void TestCommandLine::messageHandlersNestAndComeBack()
{
    // The previous handler is saved and put back at the end, so later tests see it.
    const QtMessageHandler before = qInstallMessageHandler(outermost);
    g_heard.clear();
    {
        const nimbra::app::ScopedMessageHandler outer(keepsAll);
        {
            const nimbra::app::ScopedMessageHandler inner(passesOn);
            // quiet 1 stays with the inner handler; loud 1 is passed on to the outer one.
            qWarning("quiet 1");
            qWarning("loud 1");
        }
        qWarning("after inner");
        // A lambda that returns at once, to show that the early handler's destructor restores
        // keepsAll.
        [&] {
            const nimbra::app::ScopedMessageHandler early(passesOn);
            return;  // a scope left early puts its predecessor back all the same
        }();
        qWarning("after early");
    }
    // Both scoped handlers are gone, so outermost receives this.
    qWarning("after all");
    qInstallMessageHandler(before);
    QCOMPARE(g_heard, (QStringList{QStringLiteral("inner:quiet 1"), QStringLiteral("outer:loud 1"),
                                   QStringLiteral("outer:after inner"), QStringLiteral("outer:after early"),
                                   QStringLiteral("outermost:after all")}));
}

// Runs the tests with a core application only; no GUI application is created.
QTEST_GUILESS_MAIN(TestCommandLine)
#include "tst_commandline.moc"
