/*
 * Asks the user where to save a file and hands back the chosen local path. ask() tries the desktop
 * portal over D-Bus first and turns to the platform theme's own dialog only when the portal's
 * outcome is Unavailable; a cancelled dialog is final, so the user is not asked twice. Both ways
 * are coroutines that wait on a SaveFileAnswer, which brings a D-Bus signal and the dialog
 * helper's signals to the same form: a code where 0 means accepted.
 */
#include "desktop/save_file_dialog.h"

#include "core/utils/log.h"

#include <QCoroSignal>
#include <QDir>
#include <QGuiApplication>
#include <QPointer>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QUrl>
#include <QWindow>
#include <private/qguiapplication_p.h>
#include <qpa/qplatformdialoghelper.h>
#include <qpa/qplatformtheme.h>

#ifdef VORLA_HAS_DBUS
#include <QCoroDBusPendingCall>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusPendingCall>
#endif

#include <memory>

namespace {

QString documents() {
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    return folder.isEmpty() ? QDir::homePath() : folder;
}

} // namespace

// The answer of a dialog, whichever way it comes (a D-Bus signal needs a slot to land in).
class SaveFileAnswer : public QObject {
    Q_OBJECT

public:
    // Tells an answer that has already come from one still awaited; the signal alone would be lost
    // on a coroutine that starts waiting later.
    bool done = false;
    // Starts as non-zero, so that an answer never filled in cannot pass for an accepted one.
    uint code = 2;
    QVariantMap results;

public slots:
    void portalResponse(uint response, const QVariantMap& values) {
        done = true;
        code = response;
        results = values;
        emit answered();
    }
    void accepted() {
        done = true;
        code = 0;
        emit answered();
    }
    void rejected() {
        done = true;
        code = 1;
        emit answered();
    }

signals:
    void answered();
};

QCoro::Task<SaveFileDialog::Result> SaveFileDialog::ask(QWindow* parent, QString title,
                                                        QString suggestedName, QString filterName) {
    // The window may be destroyed while the portal's dialog is up; the QPointer then hands null to
    // the second dialog. The texts are taken by value because the coroutine outlives the caller's
    // expression.
    QPointer<QWindow> window(parent);
    Result result = co_await _portal(window, title, suggestedName);
    if (result.outcome == Outcome::Unavailable)
        result = co_await _platform(window, title, suggestedName, filterName);
    co_return result;
}

QCoro::Task<SaveFileDialog::Result> SaveFileDialog::_portal(QWindow* parent, QString title,
                                                            QString suggestedName) {
#ifdef VORLA_HAS_DBUS
    const QString service = QStringLiteral("org.freedesktop.portal.Desktop");
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected() || !bus.interface() ||
        !bus.interface()->isServiceRegistered(service).value())
        co_return Result{};

    // The request's object path is known before the call, so that no answer is missed.
    const QString token = QStringLiteral("vorla%1").arg(QRandomGenerator::global()->generate());
    // The portal builds the path from the caller's unique bus name without its colon and with dots
    // replaced: \":1.42\" becomes \"1_42\", and the path ends in \"/1_42/\" and the token.
    const QString sender = bus.baseService().mid(1).replace(QLatin1Char('.'), QLatin1Char('_'));
    QString requestPath =
        QStringLiteral("/org/freedesktop/portal/desktop/request/%1/%2").arg(sender, token);
    // Lives in the coroutine's frame, so it stays valid across each co_await; once it is
    // destroyed, Qt drops its connections.
    SaveFileAnswer answer;
    const auto listen = [&](const QString& path) {
        return bus.connect(service, path, QStringLiteral("org.freedesktop.portal.Request"),
                           QStringLiteral("Response"), &answer,
                           SLOT(portalResponse(uint, QVariantMap)));
    };
    listen(requestPath);

    QString parentId;
    // parent is a plain pointer, so it is used before the first co_await, after which the window
    // may be gone. The portal takes an X11 window as \"x11:\" and the id in hexadecimal, so 255
    // would give \"x11:ff\"; on other platforms the id stays empty.
    if (parent && QGuiApplication::platformName() == QLatin1String("xcb"))
        parentId = QStringLiteral("x11:%1").arg(parent->winId(), 0, 16);
    QDBusMessage call = QDBusMessage::createMethodCall(
        service, QStringLiteral("/org/freedesktop/portal/desktop"),
        QStringLiteral("org.freedesktop.portal.FileChooser"), QStringLiteral("SaveFile"));
    // handle_token has to be the token used in requestPath, or the answer arrives on another path.
    // The folder goes as bytes with a closing zero, since the portal expects a file name in the
    // system's encoding, not a string.
    call << parentId << title
         << QVariantMap{{QStringLiteral("handle_token"), token},
                        {QStringLiteral("modal"), true},
                        {QStringLiteral("current_name"), suggestedName},
                        {QStringLiteral("current_folder"),
                         QVariant(QFile::encodeName(documents()).append('\0'))}};
    // The ten seconds are for the portal to accept the request, not for the user to choose; the
    // choice comes later as the Response signal.
    const QDBusMessage reply = co_await bus.asyncCall(call, 10000);
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) {
        qCDebug(lcDesktop).noquote() << "SaveFileDialog.portal error:" << reply.errorMessage();
        co_return Result{};
    }
    // An older portal names a request path of its own.
    const QString answeredPath = reply.arguments().at(0).value<QDBusObjectPath>().path();
    if (!answeredPath.isEmpty() && answeredPath != requestPath && !answer.done) {
        listen(answeredPath);
        requestPath = answeredPath;
    }
    // The answer can land while the call's reply is still awaited. Waiting for the signal then
    // would last until the timeout, so done is checked first.
    if (!answer.done) {
        if (!co_await qCoro(&answer, &SaveFileAnswer::answered, answerTimeout)) {
            qCDebug(lcDesktop).noquote() << "SaveFileDialog.portal error: no answer";
            co_return Result{.outcome = Outcome::Cancelled};
        }
    }
    if (answer.code != 0)
        co_return Result{.outcome = Outcome::Cancelled};
    const QStringList uris = answer.results.value(QStringLiteral("uris")).toStringList();
    // toLocalFile() is empty for an address that is not a local file, so such a choice ends as
    // Cancelled like an empty list.
    const QString path = uris.isEmpty() ? QString() : QUrl(uris.first()).toLocalFile();
    if (path.isEmpty())
        co_return Result{.outcome = Outcome::Cancelled};
    co_return Result{.outcome = Outcome::Chosen, .path = path};
