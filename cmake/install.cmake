# SPDX-License-Identifier: GPL-3.0-or-later
# Installation for Linux desktops: the programs, the desktop entry, the icon,
# the MIME types of the sprite and background files and the thumbnailer.
#   cmake --install BUILD --prefix ~/.local      (one user)
#   sudo cmake --install BUILD --prefix /usr/local   (everyone)
include(GNUInstallDirs)

option(TESSALOOM_UPDATE_DESKTOP_CACHES
  "After installing (without DESTDIR), refresh the MIME, desktop-entry and icon caches of the prefix" ON)

install(TARGETS tessaloom tessaloom-thumbnailer RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
if(TARGET tessaloom-cli)
  install(TARGETS tessaloom-cli RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  # bash-completion loads it on first use, from the prefix's share folder
  # (XDG_DATA_DIRS) or, for ~/.local, from the user's.
  install(FILES ${PROJECT_SOURCE_DIR}/data/bash-completion/tessaloom-cli
    DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions)
endif()

# The desktop entry and the icon are named after the AppStream component id,
# as the freedesktop guidelines ask.
install(FILES ${PROJECT_SOURCE_DIR}/data/tessaloom.svg
  DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps RENAME org.orvalde.tessaloom.svg)
install(FILES ${TESSALOOM_MIME_PACKAGE}
  DESTINATION ${CMAKE_INSTALL_DATADIR}/mime/packages RENAME tessaloom.xml)
# Software centres read it; AppStream names the file after the component id.
install(FILES ${TESSALOOM_METAINFO}
  DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo RENAME org.orvalde.tessaloom.metainfo.xml)

# The desktop entry and the thumbnailer entry name the programs by absolute
# path: a prefix such as ~/.local/bin is often not on the desktop session's
# PATH until the next login, and a TryExec that fails hides the entry. The
# prefix is only known when installing (--prefix), so they are written then.
if(IS_ABSOLUTE "${CMAKE_INSTALL_BINDIR}")
  set(_tessaloom_bindir "${CMAKE_INSTALL_BINDIR}")
else()
  set(_tessaloom_bindir "\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}")
endif()
if(IS_ABSOLUTE "${CMAKE_INSTALL_DATADIR}")
  set(_tessaloom_datadir "${CMAKE_INSTALL_DATADIR}")
else()
  set(_tessaloom_datadir "\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_DATADIR}")
endif()
install(CODE "
  set(TESSALOOM_EXEC \"${_tessaloom_bindir}/tessaloom\")
  set(TESSALOOM_THUMBNAILER_EXEC \"${_tessaloom_bindir}/tessaloom-thumbnailer\")
  foreach(entry \"applications/org.orvalde.tessaloom.desktop\" \"thumbnailers/tessaloom.thumbnailer\")
    get_filename_component(name \"\${entry}\" NAME)
    file(READ \"${TESSALOOM_DATA_DIR}/\${name}.in\" text)
    string(CONFIGURE \"\${text}\" text @ONLY)
    set(target \"\$ENV{DESTDIR}${_tessaloom_datadir}/\${entry}\")
    message(STATUS \"Installing: \${target}\")
    file(WRITE \"\${target}\" \"\${text}\")
    list(APPEND CMAKE_INSTALL_MANIFEST_FILES \"${_tessaloom_datadir}/\${entry}\")
  endforeach()
")

# Packagers stage with DESTDIR and let the package's triggers refresh the
# caches; a direct install refreshes them itself so the types, the icon and
# the "Open With" entry show up at once.
if(TESSALOOM_UPDATE_DESKTOP_CACHES)
  install(CODE "
    if(\"\$ENV{DESTDIR}\" STREQUAL \"\")
      set(data \"${_tessaloom_datadir}\")
      find_program(TESSALOOM_UPDATE_MIME update-mime-database)
      find_program(TESSALOOM_UPDATE_DESKTOP update-desktop-database)
      find_program(TESSALOOM_UPDATE_ICONS gtk-update-icon-cache)
      if(TESSALOOM_UPDATE_MIME)
        execute_process(COMMAND \"\${TESSALOOM_UPDATE_MIME}\" \"\${data}/mime\")
      endif()
      if(TESSALOOM_UPDATE_DESKTOP)
        execute_process(COMMAND \"\${TESSALOOM_UPDATE_DESKTOP}\" -q \"\${data}/applications\")
      endif()
      if(TESSALOOM_UPDATE_ICONS AND EXISTS \"\${data}/icons/hicolor/index.theme\")
        execute_process(COMMAND \"\${TESSALOOM_UPDATE_ICONS}\" -q -t \"\${data}/icons/hicolor\")
      endif()
    endif()
  ")
endif()
