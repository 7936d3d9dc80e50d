/*
 * Turns the program's arguments into one CommandLine: help or version text, a one-line refusal, or
 * the options of a normal run. The checks run in a fixed order: parse errors first, then help,
 * then version, then stray positional arguments, then the values of --log and --chatter-ms, so
 * "lumitap -h stray" still shows help. Every refusal passes through refuse, which adds the pointer
 * to --help.
 */
#include "main_window/commandline.h"

#include "version.h"

#include <QCommandLineParser>

namespace {

CommandLine refuse(const QString& why)
{
    // The log stays empty and chatterMs is 0; a refused command line never runs, so neither is
    // read.
    return {CommandLine::Action::Refuse, QStringLiteral("lumitap: %1 Try 'lumitap --help'.").arg(why), {}, 0};
}

// Without an application object the parser cannot know the program's name.
QString helpText(const QCommandLineParser& parser)
{
    const QString text = parser.helpText();
    // Keeps the parser's text from its first newline on and puts a fixed usage line in place of
    // the parser's own first line.
    return QStringLiteral("Usage: lumitap [options]") + text.mid(text.indexOf(QLatin1Char('\n')));
}

} // namespace

CommandLine parseCommandLine(QStringList arguments)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("A keyboard tester: the window lights up and sounds while a key is held."));
    const QCommandLineOption help(QStringList{QStringLiteral("h"), QStringLiteral("help")},
                                  QStringLiteral("Shows this help and exits."));
    const QCommandLineOption version(QStringList{QStringLiteral("v"), QStringLiteral("version")},
                                     QStringLiteral("Shows the version and exits."));
    const QCommandLineOption log(
        QStringLiteral("log"),
        QStringLiteral("Also writes every key press and release to standard output, one line each, and a summary to "
                       "standard error at exit. --log alone writes text, --log=json JSON Lines."),
        QStringLiteral("text|json"));
    const QCommandLineOption chatter(
        QStringLiteral("chatter-ms"),
        QStringLiteral("With --log and in the key map: a key pressed again less than <ms> after its own release is "
                       "reported as chatter (1 to 1000, default %1).")
            .arg(kDefaultChatterMs),
        QStringLiteral("ms"));
    const QCommandLineOption map(QStringLiteral("map"),
                                 QStringLiteral("Opens the key map too: which keys of the keyboard have been tried."));
    parser.addOptions({help, version, map, log, chatter});

    // --log alone means text; the parser wants every valued option to have its value.
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        if (arguments[i] == QLatin1String("--"))
            break;
        if (arguments[i] == QLatin1String("--log"))
            arguments[i] = QStringLiteral("--log=text");
    }
    if (!parser.parse(arguments))
        return refuse(parser.errorText());
    if (parser.isSet(help))
        return {CommandLine::Action::ShowHelp, helpText(parser), {}, 0};
    if (parser.isSet(version))
        return {CommandLine::Action::ShowVersion,
                QStringLiteral("lumitap %1.%2.%3\n").arg(version::major).arg(version::minor).arg(version::revision),
                {},
                0};
    if (!parser.positionalArguments().isEmpty())
        return refuse(QStringLiteral("Unexpected argument '%1'.").arg(parser.positionalArguments().constFirst()));

    CommandLine result;
    result.map = parser.isSet(map);
    if (parser.isSet(log)) {
        const QString format = parser.value(log);
        if (format == QLatin1String("text"))
            result.log = KeyLogFormat::Text;
        else if (format == QLatin1String("json"))
            result.log = KeyLogFormat::Json;
        else
            return refuse(QStringLiteral("--log takes 'json' or nothing, not '%1'.").arg(format));
    }
    if (parser.isSet(chatter)) {
        const std::optional<int> ms = parseChatterMs(parser.value(chatter).toStdString());
        // parseChatterMs yields nothing for text that is not a whole number from 1 to
        // kMaxChatterMs, so "--chatter-ms=0" or "--chatter-ms=abc" is refused with the raw value
        // quoted.
        if (!ms)
            return refuse(QStringLiteral("--chatter-ms takes a whole number of ms from 1 to %1, not '%2'.")
                              .arg(kMaxChatterMs)
                              .arg(parser.value(chatter)));
        result.chatterMs = *ms;
    }
    return result;
}
