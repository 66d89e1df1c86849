#pragma once

#include <QCoroTask>
#include <QString>

#include <chrono>

class QWindow;

// The desktop's own "save as" dialog, without Qt Widgets: on Linux the desktop portal's file
// chooser (org.freedesktop.portal.FileChooser, over the session bus) where a portal runs,
// else the platform's native dialog (on Windows the system's file dialog, which the
// windows platform plugin provides).
class SaveFileDialog {
public:
    enum class Outcome { Chosen, Cancelled, Unavailable };
    struct Result {
        Outcome outcome = Outcome::Unavailable;
        QString path;
    };

    // How long the user may take to answer.
    static inline std::chrono::milliseconds answerTimeout = std::chrono::minutes(30);

    // suggestedName: the file's name, in the user's documents folder; filterName: what the
    // ".csv" files are called in the dialog.
    static QCoro::Task<Result> ask(QWindow* parent, QString title, QString suggestedName,
                                   QString filterName);

private:
    static QCoro::Task<Result> _portal(QWindow* parent, QString title, QString suggestedName);
    static QCoro::Task<Result> _platform(QWindow* parent, QString title, QString suggestedName,
                                         QString filterName);
};
