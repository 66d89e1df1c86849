#pragma once

#include "history/session_history.h"
#include "providers/command_result.h"
#include "views/history_models.h"

#include <QCoroQmlTask>
#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QQmlParserStatus>
#include <QtQml/qqmlregistration.h>

class QQmlEngine;
class QQuickItem;

// What the history screen shows of the session history: the last 30 days for the chart,
// the sessions, the current voucher's pace, and the export of the sessions as CSV.
class HistoryView : public QObject, public QQmlParserStatus {
    Q_OBJECT
    Q_INTERFACES(QQmlParserStatus)
    QML_ELEMENT
    Q_PROPERTY(QString locale READ locale WRITE setLocale NOTIFY localeChanged)
    Q_PROPERTY(HistoryDayModel* days READ days CONSTANT)
    Q_PROPERTY(HistorySessionModel* sessions READ sessions CONSTANT)
    // The busiest day's data and time: the chart's scale.
    Q_PROPERTY(QString maxBytesText READ maxBytesText NOTIFY maxBytesTextChanged)
    Q_PROPERTY(QString maxTimeText READ maxTimeText NOTIFY maxTimeTextChanged)
    // Each day's time connected as a share of the busiest day's, for the chart's line.
    Q_PROPERTY(QList<qreal> timeShares READ timeShares NOTIFY timeSharesChanged)
    Q_PROPERTY(QString totalText READ totalText NOTIFY totalTextChanged)
    Q_PROPERTY(QString paceText READ paceText NOTIFY paceTextChanged)
    Q_PROPERTY(bool paceAlert READ paceAlert NOTIFY paceAlertChanged)

public:
    static constexpr int kDays = 30;
    static constexpr int kSessions = 100;

    // Over the history start-up gave the engine that creates it (none before).
    explicit HistoryView(QObject* parent = nullptr);
    // The history the views of the engine's QML show.
    static void provideTo(QQmlEngine* engine, SessionHistory* history);

    void classBegin() override;
    void componentComplete() override {}

    SessionHistory* history() const { return _history; }
    // Another history (tests).
    void setHistory(SessionHistory* history);
    QString locale() const { return _locale; }
    void setLocale(const QString& locale);
    HistoryDayModel* days() { return &_days; }
    HistorySessionModel* sessions() { return &_sessions; }
    QString maxBytesText() const { return _maxBytesText; }
    QString maxTimeText() const { return _maxTimeText; }
    QList<qreal> timeShares() const { return _timeShares; }
    QString totalText() const { return _totalText; }
    QString paceText() const { return _paceText; }
    bool paceAlert() const;

    Q_INVOKABLE QCoro::QmlTask setPaceAlertAsync(bool enabled);
    // Asks where to save the sessions (the desktop's file dialog) and writes them there as
    // CSV; the result's message says what happened. item: the screen, for the dialog's window.
    Q_INVOKABLE QCoro::QmlTask exportCsvAsync(QQuickItem* item);
    QCoro::Task<CommandResult> exportCsv(QPointer<QQuickItem> item);
    // Writes the sessions to path as CSV, readable by the user alone.
    CommandResult writeCsv(const QString& path);

    // Reads the history again (the screen's figures follow each reading by themselves).
    Q_INVOKABLE void reload();

signals:
    void localeChanged();
    void maxBytesTextChanged();
    void maxTimeTextChanged();
    void timeSharesChanged();
    void totalTextChanged();
    void paceTextChanged();
    void paceAlertChanged();

private:
    QString _t(const char* key) const;
    QCoro::Task<bool> _savePaceAlert(bool enabled);
    void _setText(QString& field, const QString& value, void (HistoryView::*changed)());

    QPointer<SessionHistory> _history;
    QString _locale = QStringLiteral("fr");
    HistoryDayModel _days;
    HistorySessionModel _sessions;
    QString _maxBytesText;
    QString _maxTimeText;
    QList<qreal> _timeShares;
    QString _totalText;
    QString _paceText;
};
