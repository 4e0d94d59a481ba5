# What makes the program a desktop citizen: the window icon compiled into the executable, and the
# menu entry, icons for the icon theme, AppStream metainfo and man page it installs, with the file
# type of saved scenes and its icon. Included from app/CMakeLists.txt once the stickpose target
# exists.

# The AppStream id must never change once published.
set(STICKPOSE_APP_ID "org.example.stickpose" CACHE STRING "AppStream component id")

set(desktop_dir ${PROJECT_SOURCE_DIR}/desktop)
set(icon_sizes 16 22 24 32 48 64 128 256)

# The window icon: PNGs, since Debian's Qt has no SVG image plugin unless one is installed.
set(icon_files "")
foreach(size IN LISTS icon_sizes)
  list(APPEND icon_files ${desktop_dir}/icons/stickpose-${size}.png)
endforeach()
qt_add_resources(stickpose stickpose_icons PREFIX / BASE ${desktop_dir} FILES ${icon_files})

# A release entry for the project version, so a version bump cannot ship stale metainfo.
file(READ ${desktop_dir}/stickpose.metainfo.xml.in metainfo)
if(NOT metainfo MATCHES "<release version=\"${PROJECT_VERSION}\"")
  message(FATAL_ERROR "desktop/stickpose.metainfo.xml.in has no release ${PROJECT_VERSION}")
endif()
configure_file(${desktop_dir}/stickpose.metainfo.xml.in
               ${CMAKE_CURRENT_BINARY_DIR}/${STICKPOSE_APP_ID}.metainfo.xml @ONLY)
configure_file(${desktop_dir}/stickpose.1.in ${CMAKE_CURRENT_BINARY_DIR}/stickpose.1 @ONLY)

# Debian installs man pages compressed; -n keeps the date out, so the file is reproducible.
add_custom_command(OUTPUT ${CMAKE_CURRENT_BINARY_DIR}/stickpose.1.gz
  COMMAND gzip -9nkf ${CMAKE_CURRENT_BINARY_DIR}/stickpose.1
  DEPENDS ${CMAKE_CURRENT_BINARY_DIR}/stickpose.1
  COMMENT "Compressing the man page"
  VERBATIM)
add_custom_target(stickpose_man ALL DEPENDS ${CMAKE_CURRENT_BINARY_DIR}/stickpose.1.gz)

# The menu starts the program by its absolute path: a prefix such as ~/.local/bin is on PATH only
# from the next login, and the entry must work right after installing. The path is known only at
# install time (cmake --install --prefix, or the package's /usr), so the entry is written then.
install(CODE "
  set(STICKPOSE_EXEC \"\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/stickpose\")
  configure_file(\"${desktop_dir}/stickpose.desktop.in\"
                 \"${CMAKE_CURRENT_BINARY_DIR}/stickpose.desktop\" @ONLY)")
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/stickpose.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${desktop_dir}/stickpose.svg
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
foreach(size IN LISTS icon_sizes)
  install(FILES ${desktop_dir}/icons/stickpose-${size}.png
          DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps
          RENAME stickpose.png)
endforeach()

# Saved scenes as a file type of their own, application/x-stickpose: *.stickpose, or a pose text
# by its first lines. A file manager shows them with their own icon (the PNGs are the SVG
# rendered at each size) and opens them with the program. Debian's triggers update the MIME
# database of a package; scripts/install updates that of its prefix.
install(FILES ${desktop_dir}/stickpose-mime.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/mime/packages
        RENAME stickpose.xml)
install(FILES ${desktop_dir}/application-x-stickpose.svg
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/mimetypes)
foreach(size IN LISTS icon_sizes)
  install(FILES ${desktop_dir}/icons/application-x-stickpose-${size}.png
          DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/mimetypes
          RENAME application-x-stickpose.png)
endforeach()
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/${STICKPOSE_APP_ID}.metainfo.xml
        DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/stickpose.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
