# The package build compiles and links with the flags Debian builds its own
# packages with: those of dpkg-buildflags, every hardening feature on
# (fortify, stack protector, format checks, relro, bind now; the compiler
# makes position-independent executables by default). dpkg-buildflags is run
# in the source folder, so its file-prefix map turns the source paths into
# "."; the build folder gets a map of its own, so that two builds of the same
# sources in different folders make the same binary.
#
# Where dpkg-buildflags is missing (not Debian, or no dpkg-dev), the build
# keeps the flags of its build type and says so.

option(KEYLARK_DEBIAN_BUILDFLAGS "Compile and link with the flags of dpkg-buildflags (the package build)" OFF)
if(NOT KEYLARK_DEBIAN_BUILDFLAGS)
  return()
endif()

find_program(KEYLARK_DPKG_BUILDFLAGS dpkg-buildflags)
if(NOT KEYLARK_DPKG_BUILDFLAGS)
  message(WARNING "dpkg-buildflags not found (Debian package: dpkg-dev): "
          "the package build goes on without Debian's hardening flags.")
  return()
endif()

foreach(kind CPPFLAGS CXXFLAGS LDFLAGS)
  execute_process(
    COMMAND ${CMAKE_COMMAND} -E env DEB_BUILD_MAINT_OPTIONS=hardening=+all
            ${KEYLARK_DPKG_BUILDFLAGS} --get ${kind}
    WORKING_DIRECTORY ${CMAKE_SOURCE_DIR}
    OUTPUT_VARIABLE flags OUTPUT_STRIP_TRAILING_WHITESPACE
    RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "dpkg-buildflags --get ${kind} failed (${status})")
  endif()
  separate_arguments(KEYLARK_DEB_${kind} UNIX_COMMAND "${flags}")
  message(STATUS "dpkg-buildflags ${kind}: ${flags}")
endforeach()

add_compile_options(${KEYLARK_DEB_CPPFLAGS} ${KEYLARK_DEB_CXXFLAGS} -ffile-prefix-map=${CMAKE_BINARY_DIR}=.)
add_link_options(${KEYLARK_DEB_LDFLAGS})
