# What `cmake --install` puts on a machine, and the Debian package CPack makes of it (the
# `package` target; scripts/package builds one from a release tree): the program, whose page
# scripts are inside it, its desktop entry and icons, its manual page and the package's documents.
# The stand-in service is for development and tests only and installs nothing.

include(GNUInstallDirs)

set(ZINDLE_APP_ID com.zindle.desktop)
set(ZINDLE_PACKAGE_MAINTAINER "Zindle desktop team <desktop@zindle.com>" CACHE STRING
    "The Debian package's Maintainer field")
# The hicolor theme's usual fixed sizes; the SVG serves every other size.
set(ZINDLE_ICON_SIZES 16 24 32 48 64 128 256 512)

find_program(RSVG_CONVERT rsvg-convert REQUIRED)
find_program(GZIP_EXECUTABLE gzip REQUIRED)

set(packaging_src ${CMAKE_SOURCE_DIR}/packaging)
set(packaging_out ${CMAKE_BINARY_DIR}/packaging)

# A new version needs its changelog entry: the package would otherwise describe the last one.
file(STRINGS ${packaging_src}/changelog changelog_head LIMIT_COUNT 1)
if(NOT changelog_head MATCHES "^zindle-desktop \\(${PROJECT_VERSION}\\) ")
  message(FATAL_ERROR "packaging/changelog does not start with an entry for ${PROJECT_VERSION}")
endif()

set(icon_svg ${packaging_src}/${ZINDLE_APP_ID}.svg)
set(package_files "")
foreach(size IN LISTS ZINDLE_ICON_SIZES)
  set(png ${packaging_out}/icons/${size}/${ZINDLE_APP_ID}.png)
  add_custom_command(OUTPUT ${png}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${packaging_out}/icons/${size}
    COMMAND ${RSVG_CONVERT} --width=${size} --height=${size} --output=${png} ${icon_svg}
    DEPENDS ${icon_svg}
    COMMENT "Drawing the ${size}-pixel icon" VERBATIM)
  list(APPEND package_files ${png})
  install(FILES ${png} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps)
endforeach()

# Debian keeps manual pages and changelogs compressed; -n leaves out the time stamp, so that the
# same sources make the same package.
configure_file(${packaging_src}/zindle_desktop.1.in ${packaging_out}/zindle_desktop.1 @ONLY)
configure_file(${packaging_src}/changelog ${packaging_out}/changelog COPYONLY)
foreach(doc zindle_desktop.1 changelog)
  add_custom_command(OUTPUT ${packaging_out}/${doc}.gz
    COMMAND ${GZIP_EXECUTABLE} -9 -n -k -f ${packaging_out}/${doc}
    DEPENDS ${packaging_out}/${doc} VERBATIM)
  list(APPEND package_files ${packaging_out}/${doc}.gz)
endforeach()
add_custom_target(package_files ALL DEPENDS ${package_files})

set(CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
install(TARGETS zindle_desktop RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${packaging_src}/${ZINDLE_APP_ID}.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${icon_svg} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
install(FILES ${packaging_out}/zindle_desktop.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)

set(CPACK_PACKAGE_NAME zindle-desktop)
install(FILES ${packaging_src}/copyright ${packaging_out}/changelog.gz
        DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/${CPACK_PACKAGE_NAME})

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_VENDOR Zindle)
set(CPACK_PACKAGE_CONTACT "${ZINDLE_PACKAGE_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "desktop client of the Zindle job-application service")
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
"Its window shows the service's website; employer application sites open as
tabs inside it. On an application form, one button fills the form from an
application profile kept only on this computer, reads every value back, never
submits, and ends with a review of what was filled.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION web)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# The runtime libraries as dpkg-shlibdeps finds them from the program's own links (WebKitGTK,
# GTK, libcurl, OpenSSL and what they stand on), with the versions the build used as minimums.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_COMPRESSION_TYPE xz)
set(CPACK_STRIP_FILES ON)
include(CPack)
