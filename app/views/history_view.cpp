/*
 * Turns the stored session history into display texts and chart shares for QML, and writes the
 * sessions out as CSV. The engine carries the history in a dynamic property, so provideTo has to
 * run before the engine creates a view, which picks it up in classBegin. A new history, a new
 * locale and the history's changed signal each lead to reload, which recomputes the figures and
 * signals just the texts and shares that differ. The export is a coroutine that asks for a path
 * and hands it to writeCsv, which reads the store afresh instead of using the rows on screen.
 */
#include "views/history_view.h"

#include "core/localization/app_localizations.h"
#include "core/utils/clock.h"
#include "core/utils/formatters.h"
#include "desktop/save_file_dialog.h"
#include "history/history_csv.h"
#include "history/session_history.h"

#include <QDir>
#include <QPointer>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSaveFile>
#include <QStandardPaths>

#include <algorithm>
#include <chrono>

namespace {

QString timeText(qint64 seconds) {
    return Formatters::duration(std::chrono::seconds(seconds));
}

} // namespace

namespace {
// The engine's property that holds the history its views show.
constexpr char kProvided[] = "vorlaSessionHistory";
} // namespace

HistoryView::HistoryView(QObject* parent) : QObject(parent) {}

// The property holds a QPointer, so a view created after the history is destroyed finds null, not
// a dangling pointer. Views that already exist don't notice a later call, as they read the
// property once.
void HistoryView::provideTo(QQmlEngine* engine, SessionHistory* history) {
    engine->setProperty(kProvided, QVariant::fromValue(QPointer<SessionHistory>(history)));
}

// A history set beforehand is kept. If the engine has no such property the value is null,
// setHistory sees no change and returns, and the texts stay empty until something else calls
// reload.
void HistoryView::classBegin() {
    if (_history)
        return;
    if (QQmlEngine* engine = qmlEngine(this))
        setHistory(engine->property(kProvided).value<QPointer<SessionHistory>>().data());
}

QString HistoryView::_t(const char* key) const {
    return AppLocalizations::translate(_locale, QString::fromLatin1(key));
}

// The field is stored before the signal goes out, because QML bindings call the getter again while
// handling it. An equal value sends nothing, so repeated reloads don't disturb the screen.
void HistoryView::_setText(QString& field, const QString& value, void (HistoryView::*changed)()) {
    if (field == value)
        return;
    field = value;
    emit(this->*changed)();
}

void HistoryView::setHistory(SessionHistory* history) {
    if (_history == history)
        return;
    // Without this the previous history would go on triggering reloads of a view that no longer
    // shows it.
    if (_history)
        disconnect(_history, nullptr, this, nullptr);
    _history = history;
    if (_history) {
        connect(_history, &SessionHistory::changed, this, &HistoryView::reload);
        // Forwarded signal to signal: paceAlert() asks the history each time, so there is no copy
        // here to refresh.
        connect(_history, &SessionHistory::paceAlertChanged, this, &HistoryView::paceAlertChanged);
    }
    // This runs for a null history too, which empties both lists and brings the totals to zero.
    reload();
    emit paceAlertChanged();
}

void HistoryView::setLocale(const QString& locale) {
    if (_locale == locale)
        return;
    _locale = locale;
    // The stored texts are already translated, so they must be rebuilt in the new language before
    // localeChanged is announced.
    reload();
    emit localeChanged();
}

bool HistoryView::paceAlert() const {
    return _history && _history->paceAlert();
}

