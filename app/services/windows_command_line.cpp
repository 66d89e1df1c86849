#include "services/windows_command_line.h"

QString quoteWindowsArgument(const QString& argument) {
    static const QString special = QStringLiteral(" \t\n\v\"");
    bool needsQuotes = argument.isEmpty();
    for (const QChar c : argument)
        needsQuotes = needsQuotes || special.contains(c);
    if (!needsQuotes)
        return argument;

    // Backslashes are literal except before a double quote, where 2n of them stand for n
    // and 2n+1 for n followed by a literal quote.
    QString quoted(QLatin1Char('"'));
    qsizetype backslashes = 0;
    for (const QChar c : argument) {
        if (c == QLatin1Char('\\')) {
            ++backslashes;
            continue;
        }
        if (c == QLatin1Char('"'))
            quoted += QString(backslashes * 2 + 1, QLatin1Char('\\'));
        else
            quoted += QString(backslashes, QLatin1Char('\\'));
        backslashes = 0;
        quoted += c;
    }
    quoted += QString(backslashes * 2, QLatin1Char('\\'));
    quoted += QLatin1Char('"');
    return quoted;
}

QString windowsCommandLineArguments(const QStringList& arguments) {
    QStringList quoted;
    quoted.reserve(arguments.size());
    for (const QString& argument : arguments)
        quoted.append(quoteWindowsArgument(argument));
    return quoted.join(QLatin1Char(' '));
}
