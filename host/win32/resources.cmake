# vorla_windows_resources(<target> <version> <build number>): gives a Windows program the
# icon, the version information and the manifest of vorla_wifi.exe.
set(VORLA_WIN32_RESOURCE_DIR "${CMAKE_CURRENT_LIST_DIR}")

function(vorla_windows_resources target version build)
    string(REPLACE "." "," commas "${version}")
    set(VORLA_FILE_VERSION "${commas},${build}")
    set(VORLA_VERSION_TEXT "${version}+${build}")
    set(generated "${CMAKE_CURRENT_BINARY_DIR}/${target}_resources")
    configure_file("${VORLA_WIN32_RESOURCE_DIR}/vorla_version.h.in" "${generated}/vorla_version.h" @ONLY)
    target_sources(${target} PRIVATE "${VORLA_WIN32_RESOURCE_DIR}/vorla_wifi.rc")
    target_include_directories(${target} PRIVATE "${generated}" "${VORLA_WIN32_RESOURCE_DIR}")
    set_property(SOURCE "${VORLA_WIN32_RESOURCE_DIR}/vorla_wifi.rc" APPEND PROPERTY OBJECT_DEPENDS
        "${VORLA_WIN32_RESOURCE_DIR}/vorla_wifi.ico" "${VORLA_WIN32_RESOURCE_DIR}/vorla_wifi.manifest"
        "${generated}/vorla_version.h")
endfunction()