void HistoryView::reload() {
    // One reading of the clock serves both the day range and the pace, so they can't fall on
    // different dates around midnight.
    const QDateTime now = Clock::now();
    QList<HistoryDay> days;
    QList<HistorySession> sessions;
    std::optional<VoucherPace> pace;
    if (_history) {
        // The range counts today as one of the days, hence 1 - kDays: with 30 days, 30 June goes
        // back 29 days to 1 June.
        days = _history->store()->days(now.date().addDays(1 - kDays), now.date());
        sessions = _history->store()->sessions(kSessions);
        pace = _history->currentPace(now);
    }

    // The maxima need a pass of their own, since a row's share can't be computed before the
    // busiest day is known. Data and time are scaled apart: days of 2 GB and 4 GB get byte shares
    // 0.5 and 1.0, whichever of them had more time.
    qint64 maxBytes = 0;
    qint64 maxSeconds = 0;
    qint64 totalBytes = 0;
    qint64 totalSeconds = 0;
    for (const HistoryDay& day : days) {
        maxBytes = std::max(maxBytes, day.bytes());
        maxSeconds = std::max(maxSeconds, day.secondsUsed);
        totalBytes += day.bytes();
        totalSeconds += day.secondsUsed;
    }
    QList<HistoryDayRow> dayRows;
    for (const HistoryDay& day : days) {
        const QString data = Formatters::bytes(day.bytes());
        const QString time = timeText(day.secondsUsed);
        const QString date = day.day.toString(u"dd/MM");
        // A maximum of zero means no day had any use; the shares are then 0 instead of the result
        // of dividing zero by zero.
        dayRows.append(HistoryDayRow{
            .day = day.day,
            .dayLabel = day.day.toString(u"d"),
            .bytesText = data,
            .timeText = time,
            .bytesShare = maxBytes > 0 ? double(day.bytes()) / double(maxBytes) : 0.0,
            .timeShare = maxSeconds > 0 ? double(day.secondsUsed) / double(maxSeconds) : 0.0,
            .accessibleText = _t("history_day_value").arg(date, data, time),
        });
    }
    _days.setRows(dayRows);
    QList<qreal> shares;
    for (const HistoryDayRow& row : std::as_const(dayRows))
        shares.append(row.timeShare);
    // Exact comparison of doubles works here because unchanged figures give the very same
    // quotients.
    if (shares != _timeShares) {
        _timeShares = shares;
        emit timeSharesChanged();
    }
    _setText(_maxBytesText, Formatters::bytes(maxBytes), &HistoryView::maxBytesTextChanged);
    _setText(_maxTimeText, timeText(maxSeconds), &HistoryView::maxTimeTextChanged);
    _setText(_totalText,
             _t("history_total").arg(Formatters::bytes(totalBytes), timeText(totalSeconds)),
             &HistoryView::totalTextChanged);

    QList<HistorySessionRow> sessionRows;
    for (const HistorySession& session : sessions) {
        // A session without a stored end reason counts as still open, so this text stands unless
        // the switch replaces it.
        QString reason = _t("history_end_open");
        if (session.endReason) {
            switch (*session.endReason) {
            case SessionEnd::Logout:
                reason = _t("history_end_logout");
                break;
            case SessionEnd::UsedUp:
                reason = _t("history_end_used_up");
                break;
            case SessionEnd::Expired:
                reason = _t("history_end_expired");
                break;
            case SessionEnd::Dropped:
                reason = _t("history_end_dropped");
                break;
            }
        }
        const QString start = Formatters::dateTime(session.start);
        const QString data = QStringLiteral("↓ %1  ↑ %2")
                                 .arg(Formatters::bytes(session.bytesReceived),
                                      Formatters::bytes(session.bytesSent));
        const QString time = timeText(session.secondsUsed);
        // The values go into the sentence through one arg call, which fills the places in a single
        // pass. With chained calls, an account name containing "%2" would be taken for a
        // placeholder.
        sessionRows.append(HistorySessionRow{
            .account = session.account,
            .plan = session.plan,
            .startText = start,
            .endText = session.end ? Formatters::dateTime(*session.end) : QString(),
            .endReasonText = reason,
            .dataText = data,
            .timeText = time,
            .accessibleText =
                _t("history_session_value")
                    .arg(session.account, start, reason, Formatters::bytes(session.bytesReceived),
                         Formatters::bytes(session.bytesSent), time),
        });
    }
    _sessions.setRows(sessionRows);

    // Four cases: no pace at all keeps this text; a known end gives the date and the limit reached
    // first; no end but a measured rate reads as unlimited; neither of them reads as unknown.
    QString paceText = _t("history_pace_none");
    if (pace && pace->lastsUntil) {
        const char* which = pace->limit == VoucherPace::Limit::Data ? "history_pace_limit_data"
                            : pace->limit == VoucherPace::Limit::Time
                                ? "history_pace_limit_time"
                                : "history_pace_limit_validity";
        paceText = _t("history_pace_until").arg(Formatters::dateTime(*pace->lastsUntil), _t(which));
        // The rate is optional even when the end is known, and goes on a second line of the same
        // text.
        if (pace->bytesPerHour)
            paceText += QLatin1Char('\n') +
                        _t("history_pace_rate").arg(Formatters::bytes(qint64(*pace->bytesPerHour)));
    } else if (pace) {
        paceText = pace->bytesPerHour ? _t("history_pace_unlimited") : _t("history_pace_unknown");
    }
    _setText(_paceText, paceText, &HistoryView::paceTextChanged);
}

