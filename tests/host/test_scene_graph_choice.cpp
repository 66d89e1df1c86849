/*
 * Checks the choice between Qt's default scene graph and the software one as a table of three
 * facts, and then that an explicit backend is read from the environment. The table passes its
 * facts in directly, so no row depends on the machine's GPU.
 */
#include "scene_graph_choice.h"

#include <QtTest>

Q_DECLARE_METATYPE(SceneGraph)

class TestSceneGraphChoice : public QObject {
    Q_OBJECT

private slots:
    void chooses_data() {
        QTest::addColumn<bool>("backendChosen");
        QTest::addColumn<bool>("softwareGlForced");
        QTest::addColumn<bool>("hardwareRenderer");
        QTest::addColumn<SceneGraph>("expected");
        QTest::newRow("a GPU") << false << false << true << SceneGraph::QtDefault;
        QTest::newRow("no GPU") << false << false << false << SceneGraph::Software;
        // Forced emulation outweighs a renderer reported as hardware.
        QTest::newRow("Mesa told to emulate") << false << true << true << SceneGraph::Software;
        // The user's own choice wins, also where the program would choose otherwise.
        QTest::newRow("chosen, no GPU") << true << false << false << SceneGraph::QtDefault;
        QTest::newRow("chosen, emulated") << true << true << true << SceneGraph::QtDefault;
    }
    void chooses() {
        QFETCH(bool, backendChosen);
        QFETCH(bool, softwareGlForced);
        QFETCH(bool, hardwareRenderer);
        QFETCH(SceneGraph, expected);
        QCOMPARE(chooseSceneGraph({backendChosen, softwareGlForced, hardwareRenderer}), expected);
    }

    void anExplicitBackendIsSeen() {
        // Each variable is set alone, since either one must count; both are unset at the end so
        // that the last check sees neither.
        qputenv("QSG_RHI_BACKEND", "opengl");
        QVERIFY(currentRendererFacts().backendChosen);
        qunsetenv("QSG_RHI_BACKEND");
        qputenv("QT_QUICK_BACKEND", "software");
        QVERIFY(currentRendererFacts().backendChosen);
        qunsetenv("QT_QUICK_BACKEND");
        QVERIFY(!currentRendererFacts().backendChosen);
    }
};

QTEST_APPLESS_MAIN(TestSceneGraphChoice)
#include "test_scene_graph_choice.moc"
