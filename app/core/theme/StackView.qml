import QtQuick
import QtQuick.Templates as T

// Pages slide in a little from the right and fade, as on a phone.
T.StackView {
    id: control

    popEnter: Transition {
        NumberAnimation { property: "x"; from: -control.width * 0.1; to: 0; duration: FluentTheme.duration(150); easing.type: Easing.OutCubic }
        NumberAnimation { property: "opacity"; from: 0; to: 1; duration: FluentTheme.duration(150) }
    }
    popExit: Transition {
        NumberAnimation { property: "x"; from: 0; to: control.width * 0.25; duration: FluentTheme.duration(150); easing.type: Easing.OutCubic }
        NumberAnimation { property: "opacity"; from: 1; to: 0; duration: FluentTheme.duration(150) }
    }
    pushEnter: Transition {
        NumberAnimation { property: "x"; from: control.width * 0.25; to: 0; duration: FluentTheme.duration(150); easing.type: Easing.OutCubic }
        NumberAnimation { property: "opacity"; from: 0; to: 1; duration: FluentTheme.duration(150) }
    }
    pushExit: Transition {
        NumberAnimation { property: "opacity"; from: 1; to: 0; duration: FluentTheme.duration(150) }
    }
    replaceEnter: pushEnter
    replaceExit: pushExit
}
