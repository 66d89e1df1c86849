#pragma once

#include <QString>
#include <QStringList>

// Windows hands a program one command-line string, which the program's C runtime splits
// back into arguments. These build that string so that every element of the list comes
// back as exactly one argument, double quotes and backslashes included.

// One argument, quoted only when it has to be (empty, white space or a double quote).
QString quoteWindowsArgument(const QString& argument);

// The arguments joined with single spaces, each quoted as above.
QString windowsCommandLineArguments(const QStringList& arguments);
