/*
 * Checks how the main window gets its place and size, first as plain arithmetic and then on a real
 * window. The table rows pass a scale and a work area to computeWindowGeometry, so they depend on
 * no screen. The tests that build a MainWindow do: the expected geometry comes in through an
 * environment variable, and the window is created hidden before it is shown. Geometries are turned
 * into QRect for comparing.
 */
#include "main_window.h"
#include "window_geometry.h"

#include <QGuiApplication>
#include <QRegularExpression>
#include <QScreen>
#include <QTimer>
#include <QtTest>

// The tables store their cells by meta-type, so the optional rectangle must be known as one.
Q_DECLARE_METATYPE(std::optional<PixelRect>)

namespace {
QRect toRect(const WindowGeometry& geometry) {
    return QRect(geometry.x, geometry.y, geometry.width, geometry.height);
}

// "WxH+X+Y" as given by the test's registration for the screen it runs on.
std::optional<WindowGeometry> parseGeometry(const QString& text) {
    // Only digits match, so a negative offset is refused like other stray text.
    const QRegularExpressionMatch match =
        QRegularExpression(QStringLiteral("^(\\d+)x(\\d+)\\+(\\d+)\\+(\\d+)$")).match(text);
    if (!match.hasMatch())
        return std::nullopt;
    // The size comes first in the text but last in the struct: 660x1000+630+20 becomes {630, 20,
    // 660, 1000}.
    return WindowGeometry{match.captured(3).toInt(), match.captured(4).toInt(),
                          match.captured(1).toInt(), match.captured(2).toInt()};
}
} // namespace

class TestMainWindow : public QObject {
    Q_OBJECT

private slots:
    // The window is 440 x 780 before scaling. In the first row it grows to 660 x 1170, is cut to a
    // height of 1000, and lands at x = (1920 - 660) / 2 = 630 and y = (1040 - 1000) / 2 = 20.
    void computesTheGeometry_data() {
        QTest::addColumn<double>("scale");
        QTest::addColumn<std::optional<PixelRect>>("workArea");
        QTest::addColumn<WindowGeometry>("expected");
        // The height 1170 is limited to 1040 - 40.
        QTest::newRow("150 % on 1920 x 1040") << 1.5 << std::optional(PixelRect{0, 0, 1920, 1040})
                                              << WindowGeometry{630, 20, 660, 1000};
        QTest::newRow("100 % on 1366 x 728") << 1.0 << std::optional(PixelRect{0, 0, 1366, 728})
                                             << WindowGeometry{463, 20, 440, 688};
        QTest::newRow("room to spare: centred, full size")
            << 1.0 << std::optional(PixelRect{0, 0, 1920, 1040})
            << WindowGeometry{740, 130, 440, 780};
        // A monitor right of the primary one, its task bar on top.
        QTest::newRow("125 % on a second monitor")
            << 1.25 << std::optional(PixelRect{1920, 48, 2560, 1392})
            << WindowGeometry{1920 + 1005, 48 + 208, 550, 975};
        // (1367 - 770) / 2 is 298.5 and becomes 298; the height 1365 is cut to 1031 - 40 = 991.
        QTest::newRow("175 %: sizes truncated, halves truncated")
            << 1.75 << std::optional(PixelRect{0, 0, 1367, 1031})
            << WindowGeometry{298, 20, 770, 991};
        // The empty optional is written with its type, since a bare std::nullopt would not be of
        // the column's type.
        QTest::newRow("no work area: scaled size at the origin")
            << 1.5 << std::optional<PixelRect>() << WindowGeometry{0, 0, 660, 1170};
    }

    void computesTheGeometry() {
        QFETCH(double, scale);
        QFETCH(std::optional<PixelRect>, workArea);
        QFETCH(WindowGeometry, expected);
        const WindowGeometry actual = computeWindowGeometry(scale, workArea);
        QCOMPARE(toRect(actual), toRect(expected));
    }

    void scalesTheOriginWithoutAWorkArea() {
        // A given origin is scaled too: 10 * 1.5 = 15 and 20 * 1.5 = 30.
        const WindowGeometry actual =
            computeWindowGeometry(1.5, std::nullopt, {440, 780}, {10, 20});
        QCOMPARE(QPoint(actual.x, actual.y), QPoint(15, 30));
    }

    // Created on the real screen Qt reports (offscreen, possibly scaled): hidden, of the
    // expected pixel geometry, fixed in size, with no maximise button.
    void isCreatedHiddenAtItsFixedGeometry() {
        // An unset variable reads as an empty text, which does not parse, so the test fails
        // instead of passing unchecked.
        const std::optional<WindowGeometry> expected =
            parseGeometry(qEnvironmentVariable("VORLA_EXPECT_GEOMETRY"));
        QVERIFY2(expected, "VORLA_EXPECT_GEOMETRY must say WxH+X+Y");

        MainWindow window;
        QVERIFY(window.createHidden());
        QVERIFY(!window.isVisible());
        QCOMPARE(toRect(window.pixelGeometry()), toRect(*expected));

        const qreal ratio = window.devicePixelRatio();
        // At a ratio of 1.5 a height of 1000 pixels is 666.67 units; 667 units are 1000.5 pixels,
        // which rounds to 1001, one off.
        const QRect pixels(qRound(window.framePosition().x() * ratio),
                           qRound(window.framePosition().y() * ratio),
                           qRound(window.width() * ratio), qRound(window.height() * ratio));
        // Qt places windows in whole device-independent units: a pixel of rounding.
        QVERIFY2(qAbs(pixels.x() - expected->x) <= 1 && qAbs(pixels.y() - expected->y) <= 1 &&
                     qAbs(pixels.width() - expected->width) <= 1 &&
                     qAbs(pixels.height() - expected->height) <= 1,
                 qPrintable(QStringLiteral("placed at %1,%2 %3x%4 pixels")
                                .arg(pixels.x())
                                .arg(pixels.y())
                                .arg(pixels.width())
                                .arg(pixels.height())));
        QVERIFY(window.screen()->geometry().contains(window.frameGeometry()));

        // Equal minimum and maximum leave no size but the present one.
        QCOMPARE(window.minimumSize(), window.size());
        QCOMPARE(window.maximumSize(), window.size());
        const Qt::WindowFlags flags = window.flags();
        QVERIFY(flags.testFlag(Qt::WindowMinimizeButtonHint));
        QVERIFY(flags.testFlag(Qt::WindowCloseButtonHint));
        QVERIFY(!flags.testFlag(Qt::WindowMaximizeButtonHint));
        QVERIFY(flags.testFlag(Qt::MSWindowsFixedSizeDialogHint));

        // A resize request leaves the fixed size.
        window.resize(window.width() + 200, window.height() + 200);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QCOMPARE(window.size(), window.minimumSize());
    }

    // Closing the window ends the event loop with code 0.
    void closingEndsTheProgramWithZero() {
        MainWindow window;
        QVERIFY(window.createHidden());
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // The close is queued so that it runs inside exec(); a quit before the loop starts would
        // be lost, and exec() would not return.
        QTimer::singleShot(0, &window, &QWindow::close);
        QCOMPARE(QCoreApplication::exec(), 0);
        QVERIFY(!window.isVisible());
    }
};

QTEST_MAIN(TestMainWindow)
#include "test_main_window.moc"
