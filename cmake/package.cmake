# The Debian package (`make package`): the program in /usr/bin, its desktop
# entry, its icon at every size the desktop asks for, its AppStream metainfo.
# Built by CPack from the build tree's packaged program (optimised, without the
# development switch, stripped); dpkg-shlibdeps works out what it needs, but
# for libcurl (below).

# The icon is drawn from the same geometry as the window's own icon and
# rendered at each size, rather than one bitmap scaled.
find_program(QM_RSVG_CONVERT rsvg-convert REQUIRED)
set(QM_ICON_SVG ${CMAKE_SOURCE_DIR}/packaging/com.varnel.quillmere.svg)
set(QM_ICON_SIZES 16 24 32 48 64 128 256)
set(QM_ICON_PNGS)
foreach(size ${QM_ICON_SIZES})
  set(png ${CMAKE_BINARY_DIR}/packaging/icons/${size}x${size}/apps/com.varnel.quillmere.png)
  add_custom_command(OUTPUT ${png}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/packaging/icons/${size}x${size}/apps
    COMMAND ${QM_RSVG_CONVERT} -w ${size} -h ${size} -o ${png} ${QM_ICON_SVG}
    DEPENDS ${QM_ICON_SVG}
    VERBATIM)
  list(APPEND QM_ICON_PNGS ${png})
endforeach()
add_custom_target(qm_icons ALL DEPENDS ${QM_ICON_PNGS})

configure_file(${CMAKE_SOURCE_DIR}/packaging/com.varnel.quillmere.metainfo.xml
  ${CMAKE_BINARY_DIR}/packaging/com.varnel.quillmere.metainfo.xml @ONLY)

install(TARGETS quillmere_packaged RUNTIME DESTINATION bin)
install(FILES ${CMAKE_SOURCE_DIR}/packaging/com.varnel.quillmere.desktop DESTINATION share/applications)
install(FILES ${CMAKE_BINARY_DIR}/packaging/com.varnel.quillmere.metainfo.xml DESTINATION share/metainfo)
install(FILES ${QM_ICON_SVG} DESTINATION share/icons/hicolor/scalable/apps)
install(DIRECTORY ${CMAKE_BINARY_DIR}/packaging/icons/ DESTINATION share/icons/hicolor)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME quillmere)
set(CPACK_PACKAGE_VENDOR Varnel)
set(CPACK_PACKAGE_CONTACT Varnel)
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "A super light weight League of Legends companion")
# Below the summary line; CPack indents each line.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
  "It runs beside the League client, follows champion select live, writes\nrune pages and summoner spells into the client, and shows builds,\nmatchups, pick suggestions, a tier list and player profiles.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The system's certificate store, for the public static-data hosts.
set(CPACK_DEBIAN_PACKAGE_DEPENDS ca-certificates)
# libcurl is opened at its first use, not linked, so the library scan does
# not see it: its package is named here, as the build machine calls it.
get_target_property(QM_CURL_LIB CURL::libcurl LOCATION)
get_filename_component(QM_CURL_FILE ${QM_CURL_LIB} REALPATH)
execute_process(COMMAND dpkg-query -S ${QM_CURL_FILE} OUTPUT_VARIABLE QM_CURL_OWNER
  OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET RESULT_VARIABLE QM_CURL_QUERY)
if(QM_CURL_QUERY EQUAL 0 AND QM_CURL_OWNER MATCHES "^([^:,]+)")
  string(APPEND CPACK_DEBIAN_PACKAGE_DEPENDS ", ${CMAKE_MATCH_1}")
else()
  message(FATAL_ERROR "no package owns ${QM_CURL_FILE}: the Debian package could not name libcurl's")
endif()
set(CPACK_STRIP_FILES ON)
include(CPack)
