// The theme follows the desktop's colour scheme while the program runs: a portal of the
// test's own, on a private session bus, answers the first reading and then announces
// changes, as the desktop portal does when the user switches between light and dark.

#include "ui_fixture.h"

#include "core/theme/system_color_scheme.h"
#include "private_bus.h"

#include <QDBusMessage>
#include <QDBusVariant>
#include <QTest>

namespace {
const QString kPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString kSettings = QStringLiteral("org.freedesktop.portal.Settings");
const QString kAppearance = QStringLiteral("org.freedesktop.appearance");
const QString kColorScheme = QStringLiteral("color-scheme");

// The portal's Settings interface, reduced to the one setting the program reads.
class FakePortal : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.portal.Settings")

public:
    uint scheme = 1; // prefers dark

public slots:
    QDBusVariant Read(const QString& group, const QString& key) {
        if (group == kAppearance && key == kColorScheme)
            return QDBusVariant(QVariant::fromValue(QDBusVariant(scheme)));
        return QDBusVariant(QVariant());
    }
};
} // namespace

class UiLiveThemeTest : public QObject {
    Q_OBJECT

private slots:
    void themeFollowsTheColourSchemeSignal() {
        PrivateBus bus;
        QString why;
        if (!bus.start(&why))
            QSKIP(qPrintable(why));
        FakePortal portal;
        QDBusConnection connection = bus.connection();
        QVERIFY(connection.registerObject(kPath, &portal, QDBusConnection::ExportAllSlots));
        QVERIFY(connection.registerService(QStringLiteral("org.freedesktop.portal.Desktop")));
        // The program's session bus is this one from its first use on.
        qputenv("DBUS_SESSION_BUS_ADDRESS", bus.address().toUtf8());

        UiFixture ui;
        QVERIFY2(ui.start(), qPrintable(ui.error));
        SystemColorScheme::instance()->setOverride(std::nullopt);
        const auto dark = [&] { return ui.evaluate(QStringLiteral("FluentTheme.darkMode")); };
        // The first reading comes from the portal.
        QVERIFY(ui.waitFor([&] { return dark() == true; }));

        for (const uint scheme : {2u, 1u, 2u}) {
            QDBusMessage changed =
                QDBusMessage::createSignal(kPath, kSettings, QStringLiteral("SettingChanged"));
            changed << kAppearance << kColorScheme << QVariant::fromValue(QDBusVariant(scheme));
            QVERIFY(connection.send(changed));
            QVERIFY2(ui.waitFor([&] { return dark() == (scheme == 1u); }),
                     qPrintable(QString::number(scheme)));
        }
        // Another setting of the same group changes nothing.
        QDBusMessage other =
            QDBusMessage::createSignal(kPath, kSettings, QStringLiteral("SettingChanged"));
        other << kAppearance << QStringLiteral("accent-color")
              << QVariant::fromValue(QDBusVariant(1u));
        QVERIFY(connection.send(other));
        ui.settle();
        QCOMPARE(dark(), QVariant(false));
    }
};

QTEST_MAIN(UiLiveThemeTest)
#include "test_ui_live_theme.moc"
