# The libraries keylark's build needs. Each is looked for here first, so that
# a missing one stops the configuration with a message that names it and the
# Debian package that brings it, rather than a bare "not found" from deep
# inside CMake. scripts/install-deps.sh installs them all on Debian.

set(KEYLARK_DEPS_HINT "scripts/install-deps.sh installs what the build needs on Debian 12 and its derivatives")

find_package(PkgConfig)
if(NOT PKG_CONFIG_FOUND)
  message(FATAL_ERROR "Not found: pkg-config, needed for keylark's build. Debian package: pkg-config; ${KEYLARK_DEPS_HINT}.")
endif()

# A library found through its pkg-config module, as the imported target
# PkgConfig::<prefix>; needed_for says which part of the build wants it.
macro(keylark_require_module prefix module debian_package needed_for)
  pkg_check_modules(${prefix} QUIET IMPORTED_TARGET GLOBAL ${module})
  if(NOT ${prefix}_FOUND)
    message(FATAL_ERROR "Not found: the development files of ${module} (pkg-config module '${module}'), "
            "needed for ${needed_for}. Debian package: ${debian_package}; ${KEYLARK_DEPS_HINT}.")
  endif()
endmacro()

# A library found through its CMake package files.
macro(keylark_require_package name debian_package needed_for)
  find_package(${name} QUIET)
  if(NOT ${name}_FOUND)
    message(FATAL_ERROR "Not found: ${name}, needed for ${needed_for}. "
            "Debian package: ${debian_package}; ${KEYLARK_DEPS_HINT}.")
  endif()
endmacro()

keylark_require_module(TINFO tinfo libncurses-dev "keylark")
keylark_require_module(SQLITE3 sqlite3 libsqlite3-dev "keylark's history of runs")
# SQLite is opened by this name when the history is first used, not linked.
set(KEYLARK_SQLITE_LIBRARY "libsqlite3.so.0" CACHE STRING "The SQLite library keylark opens for its history (its soname)")
keylark_require_module(XKBCOMMON xkbcommon libxkbcommon-dev "keylark's keyboard layouts")
keylark_require_module(XKBREGISTRY xkbregistry libxkbregistry-dev "keylark's list of keyboard layouts")
# Both are opened by these names when a layout is first asked for, not linked.
set(KEYLARK_XKBCOMMON_LIBRARY "libxkbcommon.so.0" CACHE STRING "The libxkbcommon keylark opens for its layouts (its soname)")
set(KEYLARK_XKBREGISTRY_LIBRARY "libxkbregistry.so.0"
    CACHE STRING "The libxkbregistry keylark opens for its list of layouts (its soname)")
if(KEYLARK_SOUND)
  keylark_require_module(ALSA alsa libasound2-dev "keylark's sound (KEYLARK_SOUND=OFF builds without it)")
  # ALSA is opened by this name on the audio thread, not linked.
  set(KEYLARK_ALSA_LIBRARY "libasound.so.2" CACHE STRING "The ALSA library keylark opens for its tones (its soname)")
endif()
if(KEYLARK_TESTS)
  keylark_require_package(GTest "libgtest-dev (libgmock-dev for GMock)" "keylark's tests (KEYLARK_TESTS=OFF builds without them)")
endif()
if(KEYLARK_BENCH AND NOT KEYLARK_SANITIZE)
  keylark_require_package(benchmark libbenchmark-dev "keylark's benchmarks (KEYLARK_BENCH=OFF builds without them)")
endif()
if(KEYLARK_TESTS OR (KEYLARK_BENCH AND NOT KEYLARK_SANITIZE))
  keylark_require_module(VTERM vterm libvterm-dev
    "keylark's pseudo-terminal tests and benchmark (KEYLARK_TESTS=OFF KEYLARK_BENCH=OFF build without them)")
endif()
