# The Debian package, made with CPack's DEB generator (scripts/package-deb builds and checks
# it): the program (the application linked in), the desktop entry and the icon
# (host/CMakeLists.txt installs them), the copyright file and the changelog. The shared libraries' packages come from dpkg-shlibdeps; the QML
# modules the screens import are loaded at run time, so they are named here.
include(GNUInstallDirs)

set(VORLA_DEB_MAINTAINER "${VORLA_DEV_NAME} <packages@vorla.example.org>"
    CACHE STRING "Maintainer of the Debian package")
set(VORLA_DEB_VERSION "${PROJECT_VERSION}+${VORLA_BUILD_NUMBER}")
# The changelog's date is the build's (SOURCE_DATE_EPOCH when set, for reproducible packages).
string(TIMESTAMP VORLA_DEB_DATE "%a, %d %b %Y %H:%M:%S +0000" UTC)

set(VORLA_DEB_DOC "${CMAKE_INSTALL_DATADIR}/doc/vorla-wifi")
configure_file("${PROJECT_SOURCE_DIR}/host/linux/debian/changelog.in"
    "${CMAKE_BINARY_DIR}/debian/changelog" @ONLY)
# Debian wants the changelog and the manual page compressed at the highest level, without a name or time stamp.
find_program(VORLA_GZIP gzip REQUIRED)
add_custom_command(OUTPUT "${CMAKE_BINARY_DIR}/debian/changelog.gz"
    COMMAND "${VORLA_GZIP}" -9nkf "${CMAKE_BINARY_DIR}/debian/changelog"
    DEPENDS "${CMAKE_BINARY_DIR}/debian/changelog" VERBATIM)
add_custom_command(OUTPUT "${CMAKE_BINARY_DIR}/debian/vorla_wifi.1.gz"
    COMMAND "${VORLA_GZIP}" -9nc "${PROJECT_SOURCE_DIR}/host/linux/vorla_wifi.1"
            > "${CMAKE_BINARY_DIR}/debian/vorla_wifi.1.gz"
    DEPENDS "${PROJECT_SOURCE_DIR}/host/linux/vorla_wifi.1")
add_custom_target(vorla_deb_docs ALL DEPENDS "${CMAKE_BINARY_DIR}/debian/changelog.gz"
    "${CMAKE_BINARY_DIR}/debian/vorla_wifi.1.gz")
install(FILES "${PROJECT_SOURCE_DIR}/host/linux/debian/copyright"
    "${CMAKE_BINARY_DIR}/debian/changelog.gz" DESTINATION "${VORLA_DEB_DOC}")
install(FILES "${CMAKE_BINARY_DIR}/debian/vorla_wifi.1.gz"
    DESTINATION "${CMAKE_INSTALL_MANDIR}/man1")

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME vorla-wifi)
set(CPACK_PACKAGE_VENDOR "${VORLA_DEV_NAME}")
set(CPACK_PACKAGE_VERSION "${VORLA_DEB_VERSION}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Wi-Fi zone client: voucher login and session monitor")
# The extended description in lines of under 80 characters, as Debian wants it.
string(JOIN "\n" CPACK_PACKAGE_DESCRIPTION
    "Vorla Wifi joins the paid Wi-Fi zone's network by itself, logs the computer in"
    "with a voucher or a member account and follows the session: time left, data"
    "used, plan and expiry, read from the zone's router. It raises alerts before the"
    "time runs out, shows the tariffs and opens the purchase page.")
set(CPACK_PACKAGING_INSTALL_PREFIX "${CMAKE_INSTALL_PREFIX}")
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${VORLA_DEB_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_SECTION net)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "${VORLA_DEV_URL}")
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "qml6-module-qtqml, qml6-module-qtqml-models, \
qml6-module-qtqml-workerscript, qml6-module-qtquick, qml6-module-qtquick-controls, \
qml6-module-qtquick-layouts, qml6-module-qtquick-shapes, qml6-module-qtquick-templates, \
qml6-module-qtquick-window, qt6-qpa-plugins, libqt6sql6-sqlite")
# Wayland desktops, Qt's own texts in French and Malagasy.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "qt6-wayland, qt6-translations-l10n")
include(CPack)
