# The documents installed beside the program, as a Debian system keeps them:
# the manual page in man1, and in share/doc/keylark the licence as a
# machine-readable copyright file and the changes of each release as
# changelog.gz. The compressed and generated files are made in the build
# tree under share/, in the layout they are installed in.

find_program(KEYLARK_GZIP gzip)
if(NOT KEYLARK_GZIP)
  message(FATAL_ERROR "keylark's build needs gzip (Debian package: gzip) for its manual page.")
endif()

# Installs source (a path in the source tree) gzipped: made as built (a path
# in the build tree), installed into destination. gzip -9n: the most
# compression and no file name or date in the header, so the same text always
# gives the same bytes.
function(keylark_install_gzipped source built destination)
  set(output ${CMAKE_BINARY_DIR}/${built})
  get_filename_component(folder ${output} DIRECTORY)
  add_custom_command(OUTPUT ${output}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${folder}
    COMMAND ${KEYLARK_GZIP} -9n -c ${CMAKE_CURRENT_SOURCE_DIR}/${source} > ${output}
    DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${source})
  string(MAKE_C_IDENTIFIER "keylark_${built}" target)
  add_custom_target(${target} ALL DEPENDS ${output})
  install(FILES ${output} DESTINATION ${destination})
endfunction()

keylark_install_gzipped(docs/keylark.1 share/man/man1/keylark.1.gz ${CMAKE_INSTALL_MANDIR}/man1)
# NEWS is written in the format of a Debian changelog: the package is made
# from keylark's own sources by its own build (a native package), and for such
# a package Debian reads changelog.gz in that format.
keylark_install_gzipped(NEWS share/doc/keylark/changelog.gz ${CMAKE_INSTALL_DOCDIR})

# The copyright file: LICENSE in the Debian machine-readable format. Its
# copyright line gives the Copyright field; the permission text below it
# becomes the licence paragraph, each line indented and blank lines as " .".
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/LICENSE)
file(STRINGS ${CMAKE_CURRENT_SOURCE_DIR}/LICENSE license_lines)
set(KEYLARK_COPYRIGHT "")
set(license_paragraph "")
foreach(line IN LISTS license_lines)
  if(line MATCHES "^Copyright \\(c\\) (.+)$")
    set(KEYLARK_COPYRIGHT "${CMAKE_MATCH_1}")
  elseif(license_paragraph OR line MATCHES "^Permission")
    if(line STREQUAL "")
      set(line ".")
    endif()
    list(APPEND license_paragraph " ${line}")
  endif()
endforeach()
if(NOT KEYLARK_COPYRIGHT OR NOT license_paragraph)
  message(FATAL_ERROR "LICENSE has no \"Copyright (c)\" line or no permission text after it")
endif()
list(JOIN license_paragraph "\n" KEYLARK_LICENSE_TEXT)
configure_file(cmake/copyright.in ${CMAKE_BINARY_DIR}/share/doc/keylark/copyright @ONLY)
install(FILES ${CMAKE_BINARY_DIR}/share/doc/keylark/copyright DESTINATION ${CMAKE_INSTALL_DOCDIR})
