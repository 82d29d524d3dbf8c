/*
 * Builds the script as one string, fixed shell text with pieces generated from
 * commandLineOptions() between its parts. Each helper walks that table afresh, so a new row is
 * offered without a change here. When a word is completed, _keylark asks _keylark_option which
 * option is meant; an answer ending in = sends it to _keylark_values for the choices, and
 * otherwise it offers option names or files.
 */
#include "commands/bash_completion.hpp"

#include "commands/command_line.hpp"

namespace keylark {

namespace {

// An option as the completion offers it: "--lesson=" for one that takes a
// value, so that the value follows at once, "--list" for one that does not.
std::string offeredName(const OptionRow& row) { return std::string("--") + row.longName + (row.valueName ? "=" : ""); }

// The case branches of _keylark_option that answer a short name with the
// long one: "        -l) echo --lesson=; return ;;".
std::string shortNameCases() {
    std::string text;
    for (const OptionRow& row : commandLineOptions()) {
        if (!row.shortName) continue;
        text += std::string("        -") + row.shortName + ") echo " + offeredName(row) + "; return ;;\n";
    }
    return text;
}

// Every long name as offered, separated by blanks.
std::string longOptionWords() {
    std::string text;
    for (const OptionRow& row : commandLineOptions()) text += (text.empty() ? "" : " ") + offeredName(row);
    return text;
}

// Every long name as offered, then every short name.
std::string optionWords() {
    // The script holds these words between single quotes for compgen -W, which splits them at
    // blanks, so no name may contain a quote or a blank.
    std::string text = longOptionWords();
    for (const OptionRow& row : commandLineOptions())
        if (row.shortName) text += std::string(" -") + row.shortName;
    return text;
}

// The case branches of _keylark_values for the options that list their
// choices: "        --format) printf '%s\n' csv json ;;".
std::string choiceCases() {
    // The choices go into the script unquoted: the shell splits "csv json" into two arguments, and
    // printf repeats its format for each, giving one candidate a line.
    std::string text;
    for (const OptionRow& row : commandLineOptions()) {
        if (!row.choices) continue;
        text += std::string("        --") + row.longName + ") printf '%s\\n' " + row.choices + " ;;\n";
    }
    return text;
}

}  // namespace

std::string bashCompletionScript() {
    std::string text = R"sh(# bash completion for keylark: its options, the values of those that take
# one from a few choices, the lessons of the course after --lesson, the
# layouts after --layout, and files.
# Written by keylark's build from the program's option table.

# The option a word of the command line names, as the completion offers it
# ("-l" and "--les" are "--lesson="); nothing for a word that names no option
# or several.
_keylark_option()
{
    local word=$1 name found=()
    case $word in
)sh";
    // These branches must stand before the *) below, which returns without an answer for a word
    // such as -l.
    text += shortNameCases();
    // An exact name wins at once, so --layout is found although --layouts begins with it too.
    // Otherwise a prefix must fit a single name: --les gives --lesson=, while --l fits several and
    // gives nothing.
    text += R"sh(        --?*) ;;
        *) return ;;
    esac
    for name in )sh" +
        longOptionWords() + R"sh(; do
        if [[ ${name%=} == "$word" ]]; then
            echo "$name"
            return
        fi
        [[ $name == "$word"* ]] && found+=("$name")
    done
    (( ${#found[@]} == 1 )) && echo "${found[0]}"
}

# The values offered for the option $1 (its long name) of the program $2.
_keylark_values()
{
    case $1 in
        --lesson)
            # The lessons of the course the program finds, from its own list:
            # each line that begins with a lesson's number names one.
            local number name rest
            "$2" --list </dev/null 2>/dev/null | while read -r number name rest; do
                [[ $number =~ ^[0-9]+$ ]] && printf '%s\n' "$name"
            done ;;
        --layout)
            # The layouts of the system, from the program's own list: each
            # line that begins with two blanks names one; and all.
            local line
            "$2" --layouts </dev/null 2>/dev/null | while IFS= read -r line; do
                [[ $line == "  "[!\ ]* ]] && line=${line#  } && printf '%s\n' "${line%% *}"
            done
            echo all ;;
)sh";
    // An option that takes a value but has no branch here, such as --seed, prints nothing, so no
    // candidates appear, not even files.
    text += choiceCases();
    // With --lesson=al split in three, cur is al, prev is = and the option stands two words back;
    // right after the = itself, cur is emptied so that every value fits. Where the word arrives
    // whole, compgen -P puts --lesson= back before each candidate, because the reply replaces the
    // whole word.
    text += R"sh(    esac
}

_keylark_files()
{
    compopt -o filenames 2>/dev/null
    mapfile -t COMPREPLY < <(compgen -f -- "$1")
}

# Completes the word COMP_CWORD of the keylark command line. bash splits
# "--lesson=al" into "--lesson", "=" and "al" (an "=" ends a word in its
# COMP_WORDBREAKS); a word such as "--lesson=al" is taken apart here.
_keylark()
{
    local cur=${COMP_WORDS[COMP_CWORD]} prev=${COMP_WORDS[COMP_CWORD-1]}
    local program=${1/#\~\//$HOME/} option='' prefix='' i
    COMPREPLY=()
    # After "--" every word is a FILE.
    for (( i = 1; i < COMP_CWORD; i++ )); do
        if [[ ${COMP_WORDS[i]} == -- ]]; then
            _keylark_files "$cur"
            return
        fi
    done
    if [[ $cur == = ]]; then
        option=$(_keylark_option "$prev") cur=''
    elif [[ $prev == = ]] && (( COMP_CWORD > 1 )); then
        option=$(_keylark_option "${COMP_WORDS[COMP_CWORD-2]}")
    elif [[ $cur == --*=* ]]; then
        option=$(_keylark_option "${cur%%=*}") prefix=${cur%%=*}= cur=${cur#*=}
    elif [[ $cur != -* ]]; then
        option=$(_keylark_option "$prev")
    fi
    if [[ $option == *= ]]; then
        mapfile -t COMPREPLY < <(compgen -P "$prefix" -W "$(_keylark_values "${option%=}" "$program")" -- "$cur")
    elif [[ $cur == -* ]]; then
        mapfile -t COMPREPLY < <(compgen -W ')sh" +
        optionWords() + R"sh(' -- "$cur")
        if (( ${#COMPREPLY[@]} == 1 )) && [[ ${COMPREPLY[0]} == *= ]]; then
            compopt -o nospace 2>/dev/null
        fi
    else
        _keylark_files "$cur"
    fi
}

complete -F _keylark keylark
)sh";
    return text;
}

}  // namespace keylark
