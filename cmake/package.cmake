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

set(TESSALOOM_PACKAGE_REVISION 1 CACHE STRING
  "The Debian revision of the package: 1 for each new version, one more for each change of the packaging alone")
set(TESSALOOM_PACKAGE_DISTRIBUTION bookworm CACHE STRING "The distribution the package is built for")

# The package's documents, beside the program's: the copyright in Debian's
# machine-readable form and the changelog, made from the release notes in
# NEWS.md (which also checks that this version has a section there) and
# dated by the build's source date.
set(_tessaloom_docdir ${CMAKE_INSTALL_DATADIR}/doc/tessaloom)
install(FILES ${PROJECT_SOURCE_DIR}/data/copyright DESTINATION ${_tessaloom_docdir})
set(_tessaloom_changelog ${PROJECT_BINARY_DIR}/package/changelog.Debian.gz)
add_custom_command(OUTPUT ${_tessaloom_changelog}
  COMMAND ${CMAKE_COMMAND} -DNEWS=${TESSALOOM_NEWS} -DVERSION=${PROJECT_VERSION}
          -DREVISION=${TESSALOOM_PACKAGE_REVISION} -DDISTRIBUTION=${TESSALOOM_PACKAGE_DISTRIBUTION}
          "-DMAINTAINER=${TESSALOOM_PACKAGE_MAINTAINER}" -DEPOCH_FILE=${TESSALOOM_SOURCE_DATE_EPOCH}
          -DOUTPUT=${_tessaloom_changelog} -P ${PROJECT_SOURCE_DIR}/cmake/make_changelog.cmake
  DEPENDS ${TESSALOOM_NEWS} ${TESSALOOM_SOURCE_DATE_EPOCH} tessaloom_source_date_epoch
          ${PROJECT_SOURCE_DIR}/cmake/make_changelog.cmake ${PROJECT_SOURCE_DIR}/cmake/news.cmake
  COMMENT "Writing the package changelog from NEWS.md"
  VERBATIM)
add_custom_target(tessaloom_changelog ALL DEPENDS ${_tessaloom_changelog})
install(FILES ${_tessaloom_changelog} DESTINATION ${_tessaloom_docdir})

# The rest is the package's own, when it is asked for.
if(NOT TESSALOOM_PACKAGE)
  return()
endif()

# The XML files the package ships are checked to be well-formed as they are
# made, so no package holds one that the desktop would refuse.
find_program(TESSALOOM_XMLLINT xmllint)
if(NOT TESSALOOM_XMLLINT)
  message(FATAL_ERROR "xmllint not found: the package's XML files are checked with it "
                      "(scripts/deps.sh --package installs it); -DTESSALOOM_PACKAGE=OFF builds without the package")
endif()
set(_tessaloom_xml_checked ${PROJECT_BINARY_DIR}/package/xml-checked)
set(_tessaloom_xml_files ${TESSALOOM_MIME_PACKAGE} ${TESSALOOM_METAINFO} ${PROJECT_SOURCE_DIR}/data/tessaloom.svg)
add_custom_command(OUTPUT ${_tessaloom_xml_checked}
  COMMAND ${TESSALOOM_XMLLINT} --noout ${_tessaloom_xml_files}
  COMMAND ${CMAKE_COMMAND} -E touch ${_tessaloom_xml_checked}
  DEPENDS ${_tessaloom_xml_files} tessaloom_data_files
  COMMENT "Checking the package's XML files"
  VERBATIM)
add_custom_target(tessaloom_package_xml ALL DEPENDS ${_tessaloom_xml_checked})

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME tessaloom)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_DEBIAN_PACKAGE_RELEASE ${TESSALOOM_PACKAGE_REVISION})
set(CPACK_PACKAGE_VENDOR "Orvalde")
set(CPACK_PACKAGE_CONTACT "${TESSALOOM_PACKAGE_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "editor and converter for the sprites of the Creatures games")
# One paragraph a line; the formats are filled in and the lines wrapped when
# packing (cmake/package_config.cmake), after the build wrote the lists.
set(CPACK_PACKAGE_DESCRIPTION
  "Tessaloom edits and converts the sprite and background files of the Creatures "
  "games: @TESSALOOM_FORMAT_PROSE@. It arranges pictures as the frames of one "
  "sprite and saves them byte for byte as the game reads them, previews the frames "
  "as an animation, edits the frame list with undo, slices sprite sheets, and finds "
  "the values of the game's tint command closest to a hue, saturation and lightness "
  "change.\n"
  "The package also holds tessaloom-cli, which converts, inspects, exports and "
  "recolours sprites from scripts, and a thumbnailer that shows sprites and "
  "backgrounds in file managers.")
string(JOIN "" CPACK_PACKAGE_DESCRIPTION ${CPACK_PACKAGE_DESCRIPTION})
set(TESSALOOM_PACKAGE_CONFIG ${PROJECT_BINARY_DIR}/package/package_config.cmake)
configure_file(${PROJECT_SOURCE_DIR}/cmake/package_config.cmake.in ${TESSALOOM_PACKAGE_CONFIG} @ONLY)
set(CPACK_PROJECT_CONFIG_FILE ${TESSALOOM_PACKAGE_CONFIG})
set(CPACK_PACKAGE_HOMEPAGE_URL "${PROJECT_HOMEPAGE_URL}")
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
