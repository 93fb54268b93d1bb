#include "pages/convert_command.h"

#include <QFileInfo>
#include <QRegularExpression>

namespace kestrome {

namespace {

#ifdef Q_OS_WIN
const char kConverterName[] = "kestrome-convert.exe";
#else
const char kConverterName[] = "kestrome-convert";
#endif

QString PosixQuoted(const QString& word) {
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z0-9_@%+=:,./-]+$"));
    if (plain.match(word).hasMatch()) return word;
    QString quoted = word;
    quoted.replace(u'\'', QStringLiteral("'\\''"));
    return u'\'' + quoted + u'\'';
}

QString CmdQuoted(const QString& word) {
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z0-9_@+=:,./\\\\-]+$"));
    if (plain.match(word).hasMatch()) return word;
    // The program splits its command line as CommandLineToArgvW does: backslashes are literal
    // except before a double quote, where each pair gives one and an odd last one escapes it.
    QString quoted(u'"');
    qsizetype backslashes = 0;
    for (const QChar c : word) {
        if (c == u'\\') {
            ++backslashes;
            continue;
        }
        quoted += QString(c == u'"' ? 2 * backslashes + 1 : backslashes, u'\\') + c;
        backslashes = 0;
    }
    quoted += QString(2 * backslashes, u'\\') + u'"';
    // Before that, cmd reads every double quote as opening or closing its own quoting, and it
    // expands %NAME% (and !NAME!) inside quotes too. So a word holding any of them gets a ^
    // before each character cmd treats specially, its quotes included: cmd then sees nothing
    // quoted, takes each ^ away and passes on the rest as it is.
    if (!word.contains(u'"') && !word.contains(u'%') && !word.contains(u'!')) return quoted;
    static const QString special = QStringLiteral("()%!^\"<>&|");
    QString escaped;
    for (const QChar c : quoted) {
        if (special.contains(c)) escaped += u'^';
        escaped += c;
    }
    return escaped;
}

}  // namespace

CommandShell SystemShell() {
#ifdef Q_OS_WIN
    return CommandShell::Cmd;
#else
    return CommandShell::Posix;
#endif
}

QString ConverterIn(const QString& programFolder) {
    const QString name = QLatin1String(kConverterName);
    for (const QString& folder : {programFolder, programFolder + QStringLiteral("/bin")}) {
        const QFileInfo program(folder + u'/' + name);
        if (program.isFile() && program.isExecutable()) return program.filePath();
    }
    return programFolder + u'/' + name;
}

QString QuotedForShell(const QString& word, CommandShell shell) {
    return shell == CommandShell::Cmd ? CmdQuoted(word) : PosixQuoted(word);
}

QString CommandText(const QString& program, const QStringList& arguments, CommandShell shell) {
    QString path = program;
    if (shell == CommandShell::Cmd) path.replace(u'/', u'\\');
    QStringList words{QuotedForShell(path, shell)};
    for (const QString& argument : arguments) words << QuotedForShell(argument, shell);
    return words.join(u' ');
}

}  // namespace kestrome