QCoro::QmlTask HistoryView::setPaceAlertAsync(bool enabled) {
    return _savePaceAlert(enabled);
}

// Nothing after the wait touches the view, so it may be destroyed while the history saves. Without
// a history the result is false.
QCoro::Task<bool> HistoryView::_savePaceAlert(bool enabled) {
    QPointer<SessionHistory> history = _history;
    if (!history)
        co_return false;
    co_return co_await history->savePaceAlert(enabled);
}

QCoro::QmlTask HistoryView::exportCsvAsync(QQuickItem* item) {
    return exportCsv(QPointer<QQuickItem>(item));
}

QCoro::Task<CommandResult> HistoryView::exportCsv(QPointer<QQuickItem> item) {
    // The view can be destroyed while the dialog is open, so members may be used after the wait
    // only once this pointer has been checked.
    QPointer<HistoryView> self(this);
    const QString suggested =
        QStringLiteral("vorla-wifi-%1.csv").arg(Clock::now().date().toString(Qt::ISODate));
    const SaveFileDialog::Result chosen =
        co_await SaveFileDialog::ask(item ? item->window() : nullptr, _t("history_export_title"),
                                     suggested, _t("history_export_filter"));
    if (!self)
        co_return CommandResult{};
    switch (chosen.outcome) {
    case SaveFileDialog::Outcome::Chosen:
        co_return writeCsv(chosen.path);
    case SaveFileDialog::Outcome::Cancelled:
        co_return CommandResult{};
    case SaveFileDialog::Outcome::Unavailable:
        break;
    }
    // No dialog on this desktop: the documents folder, under the suggested name.
    QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    // Qt returns an empty path when it can't determine the documents folder.
    if (folder.isEmpty())
        folder = QDir::homePath();
    // The result isn't needed: if the folder can't be made, opening the file in writeCsv fails and
    // is reported there.
    QDir().mkpath(folder);
    co_return writeCsv(folder + u'/' + suggested);
}

CommandResult HistoryView::writeCsv(const QString& path) {
    if (!_history)
        return CommandResult{.success = false, .message = _t("history_export_failed")};
    // The limit is far above kSessions, so the export also holds sessions older than the 100
    // listed on screen.
    const QByteArray csv = sessionsCsv(_history->store()->sessions(1'000'000));
    QSaveFile file(path);
    // QSaveFile writes to a temporary file and puts it at path on commit, so a failure at any step
    // leaves an earlier file there as it was. The permissions are set before the commit, so the
    // file already has them when it appears under its final name.
    const bool written = file.open(QIODevice::WriteOnly) && file.write(csv) == csv.size() &&
                         file.setPermissions(QFile::ReadOwner | QFile::WriteOwner) && file.commit();
    if (!written) {
        qCWarning(lcHistory).noquote() << "HistoryView.writeCsv error:" << file.errorString();
        return CommandResult{.success = false,
                             .message = _t("history_export_failed"),
                             .key = QStringLiteral("history_export_failed")};
    }
    return CommandResult{.success = true,
                         .message = _t("history_exported").arg(QDir::toNativeSeparators(path)),
                         .key = QStringLiteral("history_exported")};
}