#else
    Q_UNUSED(parent)
    Q_UNUSED(title)
    Q_UNUSED(suggestedName)
    co_return Result{};
#endif
}

QCoro::Task<SaveFileDialog::Result> SaveFileDialog::_platform(QWindow* parent, QString title,
                                                              QString suggestedName,
                                                              QString filterName) {
    // The theme's helper is reached through Qt's private platform interface, which carries no
    // compatibility promise between Qt versions.
    QPlatformTheme* theme = QGuiApplicationPrivate::platformTheme();
    if (!theme || !theme->usePlatformNativeDialog(QPlatformTheme::FileDialog))
        co_return Result{};
    // The cast relies on the type asked for: FileDialog has to be the same here and in the check
    // above. The unique_ptr deletes the helper on each way out.
    std::unique_ptr<QPlatformFileDialogHelper> helper(static_cast<QPlatformFileDialogHelper*>(
        theme->createPlatformDialogHelper(QPlatformTheme::FileDialog)));
    if (!helper)
        co_return Result{};
    const QSharedPointer<QFileDialogOptions> options = QFileDialogOptions::create();
    options->setWindowTitle(title);
    options->setAcceptMode(QFileDialogOptions::AcceptSave);
    options->setFileMode(QFileDialogOptions::AnyFile);
    // The pattern is added to the name given: \"Table\" becomes \"Table (*.csv)\". The default
    // suffix is for a name typed without one.
    options->setNameFilters({filterName + QStringLiteral(" (*.csv)")});
    options->setDefaultSuffix(QStringLiteral("csv"));
    options->setInitialDirectory(QUrl::fromLocalFile(documents()));
    options->setInitiallySelectedFiles({QUrl::fromLocalFile(documents() + u'/' + suggestedName)});
    // The options have to be complete and set before show(), which builds the dialog from them.
    helper->setOptions(options);
    SaveFileAnswer answer;
    QObject::connect(helper.get(), &QPlatformDialogHelper::accept, &answer,
                     &SaveFileAnswer::accepted);
    QObject::connect(helper.get(), &QPlatformDialogHelper::reject, &answer,
                     &SaveFileAnswer::rejected);
    // A false result means that no dialog appeared, so there is no answer to wait for.
    if (!helper->show(Qt::Dialog, Qt::WindowModal, parent))
        co_return Result{};
    // An empty result is the timeout; the dialog is still open then and has to be hidden before
    // the helper goes.
    if (!co_await qCoro(&answer, &SaveFileAnswer::answered, answerTimeout)) {
        helper->hide();
        co_return Result{.outcome = Outcome::Cancelled};
    }
    helper->hide();
    const QList<QUrl> files = helper->selectedFiles();
    // Only the first file counts, and a choice that is not local ends as Cancelled, as with the
    // portal.
    if (answer.code != 0 || files.isEmpty() || !files.first().isLocalFile())
        co_return Result{.outcome = Outcome::Cancelled};
    co_return Result{.outcome = Outcome::Chosen, .path = files.first().toLocalFile()};
}

#include "save_file_dialog.moc"
