pragma Singleton
import QtQuick
import Vorla

// The screens' translation shortcut: the text of a key in the controller's language. A
// binding that calls t() reads the controller's locale, so it follows a language change.
QtObject {
    function t(key) {
        const language = SessionController.locale;
        return language.length >= 0 ? SessionController.text(key) : key;
    }
}
