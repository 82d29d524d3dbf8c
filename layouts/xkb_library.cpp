/*
 * Stands in for libxkbcommon and libxkbregistry at link time: callers link against the functions
 * at the end, and each one jumps through a pointer held in one of two static structs. The pointers
 * start null and are filled by openKeymapLibrary or openRegistryLibrary, which hand a table of
 * names and pointer addresses to the on-demand loader. The matching open function must therefore
 * have returned an empty string before a forwarder is called, as the forwarders themselves check
 * nothing.
 */
#include "layouts/xkb_library.hpp"

#include <cstdarg>

#include "loader/library_on_demand.hpp"

// The definitions below are the program's own and never offered to a
// library: the libraries' calls among their own functions stay inside them.
#pragma GCC visibility push(hidden)
#include <xkbcommon/xkbcommon.h>
#include <xkbcommon/xkbregistry.h>
#pragma GCC visibility pop

namespace keylark {

namespace {

// Each type is taken with decltype from the library header, so a pointer cannot drift from the
// declared signature. The operand of decltype is not evaluated, so naming a function here makes no
// reference to it for the linker.
struct KeymapFunctions {
    decltype(&xkb_context_new) contextNew;
    decltype(&xkb_context_unref) contextUnref;
    decltype(&xkb_context_set_log_level) contextSetLogLevel;
    decltype(&xkb_context_set_log_fn) contextSetLogFn;
    decltype(&xkb_context_include_path_append) contextIncludePathAppend;
    decltype(&xkb_context_num_include_paths) contextNumIncludePaths;
    decltype(&xkb_keymap_new_from_names) keymapNewFromNames;
    decltype(&xkb_keymap_unref) keymapUnref;
    decltype(&xkb_keymap_key_by_name) keymapKeyByName;
    decltype(&xkb_keymap_mod_get_index) keymapModGetIndex;
    decltype(&xkb_state_new) stateNew;
    decltype(&xkb_state_unref) stateUnref;
    decltype(&xkb_state_update_mask) stateUpdateMask;
    decltype(&xkb_state_key_get_one_sym) stateKeyGetOneSym;
    decltype(&xkb_state_key_get_utf32) stateKeyGetUtf32;
    decltype(&xkb_keysym_get_name) keysymGetName;
};

// Kept apart from KeymapFunctions because the two libraries open separately: one set can be filled
// while the other is still null.
struct RegistryFunctions {
    decltype(&rxkb_context_new) contextNew;
    decltype(&rxkb_context_unref) contextUnref;
    decltype(&rxkb_context_set_log_level) contextSetLogLevel;
    decltype(&rxkb_context_set_log_fn) contextSetLogFn;
    decltype(&rxkb_context_include_path_append) contextIncludePathAppend;
    decltype(&rxkb_context_parse) contextParse;
    decltype(&rxkb_layout_first) layoutFirst;
    decltype(&rxkb_layout_next) layoutNext;
    decltype(&rxkb_layout_get_name) layoutGetName;
    decltype(&rxkb_layout_get_variant) layoutGetVariant;
    decltype(&rxkb_layout_get_description) layoutGetDescription;
};

// Static storage makes every pointer null at start. They are written inside the call_once of
// openLibrary, so a thread that has called the open function sees them filled without a lock here.
KeymapFunctions xkb;
RegistryFunctions rxkb;

// A row ties a name, as dlsym looks it up, to the pointer it fills. functionSlot erases the type,
// so the compiler cannot notice a name paired with the wrong pointer, and a member without a row
// stays null even though opening succeeds. The lookup goes through the library's handle, so it
// finds the library's function and not the forwarder of the same name below.
const LibraryFunction keymapTable[] = {
    {"xkb_context_new", functionSlot(xkb.contextNew)},
    {"xkb_context_unref", functionSlot(xkb.contextUnref)},
    {"xkb_context_set_log_level", functionSlot(xkb.contextSetLogLevel)},
    {"xkb_context_set_log_fn", functionSlot(xkb.contextSetLogFn)},
    {"xkb_context_include_path_append", functionSlot(xkb.contextIncludePathAppend)},
    {"xkb_context_num_include_paths", functionSlot(xkb.contextNumIncludePaths)},
    {"xkb_keymap_new_from_names", functionSlot(xkb.keymapNewFromNames)},
    {"xkb_keymap_unref", functionSlot(xkb.keymapUnref)},
    {"xkb_keymap_key_by_name", functionSlot(xkb.keymapKeyByName)},
    {"xkb_keymap_mod_get_index", functionSlot(xkb.keymapModGetIndex)},
    {"xkb_state_new", functionSlot(xkb.stateNew)},
    {"xkb_state_unref", functionSlot(xkb.stateUnref)},
    {"xkb_state_update_mask", functionSlot(xkb.stateUpdateMask)},
    {"xkb_state_key_get_one_sym", functionSlot(xkb.stateKeyGetOneSym)},
    {"xkb_state_key_get_utf32", functionSlot(xkb.stateKeyGetUtf32)},
    {"xkb_keysym_get_name", functionSlot(xkb.keysymGetName)},
};

// Rows are looked up in order and the first missing name ends the work: without rxkb_layout_first,
// the six pointers before it are set, the rest stay null, and the answer names that function.
const LibraryFunction registryTable[] = {
    {"rxkb_context_new", functionSlot(rxkb.contextNew)},
    {"rxkb_context_unref", functionSlot(rxkb.contextUnref)},
    {"rxkb_context_set_log_level", functionSlot(rxkb.contextSetLogLevel)},
    {"rxkb_context_set_log_fn", functionSlot(rxkb.contextSetLogFn)},
    {"rxkb_context_include_path_append", functionSlot(rxkb.contextIncludePathAppend)},
    {"rxkb_context_parse", functionSlot(rxkb.contextParse)},
    {"rxkb_layout_first", functionSlot(rxkb.layoutFirst)},
    {"rxkb_layout_next", functionSlot(rxkb.layoutNext)},
    {"rxkb_layout_get_name", functionSlot(rxkb.layoutGetName)},
    {"rxkb_layout_get_variant", functionSlot(rxkb.layoutGetVariant)},
    {"rxkb_layout_get_description", functionSlot(rxkb.layoutGetDescription)},
};

#ifndef KEYLARK_XKBCOMMON_LIBRARY
// A build may define another file name. The text goes to dlopen as it stands and also appears in
// the message when loading fails.
#define KEYLARK_XKBCOMMON_LIBRARY "libxkbcommon.so.0"
#endif
#ifndef KEYLARK_XKBREGISTRY_LIBRARY
#define KEYLARK_XKBREGISTRY_LIBRARY "libxkbregistry.so.0"
#endif

// The empty braces are the unused once_flag and the empty problem text. The object holds only a
// span over the table, so the table must live as long as it does.
LibraryOnDemand keymapLibrary{KEYLARK_XKBCOMMON_LIBRARY, keymapTable, {}, {}};
LibraryOnDemand registryLibrary{KEYLARK_XKBREGISTRY_LIBRARY, registryTable, {}, {}};

}  // namespace

// The reference is to the text inside the static object, so it stays valid between calls. A
// failure is kept as well: call_once has completed, and a later call does not try again.
const std::string& openKeymapLibrary() { return openLibrary(keymapLibrary); }
const std::string& openRegistryLibrary() { return openLibrary(registryLibrary); }

}  // namespace keylark

