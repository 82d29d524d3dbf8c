# The Debian package of keylark, made by cpack from a build folder (the
# "package" presets: cmake --preset package && cmake --build --preset package
# && cpack --preset package). It holds whatever "cmake --install" puts under
# /usr: the program, its bundled lesson in share/keylark (drive d: of the
# program, found beside bin/), the course in share/keylark/course, the manual
# page, the bash completion and the documents, each as it is.
#
# The package is native (version without a Debian revision): it is made from
# keylark's own sources by keylark's own build, so its changelog.gz is NEWS,
# and no changelog.Debian.gz is needed.

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME keylark)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "line-at-a-time touch-typing drill for the text terminal")
set(CPACK_PACKAGE_DESCRIPTION
    "keylark shows one line of a lesson at a time in an 80x24 terminal. You
retype it key by key and every key is judged at once: a right key is echoed
bright, a wrong one blinks in reverse video with a beep. A status panel keeps
the keystrokes, errors, accuracy and words per minute of the whole run beside
a clock. A course of 26 lessons, from the home row to prose, comes with the
package, and any text file can be drilled. Every run is kept in a history;
keylark --stats draws a progress report, and keylark --weak drills the keys
missed most, with words from the system word list when there is one.")

# Whoever builds and hands out the package puts their own name and address
# here; the placeholder is a well-formed address of a reserved domain.
set(KEYLARK_PACKAGE_MAINTAINER "keylark developers <keylark@example.org>"
    CACHE STRING "Maintainer field of the Debian package: Name <address>")
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${KEYLARK_PACKAGE_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_SECTION education)
# The weak-key drill takes its words from the system word list when there is
# one, and from the course otherwise; so do the courses of other keyboard
# layouts. Those compile the layout's keymap with libxkbcommon (whose package
# brings xkb-data, the layouts themselves) and list the layouts with
# libxkbregistry: the libraries of keylark_layouts, which a plain drill does
# not load. When the program links them, dpkg-shlibdeps makes them Depends.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "wamerican, libxkbcommon0, libxkbregistry0")
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
# xz, as dpkg-deb compresses by default; it writes no date into its stream.
set(CPACK_DEBIAN_COMPRESSION_TYPE xz)

# The installed files as the package should have them whatever the umask of
# the build: folders 0755, and the program stripped the way Debian strips
# programs, without the .comment and .note sections the linker collects.
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
set(CPACK_STRIP_FILES ON)
if(CMAKE_STRIP)
  install(CODE "
    if(CMAKE_INSTALL_DO_STRIP)
      execute_process(COMMAND \"${CMAKE_STRIP}\" --remove-section=.comment --remove-section=.note
        \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/$<TARGET_FILE_NAME:keylark>\"
        COMMAND_ERROR_IS_FATAL ANY)
    endif()")
endif()

# The libraries the program opens when it needs them (loader/
# library_on_demand.hpp) are named here by hand, as nothing reads them from
# the program, each at the version that brought the newest function taken
# from it: SQLite for the history (history/sqlite_library.cpp), ALSA for the
# tones (platform/sound_output.cpp); libxkbcommon and libxkbregistry, for the
# layout commands alone, are recommended above.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libsqlite3-0 (>= 3.12.0)")
if(KEYLARK_SOUND)
  string(APPEND CPACK_DEBIAN_PACKAGE_DEPENDS ", libasound2 (>= 1.0.16)")
endif()
# The libraries it links come from dpkg-shlibdeps where it is installed
# (dpkg-dev), added after those; without it, they are named here too.
find_program(KEYLARK_DPKG_SHLIBDEPS dpkg-shlibdeps)
if(KEYLARK_DPKG_SHLIBDEPS)
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
else()
  set(depends "${CPACK_DEBIAN_PACKAGE_DEPENDS}" libc6 libtinfo6)
  if(NOT KEYLARK_STATIC_RUNTIME)
    list(APPEND depends libgcc-s1 libstdc++6)
  endif()
  list(JOIN depends ", " CPACK_DEBIAN_PACKAGE_DEPENDS)
endif()

# The seconds since 1970 (UTC) of the latest release in NEWS: the date on the
# trailer line of its first entry, "Thu, 24 Dec 2026 00:00:00 +0000".
function(keylark_release_epoch out)
  file(STRINGS ${CMAKE_CURRENT_SOURCE_DIR}/NEWS trailer REGEX "^ -- " LIMIT_COUNT 1)
  set(months Jan Feb Mar Apr May Jun Jul Aug Sep Oct Nov Dec)
  if(NOT trailer MATCHES "  [A-Z][a-z][a-z], ([0-9]+) ([A-Z][a-z][a-z]) ([0-9][0-9][0-9][0-9]) ([0-9][0-9]):([0-9][0-9]):([0-9][0-9]) ([+-])([0-9][0-9])([0-9][0-9])$")
    message(FATAL_ERROR "NEWS: the first entry has no trailer line with a date: ${trailer}")
  endif()
  set(day ${CMAKE_MATCH_1})
  list(FIND months ${CMAKE_MATCH_2} month)
  set(year ${CMAKE_MATCH_3})
  math(EXPR seconds "${CMAKE_MATCH_4} * 3600 + ${CMAKE_MATCH_5} * 60 + ${CMAKE_MATCH_6}")
  math(EXPR offset "${CMAKE_MATCH_7}1 * (${CMAKE_MATCH_8} * 3600 + ${CMAKE_MATCH_9} * 60)")
  # Days since 1970-01-01 of a date of the Gregorian calendar, counted in
  # years that begin on 1 March, so that the leap day ends a year.
  if(month LESS 2)
    math(EXPR year "${year} - 1")
    math(EXPR month "${month} + 10")
  else()
    math(EXPR month "${month} - 2")
  endif()
  math(EXPR era "${year} / 400")
  math(EXPR yearOfEra "${year} - ${era} * 400")
  math(EXPR dayOfYear "(153 * ${month} + 2) / 5 + ${day} - 1")
  math(EXPR dayOfEra "${yearOfEra} * 365 + ${yearOfEra} / 4 - ${yearOfEra} / 100 + ${dayOfYear}")
  math(EXPR epoch "(${era} * 146097 + ${dayOfEra} - 719468) * 86400 + ${seconds} - ${offset}")
  set(${out} ${epoch} PARENT_SCOPE)
endfunction()

# Every date in the package is SOURCE_DATE_EPOCH, which cpack takes from its
# environment; this file, read by cpack, sets it when it is not set already.
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/NEWS)
keylark_release_epoch(KEYLARK_RELEASE_EPOCH)
find_program(KEYLARK_GIT git)
configure_file(cmake/PackageDate.cmake.in ${CMAKE_BINARY_DIR}/PackageDate.cmake @ONLY)
set(CPACK_PROJECT_CONFIG_FILE ${CMAKE_BINARY_DIR}/PackageDate.cmake)

include(CPack)
