// The theme follows the desktop's colour scheme and its accessibility settings (high
// contrast, text size, animations) while the program runs: a portal of the test's own, on a
// private session bus, answers the first readings and then announces changes, as the
// desktop portal does when the user changes them.

#include "ui_fixture.h"

#include "core/theme/system_accessibility.h"
#include "core/theme/system_color_scheme.h"
#include "private_bus.h"

#include <QDBusMessage>
#include <QDBusVariant>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QTest>

#include <memory>

namespace {
const QString kPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString kSettings = QStringLiteral("org.freedesktop.portal.Settings");
const QString kAppearance = QStringLiteral("org.freedesktop.appearance");
const QString kColorScheme = QStringLiteral("color-scheme");
const QString kGnome = QStringLiteral("org.gnome.desktop.interface");

// The portal's Settings interface, reduced to the one setting the program reads.
class FakePortal : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.portal.Settings")

public:
    uint scheme = 1;   // prefers dark
    uint contrast = 1; // high contrast
    double textScaling = 1.5;
    bool animations = false;

public slots:
    QDBusVariant Read(const QString& group, const QString& key) {
        if (group == kAppearance && key == kColorScheme)
            return QDBusVariant(QVariant::fromValue(QDBusVariant(scheme)));
        if (group == kAppearance && key == QLatin1String("contrast"))
            return QDBusVariant(QVariant::fromValue(QDBusVariant(contrast)));
        if (group == kGnome && key == QLatin1String("text-scaling-factor"))
            return QDBusVariant(QVariant::fromValue(QDBusVariant(textScaling)));
        if (group == kGnome && key == QLatin1String("enable-animations"))
            return QDBusVariant(QVariant::fromValue(QDBusVariant(animations)));
        return QDBusVariant(QVariant());
    }
};

void announce(QDBusConnection connection, const QString& group, const QString& key,
              const QVariant& value) {
    QDBusMessage changed =
        QDBusMessage::createSignal(kPath, kSettings, QStringLiteral("SettingChanged"));
    changed << group << key << QVariant::fromValue(QDBusVariant(value));
    QVERIFY(connection.send(changed));
}
} // namespace

class UiLiveThemeTest : public QObject {
    Q_OBJECT

    PrivateBus _bus;
    FakePortal _portal;

private slots:
    // One bus for the whole program: the settings are read from the session bus the
    // program first meets.
    void initTestCase() {
        QString why;
        if (!_bus.start(&why))
            QSKIP(qPrintable(why));
        QDBusConnection connection = _bus.connection();
        QVERIFY(connection.registerObject(kPath, &_portal, QDBusConnection::ExportAllSlots));
        QVERIFY(connection.registerService(QStringLiteral("org.freedesktop.portal.Desktop")));
        qputenv("DBUS_SESSION_BUS_ADDRESS", _bus.address().toUtf8());
    }

    void themeFollowsTheColourSchemeSignal() {
        UiFixture ui;
        QVERIFY2(ui.start(), qPrintable(ui.error));
        SystemColorScheme::instance()->setOverride(std::nullopt);
        const auto dark = [&] { return ui.evaluate(QStringLiteral("FluentTheme.darkMode")); };
        // The first reading comes from the portal.
        QVERIFY(ui.waitFor([&] { return dark() == true; }));

        for (const uint scheme : {2u, 1u, 2u}) {
            announce(_bus.connection(), kAppearance, kColorScheme, scheme);
            QVERIFY2(ui.waitFor([&] { return dark() == (scheme == 1u); }),
                     qPrintable(QString::number(scheme)));
        }
        // Another setting of the same group changes nothing.
        announce(_bus.connection(), kAppearance, QStringLiteral("accent-color"), 1u);
        ui.settle();
        QCOMPARE(dark(), QVariant(false));
    }

    // High contrast, 150 % text and no animations from the portal at start; then the user
    // turns each back.
    void themeFollowsTheAccessibilitySettings() {
        UiFixture ui;
        QVERIFY2(ui.start(), qPrintable(ui.error));
        const auto theme = [&](const char* expression) {
            return ui.evaluate(QLatin1String("FluentTheme.") + QLatin1String(expression));
        };
        QVERIFY(ui.waitFor([&] { return theme("highContrast") == true; }));
        // The contrast colours follow the light mode: black text on white, no grey.
        QCOMPARE(ui.themeColor(QStringLiteral("text")), QColor(Qt::black));
        QCOMPARE(ui.themeColor(QStringLiteral("secondaryText")), QColor(Qt::black));
        QCOMPARE(ui.themeColor(QStringLiteral("background")), QColor(Qt::white));
        QCOMPARE(ui.themeColor(QStringLiteral("stroke")), QColor(Qt::black));
        QVERIFY(ui.waitFor([&] { return theme("textScale").toReal() == 1.5; }));
        QCOMPARE(theme("bodyMedium.pixelSize").toInt(), 20);
        QCOMPARE(theme("reducedMotion"), QVariant(true));
        QCOMPARE(theme("duration(150)").toInt(), 0);
        // Nor do the spinner and the running bar move: each stands still, pale.
        QQmlComponent indicators(ui.view->engine());
        indicators.setData("import QtQuick\nimport QtQuick.Controls\n"
                           "Row { BusyIndicator { running: true }"
                           " ProgressBar { width: 100; indeterminate: true } }",
                           QUrl());
        const std::unique_ptr<QObject> row(indicators.create());
        QVERIFY2(row, qPrintable(indicators.errorString()));
        qobject_cast<QQuickItem*>(row.get())->setParentItem(ui.root());
        const auto moving = [&row] {
            QStringList running;
            for (const char* name : {"busySpin", "runningBarMotion"}) {
                const QObject* motion = row->findChild<QObject*>(QLatin1String(name));
                running.append(!motion                                ? QStringLiteral("missing")
                               : motion->property("running").toBool() ? QStringLiteral("running")
                                                                      : QStringLiteral("still"));
            }
            return running;
        };
        ui.settle();
        QCOMPARE(moving(), (QStringList{"still", "still"}));
        QCOMPARE(row->findChild<QObject*>(QStringLiteral("busyArc"))->property("opacity").toReal(),
                 0.5);

        announce(_bus.connection(), kAppearance, QStringLiteral("contrast"), 0u);
        QVERIFY(ui.waitFor([&] { return theme("highContrast") == false; }));
        QCOMPARE(ui.themeColor(QStringLiteral("text")), QColor(0x1B1B1B));
        // A factor out of range is the normal size.
        announce(_bus.connection(), kGnome, QStringLiteral("text-scaling-factor"), 0.2);
        QVERIFY(ui.waitFor([&] { return theme("textScale").toReal() == 1.0; }));
        QCOMPARE(theme("bodyMedium.pixelSize").toInt(), 13);
        announce(_bus.connection(), kGnome, QStringLiteral("enable-animations"), true);
        QVERIFY(ui.waitFor([&] { return theme("reducedMotion") == false; }));
        QCOMPARE(theme("duration(150)").toInt(), 150);
        QCOMPARE(moving(), (QStringList{"running", "running"}));
    }
};

QTEST_MAIN(UiLiveThemeTest)
#include "test_ui_live_theme.moc"
