# The Debian package of keylark, made by cpack in a build folder:
#     cpack --config build/CPackConfig.cmake
# It holds what "cmake --install" puts under /usr: the program, its bundled
# lesson in share/keylark (drive d: of the program, found beside bin/), the
# course in share/keylark/course and the manual page.

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME keylark)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "line-at-a-time touch-typing drill for the text terminal")
set(CPACK_PACKAGE_DESCRIPTION
    "keylark draws an 80x25 screen in the terminal and shows one line of a lesson
at a time. You retype it key by key and every key is judged at once: a right
key is echoed bright, a wrong one blinks in reverse video with a beep. A
status panel keeps the keystrokes, errors, accuracy and words per minute of
the whole run beside a clock. A graded lesson, from the home row to whole
sentences, comes with the package.")

set(KEYLARK_PACKAGE_MAINTAINER "keylark developers <keylark@example.org>"
    CACHE STRING "Maintainer field of the Debian package")
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${KEYLARK_PACKAGE_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_SECTION education)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)

# The runtime libraries come from dpkg-shlibdeps where it is installed
# (dpkg-dev); without it, the libraries the program links are named here
# (the C++ runtime is linked into the program).
find_program(KEYLARK_DPKG_SHLIBDEPS dpkg-shlibdeps)
if(KEYLARK_DPKG_SHLIBDEPS)
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
else()
  set(CPACK_DEBIAN_PACKAGE_DEPENDS "libc6, libtinfo6, libasound2, libsqlite3-0")
endif()

include(CPack)
