#pragma once

// Which scene graph draws the window. Qt Quick's default one renders through the GPU's
// API (OpenGL, Direct3D); on a computer without a hardware renderer that API is emulated on
// the CPU (Mesa's llvmpipe), and Qt Quick's own software renderer draws the same screens
// sooner and in half the memory, since none of them uses shader effects. An explicit
// QT_QUICK_BACKEND or QSG_RHI_BACKEND always decides.

struct RendererFacts {
    bool backendChosen = false;    // QT_QUICK_BACKEND or QSG_RHI_BACKEND is set
    bool softwareGlForced = false; // LIBGL_ALWAYS_SOFTWARE asks Mesa for its CPU renderer
    bool hardwareRenderer = true;  // a GPU the system can render with (a DRM render node)
};

enum class SceneGraph { QtDefault, Software };

SceneGraph chooseSceneGraph(const RendererFacts& facts);

// What this computer and the environment say.
RendererFacts currentRendererFacts();

// Why the graphics API Qt Quick is about to draw with cannot draw its scenes, found by
// building the pipeline of one of Qt Quick's own shaders; empty when it can or is not probed.
// A broken driver (and wine's shader compiler) creates the device and then rejects the
// shaders: Qt Quick reports no error, draws nothing, and the window never shows. Probed on
// Windows (Direct3D 11, OpenGL), where that happens; needs the QGuiApplication.
class QString;
QString defaultGraphicsFailure();

// Before the first window: sets the software scene graph where chooseSceneGraph says so, or
// where Qt's default cannot draw (defaultGraphicsFailure, unless a backend is chosen by
// hand); fallbackReason then receives that failure.
SceneGraph applySceneGraphChoice(QString* fallbackReason = nullptr);
