// The command line, read before the application object exists: what each set of arguments
// asks for, the scale it gives, the text it prints and the exit status.
#include "app/commandline.h"

#include <QTest>

#include <vector>

using nimbra::app::CommandLine;
using nimbra::app::applyCommandLine;
using nimbra::app::parseCommandLine;

Q_DECLARE_METATYPE(CommandLine::Action)

class TestCommandLine : public QObject {
    Q_OBJECT
private slots:
    void parse_data();
    void parse();
    void scaleReachesQt();
};

void TestCommandLine::parse_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<CommandLine::Action>("action");
    QTest::addColumn<double>("scale");     // 0: none
    QTest::addColumn<QString>("mentions");  // a piece the printed text must hold

    using A = CommandLine::Action;
    const auto row = [](const char* name, QStringList args, A action, double scale, const char* mentions) {
        QTest::newRow(name) << args << action << scale << QString::fromUtf8(mentions);
    };
    row("nothing: an ordinary start", {}, A::Run, 0, "");
    row("--help", {"--help"}, A::Help, 0, "Uso: nimbra [opzioni]");
    row("-h", {"-h"}, A::Help, 0, "--scala F");
    row("--version", {"--version"}, A::Version, 0, "Nimbra 1.00\n");
    row("-v", {"-v"}, A::Version, 0, "GPL");
    row("help wins over version", {"--version", "--help"}, A::Help, 0, "Uso:");
    row("help with a good scale", {"--scala", "2", "--help"}, A::Help, 0, "Uso:");

    row("--scala 2", {"--scala", "2"}, A::Run, 2, "");
    row("--scala 1.5", {"--scala", "1.5"}, A::Run, 1.5, "");
    row("--scala 1,5 (Italian comma)", {"--scala", "1,5"}, A::Run, 1.5, "");
    row("--scala=1,5", {"--scala=1,5"}, A::Run, 1.5, "");
    row("--scala=2.25", {"--scala=2.25"}, A::Run, 2.25, "");
    row("lowest: 1", {"--scala", "1"}, A::Run, 1, "");
    row("highest: 4.0", {"--scala", "4.0"}, A::Run, 4, "");
    row("leading zeros", {"--scala", "02"}, A::Run, 2, "");
    row("the last --scala counts", {"--scala", "3", "--scala=2"}, A::Run, 2, "");

    row("--scala 0", {"--scala", "0"}, A::Error, 0, "--scala va da 1 a 4, non «0»");
    row("--scala 9", {"--scala", "9"}, A::Error, 0, "--scala va da 1 a 4, non «9»");
    row("just under 1", {"--scala", "0,99"}, A::Error, 0, "«0,99»");
    row("just over 4", {"--scala=4.01"}, A::Error, 0, "«4.01»");
    row("--scala abc", {"--scala", "abc"}, A::Error, 0, "valore non valido per --scala: «abc»");
    row("negative", {"--scala", "-2"}, A::Error, 0, "valore non valido per --scala: «-2»");
    row("exponent", {"--scala", "2e0"}, A::Error, 0, "«2e0»");
    row("infinity", {"--scala", "inf"}, A::Error, 0, "«inf»");
    row("a point and nothing after", {"--scala", "2."}, A::Error, 0, "«2.»");
    row("both separators", {"--scala", "1,5.0"}, A::Error, 0, "«1,5.0»");
    row("blank inside", {"--scala", " 2"}, A::Error, 0, "« 2»");
    row("the next option is no value", {"--scala", "--help"}, A::Error, 0, "«--help»");
    row("missing value", {"--scala"}, A::Error, 0, "manca il valore di --scala");
    row("empty value", {"--scala="}, A::Error, 0, "manca il valore di --scala");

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

void TestCommandLine::parse()
{
    QFETCH(QStringList, arguments);
    QFETCH(CommandLine::Action, action);
    QFETCH(double, scale);
    QFETCH(QString, mentions);

    const CommandLine line = parseCommandLine(arguments);
    QCOMPARE(line.action, action);
    QCOMPARE(line.exitCode(), action == CommandLine::Action::Error ? 2 : 0);
    if (action == CommandLine::Action::Run) {
        QVERIFY(line.text.isEmpty());
        QCOMPARE(line.scale.has_value(), scale != 0);
        if (scale != 0)
            QCOMPARE(*line.scale, scale);
        return;
    }
    QVERIFY2(line.text.contains(mentions), qPrintable(line.text));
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
    const QByteArray saved = qgetenv("QT_SCALE_FACTOR");
    const auto apply = [](std::vector<const char*> args) {
        std::vector<char*> argv;
        for (const char* a : args)
            argv.push_back(const_cast<char*>(a));
        argv.push_back(nullptr);
        return applyCommandLine(int(args.size()), argv.data());
    };

    qputenv("QT_SCALE_FACTOR", "3");
    QCOMPARE(apply({"nimbra"}), std::nullopt);
    QCOMPARE(qgetenv("QT_SCALE_FACTOR"), QByteArray("3"));

    QCOMPARE(apply({"nimbra", "--scala", "1,5"}), std::nullopt);
    QCOMPARE(qgetenv("QT_SCALE_FACTOR"), QByteArray("1.5"));

    QCOMPARE(apply({"nimbra", "--scala=2"}), std::nullopt);
    QCOMPARE(qgetenv("QT_SCALE_FACTOR"), QByteArray("2"));

    // A refused line sets nothing: it ends with status 2 and Qt never sees the value.
    qputenv("QT_SCALE_FACTOR", "3");
    QCOMPARE(apply({"nimbra", "--scala", "9"}), std::optional<int>(2));
    QCOMPARE(qgetenv("QT_SCALE_FACTOR"), QByteArray("3"));

    qunsetenv("QT_SCALE_FACTOR");
    QCOMPARE(apply({"nimbra"}), std::nullopt);
    QVERIFY(!qEnvironmentVariableIsSet("QT_SCALE_FACTOR"));

    if (saved.isNull())
        qunsetenv("QT_SCALE_FACTOR");
    else
        qputenv("QT_SCALE_FACTOR", saved);
}

QTEST_GUILESS_MAIN(TestCommandLine)
#include "tst_commandline.moc"
