# SPDX-License-Identifier: GPL-3.0-or-later
# The Debian package, made by CPack from the install rules above:
#   scripts/package.sh           (Release build in build/package, then cpack)
#   cpack --config BUILD/CPackConfig.cmake -G DEB
# The package installs under /usr as "cmake --install --prefix /usr" does;
# the package manager's triggers (shared-mime-info, desktop-file-utils, the
# icon cache, man-db) refresh the caches, so there are no maintainer scripts.
include(GNUInstallDirs)

set(TESSALOOM_PACKAGE_MAINTAINER "Tessaloom maintainers <maintainers@tessaloom.orvalde.org>"
  CACHE STRING "The Maintainer field of the Debian package and the signature of its changelog")

# The package's documents, beside the program's: the copyright in Debian's
# machine-readable form and the changelog, made from the metainfo's release
# notes (which also checks that this version has one).
set(_tessaloom_docdir ${CMAKE_INSTALL_DATADIR}/doc/tessaloom)
install(FILES ${PROJECT_SOURCE_DIR}/data/copyright DESTINATION ${_tessaloom_docdir})
find_program(TESSALOOM_XMLLINT xmllint)
if(TESSALOOM_XMLLINT)
  set(_tessaloom_changelog ${PROJECT_BINARY_DIR}/package/changelog.gz)
  add_custom_command(OUTPUT ${_tessaloom_changelog}
    COMMAND ${CMAKE_COMMAND} -DXMLLINT=${TESSALOOM_XMLLINT} -DMETAINFO=${TESSALOOM_METAINFO}
            -DVERSION=${PROJECT_VERSION} "-DMAINTAINER=${TESSALOOM_PACKAGE_MAINTAINER}" -DOUTPUT=${_tessaloom_changelog}
            -P ${PROJECT_SOURCE_DIR}/cmake/make_changelog.cmake
    DEPENDS ${TESSALOOM_METAINFO} ${PROJECT_SOURCE_DIR}/cmake/make_changelog.cmake
    COMMENT "Writing the package changelog from the release notes"
    VERBATIM)
  add_custom_target(tessaloom_changelog ALL DEPENDS ${_tessaloom_changelog})
  install(FILES ${_tessaloom_changelog} DESTINATION ${_tessaloom_docdir})
else()
  message(WARNING "xmllint not found: no package changelog (scripts/deps.sh installs libxml2-utils)")
endif()

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME tessaloom)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "Orvalde")
set(CPACK_PACKAGE_CONTACT "${TESSALOOM_PACKAGE_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "editor and converter for the sprites of the Creatures games")
set(CPACK_PACKAGE_DESCRIPTION
  "Tessaloom edits and converts the sprite and background files of the Creatures\n"
  "games: S16, C16, S32, BLK, BLK32 and BMP sprite sheets with their HED files.\n"
  "It arranges pictures as the frames of one sprite and saves them byte for byte\n"
  "as the game reads them, previews the frames as an animation, edits the frame\n"
  "list with undo, slices sprite sheets, and finds the values of the game's tint\n"
  "command closest to a hue, saturation and lightness change.\n"
  "\n"
  "The package also holds tessaloom-cli, which converts, inspects, exports and\n"
  "recolours sprites from scripts, and a thumbnailer that shows sprites and\n"
  "backgrounds in file managers.")
string(JOIN "" CPACK_PACKAGE_DESCRIPTION ${CPACK_PACKAGE_DESCRIPTION})
set(CPACK_PACKAGE_HOMEPAGE_URL "https://tessaloom.orvalde.org")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
# Install with DESTDIR into the staging folder, as a packager would: the
# generated entries then name /usr/bin, and the cache refresh of a direct
# install stays off.
set(CPACK_SET_DESTDIR ON)
set(CPACK_INSTALL_PREFIX /usr)
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
  OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION graphics)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_DEBIAN_COMPRESSION_TYPE xz)
# Stripped binaries, their debug information left out: CPack's own dbgsym
# package (CMake 3.25) lists its files under the staging path in md5sums,
# which dpkg and lintian reject.
set(CPACK_STRIP_FILES ON)

include(CPack)
