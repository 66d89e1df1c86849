import QtQuick
import QtQuick.Templates as T

T.Label {
    color: FluentTheme.text
    linkColor: FluentTheme.accent
    font: FluentTheme.bodyMedium
}
