pragma Singleton
import QtQml

// Code points of the bundled Material icon font, by the names the screens use.
QtObject {
    readonly property var codes: ({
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

    // The glyph of an icon name; an unknown name draws nothing.
    function glyph(name) {
        const code = codes[name];
        return code === undefined ? "" : code;
    }
}
