#include "main_window.h"

#include <QGuiApplication>
#include <QScreen>
#include <QTimer>

#include <cmath>

#ifdef Q_OS_WIN
#include "win32/main_window_messages.h"
#include "win32/monitor_metrics.h"
#include "win32/native_window_filter.h"
#include "win32/window_theme.h"
#endif

namespace {
const QString kTitle = QStringLiteral("Vorla Wifi");

int toPixels(int logical, qreal ratio) {
    return static_cast<int>(std::lround(logical * ratio));
}
} // namespace

WindowGeometry pixelGeometryOn(const QScreen* screen) {
    if (!screen)
        return computeWindowGeometry(1.0, std::nullopt);
    const qreal ratio = screen->devicePixelRatio();
    const QRect available = screen->availableGeometry();
    std::optional<PixelRect> workArea;
    if (available.isValid())
        workArea =
            PixelRect{toPixels(available.x(), ratio), toPixels(available.y(), ratio),
                      toPixels(available.width(), ratio), toPixels(available.height(), ratio)};
    return computeWindowGeometry(ratio, workArea);
}

QRect logicalRect(const WindowGeometry& geometry, qreal devicePixelRatio) {
    const qreal ratio = devicePixelRatio > 0 ? devicePixelRatio : 1.0;
    const auto logical = [ratio](int pixels) {
        return static_cast<int>(std::lround(pixels / ratio));
    };
    return QRect(logical(geometry.x), logical(geometry.y), logical(geometry.width),
                 logical(geometry.height));
}

MainWindow::MainWindow() {
    setTitle(kTitle);
    setFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
             Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint |
             Qt::MSWindowsFixedSizeDialogHint);
    setColor(Qt::transparent);
    // The first drawn frame is the moment the window may appear.
    connect(this, &QQuickWindow::frameSwapped, this, &MainWindow::_firstFrame,
            Qt::SingleShotConnection);
}

MainWindow::~MainWindow() {
#ifdef Q_OS_WIN
    if (_filter && QCoreApplication::instance())
        QCoreApplication::instance()->removeNativeEventFilter(_filter.get());
#endif
}

void MainWindow::_placeOn(QScreen* screen) {
    const qreal ratio = screen ? screen->devicePixelRatio() : 1.0;
    const QRect rect = logicalRect(_geometry, ratio);
    if (screen)
        setScreen(screen);
    // Edge dragging and maximising change nothing: the smallest size is the largest.
    setMinimumSize(rect.size());
    setMaximumSize(rect.size());
    resize(rect.size());
    setFramePosition(rect.topLeft());
}

bool MainWindow::createHidden() {
    QScreen* screen = QGuiApplication::screenAt(QPoint(kMainWindowOrigin.x, kMainWindowOrigin.y));
    if (!screen)
        screen = QGuiApplication::primaryScreen();
#ifdef Q_OS_WIN
    // Windows' own figures, in pixels: the monitor's DPI and work area.
    _geometry = mainWindowGeometry();
    _filter = std::make_unique<NativeWindowFilter>(kTitle);
    _filter->messages().setFixedSize(PixelSize{_geometry.width, _geometry.height});
    _filter->setThemeChangeHandler([this] { emit systemThemeChanged(); });
    QCoreApplication::instance()->installNativeEventFilter(_filter.get());
    _placeOn(screen);
    create();
    if (!handle())
        return false;
    const auto window = reinterpret_cast<HWND>(winId());
    _filter->setWindow(window);
    // The geometry covers the frame: the outer window gets exactly the computed pixels.
    SetWindowPos(window, nullptr, _geometry.x, _geometry.y, _geometry.width, _geometry.height,
                 SWP_NOZORDER | SWP_NOACTIVATE);
    applyWindowTheme(window);
    setWindowCloaked(window, true);
    // Should the first frame never be reported, the window still appears.
    QTimer::singleShot(1000, this, [this] { _firstFrame(); });
#else
    _geometry = pixelGeometryOn(screen);
    _placeOn(screen);
    create();
    if (!handle())
        return false;
#endif
    return true;
}

void MainWindow::_firstFrame() {
#ifdef Q_OS_WIN
    if (handle())
        setWindowCloaked(reinterpret_cast<HWND>(winId()), false);
#else
    // The computed size is the outer window's; once the window manager has framed it, the
    // frame's share comes off the content so that the whole window stays in the work area.
    const QMargins frame = frameMargins();
    if (frame.isNull())
        return;
    const QRect outer = logicalRect(_geometry, devicePixelRatio());
    const QSize content(outer.width() - frame.left() - frame.right(),
                        outer.height() - frame.top() - frame.bottom());
    if (content == size() || content.isEmpty())
        return;
    setMinimumSize(content);
    setMaximumSize(content);
    resize(content);
    setFramePosition(outer.topLeft());
#endif
}
