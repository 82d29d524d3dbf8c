# The pseudo-terminal harness (a program in a pty, read back through libvterm),
# a library of its own: the end-to-end tests and the pty benchmark both link
# it, so either may include this file first.
include_guard(GLOBAL)

pkg_check_modules(VTERM REQUIRED IMPORTED_TARGET GLOBAL vterm)
add_library(keylark_pty_harness STATIC ${CMAKE_CURRENT_LIST_DIR}/pty_harness.cpp)
target_include_directories(keylark_pty_harness PUBLIC ${CMAKE_CURRENT_LIST_DIR}/..)
target_link_libraries(keylark_pty_harness PUBLIC keylark_console PkgConfig::VTERM util)
