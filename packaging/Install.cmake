# What `cmake --install` puts under the prefix, and the Debian package CPack makes of it
# (`cpack -G DEB` in the build folder, or `make package`).
#
# The program finds its content at <prefix>/share/wildkin/content, beside where it is installed,
# and keeps everything it writes in the data folder ($XDG_DATA_HOME/wildkin), never under the prefix.
include(GNUInstallDirs)
set(CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

# The version is written in three places a player sees; they must agree.
file(STRINGS ${PROJECT_SOURCE_DIR}/packaging/changelog wk_changelog_top LIMIT_COUNT 1)
file(READ ${PROJECT_SOURCE_DIR}/packaging/io.wildkin.Wildkin.metainfo.xml wk_metainfo)
string(REGEX MATCH "<release version=\"([^\"]+)\"" wk_release "${wk_metainfo}")
set(wk_release ${CMAKE_MATCH_1})
if(NOT wk_changelog_top MATCHES "^wildkin \\(${PROJECT_VERSION}\\) " OR NOT wk_release STREQUAL PROJECT_VERSION)
  message(FATAL_ERROR "wildkin ${PROJECT_VERSION}: packaging/changelog starts with \"${wk_changelog_top}\" "
                      "and the metainfo's newest release is ${wk_release}; give both the new version")
endif()

install(TARGETS wildkin RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})

# Content only the tests and the source tree's tools use: the fixture levels, the ad settings of
# the tests, the terrains of fixture levels, and the folder wildkin-adserver serves (the sample ad
# document and its pictures; the game downloads those, it never reads them from here).
set(WK_SOURCE_ONLY_CONTENT
    scenes/tests
    ads/networks-fixture.json
    ads/remote-tests.json
    ads/AdsXML
    ads/promo
    textures/race_hills.pgm
    textures/render_stress_terrain.pgm)
set(wk_excludes)
foreach(rel ${WK_SOURCE_ONLY_CONTENT})
  string(REPLACE "." "\\." rel_re "${rel}")
  list(APPEND wk_excludes REGEX "/content/${rel_re}$" EXCLUDE)
endforeach()
install(DIRECTORY content/ DESTINATION ${CMAKE_INSTALL_DATADIR}/wildkin/content ${wk_excludes})

install(FILES packaging/io.wildkin.Wildkin.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES packaging/io.wildkin.Wildkin.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
# 48, 64, 128 and 256 pixels, drawn by tools/make_icons.py.
install(DIRECTORY packaging/icons/hicolor DESTINATION ${CMAKE_INSTALL_DATADIR}/icons)

# The licence and the release notes, where Debian keeps them (gzip -9n, so every build has the
# same bytes).
install(FILES packaging/copyright DESTINATION ${CMAKE_INSTALL_DOCDIR})
find_program(WK_GZIP gzip REQUIRED)
add_custom_command(OUTPUT ${CMAKE_BINARY_DIR}/changelog.gz
                   COMMAND ${WK_GZIP} -9 -n -c ${PROJECT_SOURCE_DIR}/packaging/changelog > changelog.gz
                   DEPENDS ${PROJECT_SOURCE_DIR}/packaging/changelog
                   WORKING_DIRECTORY ${CMAKE_BINARY_DIR})
add_custom_target(wildkin-changelog ALL DEPENDS ${CMAKE_BINARY_DIR}/changelog.gz)
install(FILES ${CMAKE_BINARY_DIR}/changelog.gz DESTINATION ${CMAKE_INSTALL_DOCDIR})

# The manual page, written from `wildkin --help` once the program is built (in a sanitizer build
# too, where the leak check is off for that run: the tests check the installed files).
find_package(Python3 COMPONENTS Interpreter)
if(Python3_Interpreter_FOUND)
  add_custom_command(OUTPUT ${CMAKE_BINARY_DIR}/wildkin.6 ${CMAKE_BINARY_DIR}/wildkin.6.gz
                     COMMAND ${CMAKE_COMMAND} -E env ASAN_OPTIONS=detect_leaks=0
                             $<TARGET_FILE:Python3::Interpreter> ${PROJECT_SOURCE_DIR}/tools/make_manpage.py
                             $<TARGET_FILE:wildkin> ${CMAKE_BINARY_DIR}/wildkin.6
                     DEPENDS wildkin ${PROJECT_SOURCE_DIR}/tools/make_manpage.py
                             ${PROJECT_SOURCE_DIR}/packaging/changelog
                     COMMENT "Writing the manual page wildkin.6 from wildkin --help")
  add_custom_target(wildkin-manual ALL DEPENDS ${CMAKE_BINARY_DIR}/wildkin.6)
  install(FILES ${CMAKE_BINARY_DIR}/wildkin.6.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man6)
else()
  message(NOTICE "wildkin: no python3: the manual page is not built")
  add_custom_target(wildkin-manual)
endif()

# --- the Debian package ------------------------------------------------------------------
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME wildkin)
set(CPACK_PACKAGE_VENDOR "The Wildkin developers")
set(CPACK_PACKAGE_CONTACT "The Wildkin developers <maintainers@wildkin.example.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "wild-animal family game in an open 3D world")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)  # wildkin_<version>_<arch>.deb
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# The long description; CPack puts the summary above it.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
    "You are a young predator that walks, runs, swims and fights in an open world,
follows a chain of quests, hunts, eats and drinks to grow, takes on a daily
mission, and raises a clan, a pet and a kid. In English and German.")
# The libraries the program links (librecast1, for the animals' paths, among them) come from
# dpkg-shlibdeps. Named here are what it opens at run time, which dpkg-shlibdeps cannot see: the
# font, read by its path, and libGL, which SDL loads for the window's OpenGL context (it brings
# Mesa's drivers).
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-dejavu-core, libgl1")
# CPack strips the program and moves its debug symbols to wildkin-dbgsym_<version>_<arch>.ddeb
# (found by build id under /usr/lib/debug), which a player does not need.
set(CPACK_DEBIAN_DEBUGINFO_PACKAGE ON)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_DEBIAN_COMPRESSION_TYPE xz)
# Debian's layout for games, applied to what CPack installed before it packs it.
set(CPACK_PRE_BUILD_SCRIPTS ${PROJECT_SOURCE_DIR}/packaging/DebianLayout.cmake)
set(CPACK_THREADS 4)
include(CPack)