using keylark::rxkb;
using keylark::xkb;

extern "C" {

xkb_context* xkb_context_new(xkb_context_flags flags) { return xkb.contextNew(flags); }
void xkb_context_unref(xkb_context* context) { xkb.contextUnref(context); }
void xkb_context_set_log_level(xkb_context* context, xkb_log_level level) { xkb.contextSetLogLevel(context, level); }
// The callback is handed on unwrapped, so the library calls it directly with its own va_list.
void xkb_context_set_log_fn(xkb_context* context,
                            void (*log)(xkb_context*, xkb_log_level, const char*, va_list arguments)) {
    xkb.contextSetLogFn(context, log);
}
int xkb_context_include_path_append(xkb_context* context, const char* path) {
    return xkb.contextIncludePathAppend(context, path);
}
unsigned int xkb_context_num_include_paths(xkb_context* context) { return xkb.contextNumIncludePaths(context); }
xkb_keymap* xkb_keymap_new_from_names(xkb_context* context, const xkb_rule_names* names,
                                      xkb_keymap_compile_flags flags) {
    return xkb.keymapNewFromNames(context, names, flags);
}
void xkb_keymap_unref(xkb_keymap* keymap) { xkb.keymapUnref(keymap); }
xkb_keycode_t xkb_keymap_key_by_name(xkb_keymap* keymap, const char* name) { return xkb.keymapKeyByName(keymap, name); }
xkb_mod_index_t xkb_keymap_mod_get_index(xkb_keymap* keymap, const char* name) {
    return xkb.keymapModGetIndex(keymap, name);
}
xkb_state* xkb_state_new(xkb_keymap* keymap) { return xkb.stateNew(keymap); }
void xkb_state_unref(xkb_state* state) { xkb.stateUnref(state); }
// The masks and the layout indices are all 32-bit integers, so arguments in the wrong order would
// still compile: three masks come first, then three layouts, each as depressed, latched, locked.
xkb_state_component xkb_state_update_mask(xkb_state* state, xkb_mod_mask_t depressedMods, xkb_mod_mask_t latchedMods,
                                          xkb_mod_mask_t lockedMods, xkb_layout_index_t depressedLayout,
                                          xkb_layout_index_t latchedLayout, xkb_layout_index_t lockedLayout) {
    return xkb.stateUpdateMask(state, depressedMods, latchedMods, lockedMods, depressedLayout, latchedLayout,
                               lockedLayout);
}
xkb_keysym_t xkb_state_key_get_one_sym(xkb_state* state, xkb_keycode_t key) {
    return xkb.stateKeyGetOneSym(state, key);
}
uint32_t xkb_state_key_get_utf32(xkb_state* state, xkb_keycode_t key) { return xkb.stateKeyGetUtf32(state, key); }
int xkb_keysym_get_name(xkb_keysym_t keysym, char* buffer, size_t size) {
    return xkb.keysymGetName(keysym, buffer, size);
}

rxkb_context* rxkb_context_new(rxkb_context_flags flags) { return rxkb.contextNew(flags); }
// Returns a pointer, unlike xkb_context_unref; the return type has to match the header's
// declaration.
rxkb_context* rxkb_context_unref(rxkb_context* context) { return rxkb.contextUnref(context); }
void rxkb_context_set_log_level(rxkb_context* context, rxkb_log_level level) {
    rxkb.contextSetLogLevel(context, level);
}
void rxkb_context_set_log_fn(rxkb_context* context,
                             void (*log)(rxkb_context*, rxkb_log_level, const char*, va_list arguments)) {
    rxkb.contextSetLogFn(context, log);
}
bool rxkb_context_include_path_append(rxkb_context* context, const char* path) {
    return rxkb.contextIncludePathAppend(context, path);
}
bool rxkb_context_parse(rxkb_context* context, const char* ruleset) { return rxkb.contextParse(context, ruleset); }
rxkb_layout* rxkb_layout_first(rxkb_context* context) { return rxkb.layoutFirst(context); }
// The null that ends the list passes through unchanged, so a caller can loop from
// rxkb_layout_first until null.
rxkb_layout* rxkb_layout_next(rxkb_layout* layout) { return rxkb.layoutNext(layout); }
// This getter and the two after it pass on the library's own pointer without copying the text; a
// caller that needs it after the context is freed must copy it first.
const char* rxkb_layout_get_name(rxkb_layout* layout) { return rxkb.layoutGetName(layout); }
const char* rxkb_layout_get_variant(rxkb_layout* layout) { return rxkb.layoutGetVariant(layout); }
const char* rxkb_layout_get_description(rxkb_layout* layout) { return rxkb.layoutGetDescription(layout); }

}  // extern "C"
