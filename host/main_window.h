#pragma once

#include "window_geometry.h"

#include <QQuickView>
#include <QRect>

#include <memory>

class QScreen;
class NativeWindowFilter;

// The one main window of the program: fixed in size (in pixels), centred in the work area
// of the monitor at its origin, with a caption, a system menu, a minimise and a close
// button but no sizing border and no maximise button. It is created hidden; the
// application library puts its root in and shows it, and it appears with its first frame.
class MainWindow : public QQuickView {
    Q_OBJECT

public:
    MainWindow();
    ~MainWindow() override;

    // Creates the native window, hidden, at its geometry. False when it cannot be created.
    bool createHidden();

    // The fixed geometry in pixels: the outer window, frame included.
    WindowGeometry pixelGeometry() const { return _geometry; }

signals:
    // Windows announced a change of the app mode or of its colours (never elsewhere).
    void systemThemeChanged();

private:
    void _placeOn(QScreen* screen);
    void _firstFrame();

    WindowGeometry _geometry;
#ifdef Q_OS_WIN
    std::unique_ptr<NativeWindowFilter> _filter;
#endif
};

// The geometry on a screen as Qt reports it: the scale is the screen's device pixel ratio,
// the work area its available geometry in pixels.
WindowGeometry pixelGeometryOn(const QScreen* screen);
// A pixel rectangle in Qt's device-independent units on a screen of that ratio.
QRect logicalRect(const WindowGeometry& geometry, qreal devicePixelRatio);
