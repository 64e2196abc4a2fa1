# cpack -G DEB: three packages from one build, as Debian splits a program
# with a library. veradin-player holds the programs with their manuals,
# desktop entry, AppStream metadata and icon; libveradin-player3 the engine
# library; libveradin-player-dev its header, link, pkg-config file and CMake
# package. The dependencies on system libraries come from the files
# themselves (dpkg-shlibdeps); the QML modules and image plugins the window
# loads at run time are named here, and checked against the QML imports by
# packaging/tests.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME veradin-player)
set(CPACK_PACKAGE_VENDOR Veradin)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "${VERADIN_PACKAGE_MAINTAINER}")
set(CPACK_PACKAGE_DIRECTORY ${PROJECT_BINARY_DIR}/packages)
# Installed under /usr, the prefix the .pc file names: staged through
# DESTDIR, so that the install runs with the prefix the packages use.
set(CPACK_SET_DESTDIR ON)
set(CPACK_INSTALL_PREFIX /usr)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_ALL programs library development)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SOURCE veradin-player)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "${VERADIN_HOMEPAGE}")
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The programs' link to the engine library resolves in the build tree; the
# dependency on its package comes from the component dependencies below.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS_PRIVATE_DIRS ${PROJECT_BINARY_DIR}/engine/api)
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS ON)
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS_POLICY ">=")
set(CPACK_DEBIAN_ENABLE_COMPONENT_DEPENDS ON)

foreach(component IN ITEMS programs library development)
  string(TOUPPER ${component} upper)
  set(CPACK_DEBIAN_${upper}_PACKAGE_NAME ${VERADIN_PACKAGE_${component}})
endforeach()

set(CPACK_DEBIAN_PROGRAMS_PACKAGE_SECTION video)
set(CPACK_DEBIAN_PROGRAMS_PACKAGE_DEPENDS
  "qml-module-qtquick2, qml-module-qtquick-window2, qml-module-qtquick-layouts, \
qml-module-qtquick-controls2, qml-module-qtquick-templates2, qml-module-qtquick-controls, \
qml-module-qtquick-dialogs, qml-module-qtmultimedia, qml-module-qtgraphicaleffects, \
qml-module-qt-labs-settings, libqt5svg5")
set(CPACK_COMPONENT_PROGRAMS_DESCRIPTION
  "player of court hearing recordings with notes and transcripts
Veradin Player plays back the recordings of court hearings (Ogg, Matroska
and WebM with up to 256 microphone channels and a camera picture): it mixes
the microphones with a volume and mute for each, plays at half, normal and
double speed without a change of pitch, and shows time-stamped notes and
transcripts beside the recording. The window speaks Polish.
.
This package holds the desktop program veradin-player-gui and the command
line tool veradin-cli, which plays, describes and renders recordings.")

set(CPACK_DEBIAN_LIBRARY_PACKAGE_SECTION libs)
# libc's trigger updates the loader's cache once per dpkg run.
set(CPACK_DEBIAN_LIBRARY_PACKAGE_CONTROL_EXTRA ${CMAKE_CURRENT_SOURCE_DIR}/debian/triggers)
set(CPACK_COMPONENT_LIBRARY_DESCRIPTION
  "Veradin Player engine library
The engine of Veradin Player reads Ogg, Matroska and WebM hearing recordings,
decodes their sound (Opus, Vorbis, Speex, PCM) and picture (Theora, Dirac,
VP8, VP9), mixes the microphone channels into one and plays them through
PortAudio at half, normal or double speed without a change of pitch, handing
every picture to the program through a callback.
.
This package holds the shared library.")

set(CPACK_DEBIAN_DEVELOPMENT_PACKAGE_SECTION libdevel)
set(CPACK_COMPONENT_DEVELOPMENT_DESCRIPTION
  "Veradin Player engine library - development files
The engine of Veradin Player plays multi-channel hearing recordings through
a plain C interface.
.
This package holds the header veradin_player.h, pkg-config's file
veradin-player.pc and the CMake package VeradinPlayer for building programs
against the engine.")

include(CPack)
cpack_add_component(library)
cpack_add_component(programs DEPENDS library)
cpack_add_component(development DEPENDS library)
