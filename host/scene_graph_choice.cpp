#include "scene_graph_choice.h"

#include <QDir>
#include <QQuickWindow>
#include <QSGRendererInterface>
#include <QString>

#if defined(Q_OS_WIN) && QT_VERSION >= QT_VERSION_CHECK(6, 6, 0)
#include <QFile>
#include <QOffscreenSurface>
#include <rhi/qrhi.h>

#include <memory>
#endif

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

#if defined(Q_OS_WIN) && QT_VERSION >= QT_VERSION_CHECK(6, 6, 0)
namespace {
QShader quickShader(const QString& name) {
    QFile file(QStringLiteral(":/qt-project.org/scenegraph/shaders_ng/") + name);
    return file.open(QIODevice::ReadOnly) ? QShader::fromSerialized(file.readAll()) : QShader();
}
} // namespace

QString defaultGraphicsFailure() {
    std::unique_ptr<QOffscreenSurface> surface;
    std::unique_ptr<QRhi> rhi;
    switch (QQuickWindow::graphicsApi()) {
    case QSGRendererInterface::Direct3D11: {
        QRhiD3D11InitParams params;
        rhi.reset(QRhi::create(QRhi::D3D11, &params));
        break;
    }
    case QSGRendererInterface::OpenGL: {
        surface.reset(QRhiGles2InitParams::newFallbackSurface());
        QRhiGles2InitParams params;
        params.fallbackSurface = surface.get();
        rhi.reset(QRhi::create(QRhi::OpenGLES2, &params));
        break;
    }
    default:
        return {};
    }
    if (!rhi)
        return QStringLiteral("the graphics device cannot be created");
    const QShader vertex = quickShader(QStringLiteral("flatcolor.vert.qsb"));
    const QShader fragment = quickShader(QStringLiteral("flatcolor.frag.qsb"));
    if (!vertex.isValid() || !fragment.isValid())
        return {};
    // One small target and the pipeline Qt Quick draws its plain rectangles with.
    std::unique_ptr<QRhiTexture> texture(
        rhi->newTexture(QRhiTexture::RGBA8, QSize(16, 16), 1, QRhiTexture::RenderTarget));
    std::unique_ptr<QRhiTextureRenderTarget> target(
        rhi->newTextureRenderTarget({QRhiColorAttachment(texture.get())}));
    std::unique_ptr<QRhiRenderPassDescriptor> pass(target->newCompatibleRenderPassDescriptor());
    target->setRenderPassDescriptor(pass.get());
    std::unique_ptr<QRhiBuffer> uniforms(
        rhi->newBuffer(QRhiBuffer::Dynamic, QRhiBuffer::UniformBuffer, 256));
    std::unique_ptr<QRhiShaderResourceBindings> bindings(rhi->newShaderResourceBindings());
    bindings->setBindings({QRhiShaderResourceBinding::uniformBuffer(
        0, QRhiShaderResourceBinding::VertexStage | QRhiShaderResourceBinding::FragmentStage,
        uniforms.get())});
    if (!texture->create() || !target->create() || !uniforms->create() || !bindings->create())
        return QStringLiteral("the graphics device cannot draw into a texture");
    std::unique_ptr<QRhiGraphicsPipeline> pipeline(rhi->newGraphicsPipeline());
    pipeline->setShaderStages(
        {{QRhiShaderStage::Vertex, vertex}, {QRhiShaderStage::Fragment, fragment}});
    QRhiVertexInputLayout layout;
    layout.setBindings({QRhiVertexInputBinding(4 * sizeof(float))});
    layout.setAttributes({QRhiVertexInputAttribute(0, 0, QRhiVertexInputAttribute::Float4, 0)});
    pipeline->setVertexInputLayout(layout);
    pipeline->setShaderResourceBindings(bindings.get());
    pipeline->setRenderPassDescriptor(pass.get());
    if (!pipeline->create())
        return QStringLiteral("the graphics driver rejects Qt Quick's shaders (%1)")
            .arg(QString::fromLatin1(rhi->backendName()));
    return {};
}
#else
QString defaultGraphicsFailure() {
    return {};
}
#endif

SceneGraph applySceneGraphChoice(QString* fallbackReason) {
    const RendererFacts facts = currentRendererFacts();
    SceneGraph choice = chooseSceneGraph(facts);
    if (choice == SceneGraph::QtDefault && !facts.backendChosen) {
        const QString failure = defaultGraphicsFailure();
        if (!failure.isEmpty()) {
            choice = SceneGraph::Software;
            if (fallbackReason)
                *fallbackReason = failure;
        }
    }
    if (choice == SceneGraph::Software)
        QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
    return choice;
}
