// The "save as" dialog through the desktop portal's file chooser, against python-dbusmock
// standing for the portal, on a session bus of the test's own.
#include "desktop/save_file_dialog.h"
#include "private_bus.h"

#include <QCoroTask>
#include <QDBusInterface>
#include <QDBusReply>
#include <QGuiApplication>
#include <QTest>

namespace {

const QString kPortal = QStringLiteral("org.freedesktop.portal.Desktop");
const QString kPath = QStringLiteral("/org/freedesktop/portal/desktop");

// The portal's SaveFile: it checks the title, makes a Request object at the path the
// caller's token names (or, as older portals did, at a path of its own) and answers on it a
// moment after its reply, with the suggested name in the chosen folder.
QString saveFileCode(const QString& sender, int response, bool withFile) {
    // The three arg calls fill %1, %2 and %3 in turn, because arg replaces the lowest-numbered
    // marker left. The %20 in the folder URI also reads as a marker, number 20, and survives only
    // while there are exactly three calls; a fourth would overwrite it. The 30 ms timer lets the
    // method return the request path before Response is emitted on it, and returning False makes
    // the timer fire once.
    return QStringLiteral(
               "from gi.repository import GLib\n"
               "assert str(args[1]) == 'Exporter'\n"
               "path = '/org/freedesktop/portal/desktop/request/%1/' + "
               "str(args[2]['handle_token'])\n"
               "uris = ['file:///tmp/chosen%20folder/' + str(args[2]['current_name'])] if %3 "
               "else []\n"
               "self.AddObject(path, 'org.freedesktop.portal.Request', {}, [])\n"
               "def answer(path=path, uris=uris):\n"
               "    objects[path].EmitSignal('org.freedesktop.portal.Request', 'Response', "
               "'ua{sv}', [dbus.UInt32(%2), {'uris': dbus.Array(uris, signature='s')}])\n"
               "    return False\n"
               "GLib.timeout_add(30, answer)\n"
               "ret = dbus.ObjectPath(path)\n")
        .arg(sender)
        .arg(response)
        .arg(withFile ? QStringLiteral("True") : QStringLiteral("False"));
}

} // namespace

class TestSaveFileDialog : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() {
        SaveFileDialog::answerTimeout = std::chrono::seconds(10);
        QString why;
        // A skip raised in initTestCase skips all the cases, so a machine without the bus or the
        // mock reports the reason instead of failures.
        if (!_bus.start(&why))
            QSKIP(qPrintable(why));
        // Qt opens its shared session connection on first use and keeps it, so the address has to
        // be set before portalAnswers calls sessionBus().
        qputenv("DBUS_SESSION_BUS_ADDRESS", _bus.address().toUtf8());
        if (!_bus.startMock({kPortal, kPath, QStringLiteral("org.freedesktop.portal.FileChooser")},
                            kPortal, &why))
            QSKIP(qPrintable(why));
    }

    void portalAnswers_data() {
        QTest::addColumn<bool>("ownPath");
        QTest::addColumn<int>("response");
        QTest::addColumn<bool>("withFile");
        QTest::addColumn<int>("outcome");
        const int chosen = int(SaveFileDialog::Outcome::Chosen);
        const int cancelled = int(SaveFileDialog::Outcome::Cancelled);
        QTest::newRow("chosen") << false << 0 << true << chosen;
        // The request appears under request/older/ instead of the caller's own name, so the answer
        // arrives only if the dialog follows the path SaveFile returned.
        QTest::newRow("older portal's own request path") << true << 0 << true << chosen;
        QTest::newRow("cancelled") << false << 1 << false << cancelled;
        QTest::newRow("failed") << false << 2 << false << cancelled;
        // Response 0 means success, yet with an empty uris list there is nothing to save to, so it
        // must count as cancelled.
        QTest::newRow("no file in the answer") << false << 0 << false << cancelled;
    }
    void portalAnswers() {
        QFETCH(bool, ownPath);
        QFETCH(int, response);
        QFETCH(bool, withFile);
        QFETCH(int, outcome);
        // A unique bus name such as :1.42 becomes 1_42: the colon is dropped and dots, not allowed
        // in object paths, turn into underscores.
        const QString sender =
            ownPath ? QStringLiteral("older")
                    : QDBusConnection::sessionBus().baseService().mid(1).replace(u'.', u'_');
        QDBusInterface mock(kPortal, kPath, QStringLiteral("org.freedesktop.DBus.Mock"),
                            QDBusConnection::sessionBus());
        const QDBusMessage added = mock.call(
            QStringLiteral("AddMethod"), QStringLiteral("org.freedesktop.portal.FileChooser"),
            QStringLiteral("SaveFile"), QStringLiteral("ssa{sv}"), QStringLiteral("o"),
            saveFileCode(sender, response, withFile));
        QVERIFY2(added.type() == QDBusMessage::ReplyMessage, qPrintable(added.errorMessage()));

        // waitFor runs an event loop until the coroutine ends, which lets the Response signal be
        // delivered meanwhile.
        const SaveFileDialog::Result result = QCoro::waitFor(
            SaveFileDialog::ask(nullptr, QStringLiteral("Exporter"),
                                QStringLiteral("vorla-wifi.csv"), QStringLiteral("CSV")));
        QCOMPARE(int(result.outcome), outcome);
        // The expected path has a plain space where the URI had %20, so this also checks the
        // decoding.
        QCOMPARE(result.path, outcome == int(SaveFileDialog::Outcome::Chosen)
                                  ? QStringLiteral("/tmp/chosen folder/vorla-wifi.csv")
                                  : QString());
    }

private:
    PrivateBus _bus;
};

QTEST_MAIN(TestSaveFileDialog)
#include "test_save_file_dialog.moc"
