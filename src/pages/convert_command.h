#pragma once
// The kestrome-convert command the table page runs and shows: where the program is, and its
// words quoted for the shell of this system, so that the shown command can be pasted into a
// terminal (a POSIX shell) or a Command Prompt (cmd) and does what the page does.
#include <QString>
#include <QStringList>

namespace kestrome {

// The shells a shown command is written for.
enum class CommandShell { Posix, Cmd };
// This system's: cmd on Windows, a POSIX shell elsewhere.
CommandShell SystemShell();

// kestrome-convert (kestrome-convert.exe on Windows) beside the programs in `programFolder`, as
// in the build folder and the Linux package, or in its bin folder, where the Windows installer
// puts it; the one beside it when neither is there, for the message that says it is missing.
QString ConverterIn(const QString& programFolder);

// One word of a command as the shell reads it back: bare when it holds nothing the shell treats
// specially, otherwise quoted (POSIX: in single quotes; cmd: in double quotes as Windows
// programs split their command line, with cmd's own special characters escaped by ^ wherever cmd
// would not see them as quoted).
QString QuotedForShell(const QString& word, CommandShell shell);

// The program's path as the shell's users write it (backslashes for cmd), quoted, followed by
// the quoted arguments.
QString CommandText(const QString& program, const QStringList& arguments, CommandShell shell);

}  // namespace kestrome
