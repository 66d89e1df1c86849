pragma Singleton
import QtQuick

// The icons by the names the screens use: Windows 11's own Segoe Fluent Icons where the
// system has the font (looked up once, at start), the bundled Material icon font otherwise.
// Both tables hold the same names.
QtObject {
    readonly property bool systemIcons: hasFamily("Segoe Fluent Icons")
    readonly property string family: systemIcons ? "Segoe Fluent Icons" : FluentTheme.iconFont

    // Code points of Segoe Fluent Icons, as Microsoft's icon list gives them.
    readonly property var fluent: ({
        "apps": "\ue71d",
        "arrow_downward": "\ue74b",
        "arrow_upward": "\ue74a",
        "arrow_back": "\ue72b",
        "arrow_drop_down": "\ue70d",
        "badge": "\uf427",
        "bedtime": "\ue708",
        "camera": "\ue722",
        "check": "\ue73e",
        "check_circle": "\ue930",
        "cloud_off": "\ue7ba",
        "code": "\ue943",
        "data_usage": "\ue791",
        "document_scanner": "\ue8fe",
        "download": "\ue896",
        "event_busy": "\ue787",
        "group": "\ue716",
        "history": "\ue81c",
        "hourglass": "\ue916",
        "info": "\ue946",
        "info_outline": "\ue946",
        "key": "\ue8d7",
        "lan": "\ue839",
        "language": "\uf2b7",
        "location_off": "\ue81d",
        "lock": "\ue72e",
        "logout": "\uf3b1",
        "monitor_heart": "\ue95e",
        "network_check": "\ue703",
        "open_in_new": "\ue8a7",
        "play_arrow": "\ue768",
        "public": "\ue774",
        "push_pin": "\ue718",
        "qr_code_scanner": "\ued14",
        "refresh": "\ue72c",
        "router": "\ue968",
        "sensors": "\ue704",
        "settings": "\ue713",
        "shopping_bag": "\ue719",
        "speed": "\uec4a",
        "timer": "\uec92",
        "tune": "\ue713",
        "unfold_less": "\ue70e",
        "unfold_more": "\ue70d",
        "upload": "\ue898",
        "widgets": "\ueca5",
        "wifi": "\ue701",
        "wifi_off": "\uf384",
        "wifi_password": "\ue8d7",
        "wifi_tethering": "\ue88a"
    })

    // Code points of the bundled Material icon font.
    readonly property var material: ({
        "apps": "\ue5c3",
        "arrow_downward": "\ue5db",
        "arrow_upward": "\ue5d8",
        "arrow_back": "\ue5c4",
        "arrow_drop_down": "\ue5c5",
        "badge": "\uea67",
        "bedtime": "\uef44",
        "camera": "\ue412",
        "check": "\ue5ca",
        "check_circle": "\ue86c",
        "cloud_off": "\ue2c1",
        "code": "\ue86f",
        "data_usage": "\ue1af",
        "document_scanner": "\ue5fa",
        "download": "\uf090",
        "event_busy": "\ue615",
        "group": "\ue7ef",
        "history": "\ue889",
        "hourglass": "\uea5c",
        "info": "\ue88e",
        "info_outline": "\ue88f",
        "key": "\ue73c",
        "lan": "\ueb2f",
        "language": "\ue894",
        "location_off": "\ue0c7",
        "lock": "\ue897",
        "logout": "\ue9ba",
        "monitor_heart": "\ueaa2",
        "network_check": "\ue640",
        "open_in_new": "\ue89e",
        "play_arrow": "\ue037",
        "public": "\ue80b",
        "push_pin": "\uf10d",
        "qr_code_scanner": "\uf206",
        "refresh": "\ue5d5",
        "router": "\ue328",
        "sensors": "\ue51e",
        "settings": "\ue8b8",
        "shopping_bag": "\uf1cc",
        "speed": "\ue9e4",
        "timer": "\ue425",
        "tune": "\ue429",
        "unfold_less": "\ue5d6",
        "unfold_more": "\ue5d7",
        "upload": "\uf09b",
        "widgets": "\ue1bd",
        "wifi": "\ue63e",
        "wifi_off": "\ue648",
        "wifi_password": "\ueb6b",
        "wifi_tethering": "\ue1e2"
    })

    function hasFamily(name) {
        const families = Qt.fontFamilies();
        for (let i = 0; i < families.length; ++i) {
            if (families[i] === name)
                return true;
        }
        return false;
    }

    // The glyph of an icon name; an unknown name draws nothing.
    function glyph(name) {
        const code = (systemIcons ? fluent : material)[name];
        return code === undefined ? "" : code;
    }
}
