# vorla_windows_resources(<target> <version> <build number>): gives a Windows program the
# icon, the version information and the manifest of vorla_wifi.exe.
# vorla_windows_version_info(<target> <version> <build number> <description>): gives a DLL of
# ours its version information.
set(VORLA_WIN32_RESOURCE_DIR "${CMAKE_CURRENT_LIST_DIR}")

function(_vorla_version_header target version build type description)
    string(REPLACE "." "," commas "${version}")
    set(VORLA_FILE_VERSION "${commas},${build}")
    set(VORLA_VERSION_TEXT "${version}+${build}")
    set(VORLA_FILE_TYPE "${type}")
    set(VORLA_FILE_DESCRIPTION "${description}")
    get_target_property(output_name ${target} OUTPUT_NAME)
    if(NOT output_name)
        set(output_name "${target}")
    endif()
    get_target_property(kind ${target} TYPE)
    if(kind STREQUAL "SHARED_LIBRARY")
        set(VORLA_INTERNAL_NAME "${CMAKE_SHARED_LIBRARY_PREFIX}${output_name}")
        set(VORLA_ORIGINAL_FILENAME "${VORLA_INTERNAL_NAME}${CMAKE_SHARED_LIBRARY_SUFFIX}")
    else()
        set(VORLA_INTERNAL_NAME "${output_name}")
        set(VORLA_ORIGINAL_FILENAME "${output_name}${CMAKE_EXECUTABLE_SUFFIX}")
    endif()
    set(generated "${CMAKE_BINARY_DIR}/resources/${target}")
    configure_file("${VORLA_WIN32_RESOURCE_DIR}/vorla_version.h.in" "${generated}/vorla_version.h" @ONLY)
    target_include_directories(${target} PRIVATE "${generated}" "${VORLA_WIN32_RESOURCE_DIR}")
    set(VORLA_GENERATED_VERSION_HEADER "${generated}/vorla_version.h" PARENT_SCOPE)
endfunction()

function(vorla_windows_resources target version build)
    _vorla_version_header(${target} "${version}" "${build}" VFT_APP
        "Vorla Wifi - Moniteur de voucher Hotspot MikroTik")
    set(rc "${VORLA_WIN32_RESOURCE_DIR}/vorla_wifi.rc")
    target_sources(${target} PRIVATE "${rc}")
    set_property(SOURCE "${rc}" TARGET_DIRECTORY ${target} APPEND PROPERTY OBJECT_DEPENDS
        "${VORLA_WIN32_RESOURCE_DIR}/vorla_wifi.ico" "${VORLA_WIN32_RESOURCE_DIR}/vorla_wifi.manifest"
        "${VORLA_WIN32_RESOURCE_DIR}/version_info.rc" "${VORLA_GENERATED_VERSION_HEADER}")
endfunction()

function(vorla_windows_version_info target version build description)
    _vorla_version_header(${target} "${version}" "${build}" VFT_DLL "${description}")
    set(rc "${VORLA_WIN32_RESOURCE_DIR}/version_info.rc")
    target_sources(${target} PRIVATE "${rc}")
    set_property(SOURCE "${rc}" TARGET_DIRECTORY ${target} APPEND PROPERTY OBJECT_DEPENDS
        "${VORLA_GENERATED_VERSION_HEADER}")
endfunction()
