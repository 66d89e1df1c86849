#include "scene_graph_choice.h"

#include <QDir>
#include <QQuickWindow>
#include <QSGRendererInterface>

SceneGraph chooseSceneGraph(const RendererFacts& facts) {
    if (facts.backendChosen)
        return SceneGraph::QtDefault;
    if (facts.softwareGlForced || !facts.hardwareRenderer)
        return SceneGraph::Software;
    return SceneGraph::QtDefault;
}

namespace {
bool environmentSays(const char* name) {
    const QByteArray value = qgetenv(name).trimmed().toLower();
    return !value.isEmpty() && value != "0" && value != "false";
}
} // namespace

RendererFacts currentRendererFacts() {
    RendererFacts facts;
    facts.backendChosen = !qEnvironmentVariableIsEmpty("QT_QUICK_BACKEND") ||
                          !qEnvironmentVariableIsEmpty("QSG_RHI_BACKEND");
#if defined(Q_OS_LINUX)
    facts.softwareGlForced = environmentSays("LIBGL_ALWAYS_SOFTWARE");
    // Every GPU driver that renders offers a render node; without one Mesa can only emulate.
    facts.hardwareRenderer =
        !QDir(QStringLiteral("/dev/dri"))
             .entryList({QStringLiteral("renderD*")}, QDir::System | QDir::Files | QDir::Readable)
             .isEmpty();
#else
    // Elsewhere the graphics API brings its own fallback (Direct3D's WARP on Windows), and
    // finding out costs a device: Qt's default stays.
    Q_UNUSED(environmentSays);
#endif
    return facts;
}

SceneGraph applySceneGraphChoice() {
    const SceneGraph choice = chooseSceneGraph(currentRendererFacts());
    if (choice == SceneGraph::Software)
        QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
    return choice;
}
