# The Debian package, built by CPack's DEB generator from the same install rules a user's
# `cmake --install` runs, with dpkg-shlibdeps computing the shared-library dependencies.
# scripts/package builds it (cpack --preset package) and tests it (ctest --preset package).

set(STICKPOSE_MAINTAINER "stickpose maintainers <maintainers@users.noreply.c-seed-a2d9a460.example>"
    CACHE STRING "Maintainer field of the Debian package")

# What Debian wants under /usr/share/doc of every package. The changelog's entry is for the
# project version, so the package and its changelog cannot disagree.
set(debian_doc ${PROJECT_BINARY_DIR}/debian-doc)
configure_file(${PROJECT_SOURCE_DIR}/packaging/changelog.in ${debian_doc}/changelog @ONLY)
add_custom_command(OUTPUT ${debian_doc}/changelog.gz
  COMMAND gzip -9nkf ${debian_doc}/changelog
  DEPENDS ${debian_doc}/changelog
  COMMENT "Compressing the package changelog"
  VERBATIM)
add_custom_target(stickpose_debian_changelog ALL DEPENDS ${debian_doc}/changelog.gz)
# The copyright file holds LICENSE as Debian's format wants it: the notice's holders on the
# Copyright line, the permission text below, each line indented, a blank line as " .".
file(READ ${PROJECT_SOURCE_DIR}/LICENSE licence)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/LICENSE)
string(REGEX MATCH "Copyright \\(c\\) ([^\n]*)" _ "${licence}")
set(STICKPOSE_COPYRIGHT "${CMAKE_MATCH_1}")
string(FIND "${licence}" "Permission is hereby granted" start)
string(SUBSTRING "${licence}" ${start} -1 licence)
string(STRIP "${licence}" licence)
string(REPLACE "\n\n" "\n.\n" licence "${licence}")
string(REPLACE "\n" "\n " licence "${licence}")
set(STICKPOSE_LICENSE_TEXT " ${licence}")
configure_file(${PROJECT_SOURCE_DIR}/packaging/copyright.in ${debian_doc}/copyright @ONLY)
include(GNUInstallDirs)
install(FILES ${debian_doc}/copyright ${debian_doc}/changelog.gz DESTINATION ${CMAKE_INSTALL_DOCDIR})

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME stickpose)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGE_CONTACT "${STICKPOSE_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${STICKPOSE_MAINTAINER}")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION graphics)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "${PROJECT_DESCRIPTION}")
# CPack puts the summary on the Description line and this below it.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "One window with a scene of figures, at first two: a manikin of eleven
segments with a disc for a head, and a chain of six equal segments; add,
duplicate, scale and remove figures, up to 100. Drag a joint to turn its
segment, hold Caps Lock or B to bend it into an arc of the same length, drag
a root handle to move a whole figure. The title shows the segment's direction and bend.
Hold Ctrl and drag a hand or a foot to put it where it should go; Ctrl+Z
undoes a drag, Ctrl+C copies the picture and the pose, Ctrl+V pastes a pose.
Ctrl+S saves the scene to a file, which the file manager opens again with
the program, and Ctrl+E exports the picture as PNG or SVG.")
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Qt loads its window-system plugins at run time, so dpkg-shlibdeps cannot see them. The X11 one
# comes with libqt6gui6; without the Wayland one Qt falls back to X11 with a warning.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-wayland")
include(CPack)

if(STICKPOSE_PACKAGE_TEST)
  enable_testing()
  execute_process(COMMAND dpkg --print-architecture OUTPUT_VARIABLE deb_arch
                  OUTPUT_STRIP_TRAILING_WHITESPACE)
  set(STICKPOSE_DEB ${PROJECT_BINARY_DIR}/stickpose_${PROJECT_VERSION}_${deb_arch}.deb)
  add_subdirectory(tests/package)
endif()
