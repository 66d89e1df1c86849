pragma Singleton
import QtQuick
import Vorla

// The screens' translation shortcut: the text of a key in the settings' language. A
// binding that calls t() reads AppSettings.locale, so it follows a language change.
QtObject {
    function t(key) {
        const language = AppSettings.locale;
        return language.length >= 0 ? AppSettings.text(key) : key;
    }
}
