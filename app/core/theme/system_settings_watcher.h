#pragma once

#include <QJSEngine>
#include <QObject>
#include <QSet>
#include <QString>
#include <QTimer>
#include <QVariant>

#include <utility>

// What the classes that follow the system's look share (SystemColorScheme,
// SystemAccessibility): each is one object for the whole program, handed to QML as a
// singleton the engine does not own; it reads the system again when the application's
// palette changes, and on Windows every 2 seconds too (not every setting there comes with a
// Qt event); elsewhere it follows the desktop portal's settings that it names.
class SystemSettingsWatcher : public QObject {
    Q_OBJECT

public:
    // The instance for a QML_SINGLETON's create(): C++ keeps it.
    template <typename T> static T* forQml(T* instance) {
        QJSEngine::setObjectOwnership(instance, QJSEngine::CppOwnership);
        return instance;
    }

protected:
    explicit SystemSettingsWatcher(const char* className);

    // Reads the system's settings again.
    virtual void systemSettingsChanged() = 0;
    // A portal value, as read at start or as announced by a change; unwrapped from the
    // D-Bus variants portals put around it.
    virtual void portalValueChanged(const QString& group, const QString& key,
                                    const QVariant& value) = 0;

    // Reads each (group, key) once from the portal and follows its announced changes; an
    // answer that comes after a change of its key was announced is older, and dropped.
    // Nothing on Windows, nor without a session bus.
    void watchPortal(const QList<std::pair<QString, QString>>& keys);

    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    friend class PortalListener;
    void _portalValue(const QString& group, const QString& key, const QVariant& value,
                      bool announced);

    const char* _className;
    QList<std::pair<QString, QString>> _portalKeys;
    QSet<QString> _announced;
    QTimer _poll;
};
