/*
 * Decides whether a lesson file is drilled as it stands, drilled from a temporary ASCII copy, or
 * refused. planOwnText reads a bounded first part, classifies its bytes and puts the outcome in a
 * plan; withOwnText applies that plan to an answer whose drill names a file. A plan with neither
 * copy nor problem leaves the drill on the file itself, at most adding a note.
 */
#include "commands/own_text.hpp"

#include "commands/file_text.hpp"
#include "console/ascii_form.hpp"
#include "console/console.hpp"
#include "console/problem_line.hpp"
#include "progress/run_record.hpp"

namespace keylark {
namespace {

// The bytes less a UTF-8 sequence cut short at their end, where a part of
// a longer file may stop.
std::string_view wholeSequences(std::string_view bytes) {
    std::size_t start = bytes.size();
    // Steps back over at most three continuation bytes, the most a four-byte sequence has, so that
    // start - 1 is where its lead byte would be.
    for (int back = 0; back < 3 && start > 0 && (static_cast<unsigned char>(bytes[start - 1]) & 0xC0) == 0x80; ++back)
        --start;
    if (start == 0) return bytes;
    const auto lead = static_cast<unsigned char>(bytes[start - 1]);
    const std::size_t length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
    // A part ending in "a", E2, 80 has a lead that asks for three bytes with two present, so only
    // "a" is kept. Left in, the cut sequence would make isUtf8 reject a sound text.
    if (length > 1 && bytes.size() - (start - 1) < length) return bytes.substr(0, start - 1);
    return bytes;
}

}  // namespace

OwnTextPlan planOwnText(World& world, const std::string& path) {
    OwnTextPlan plan;
    Console console(world.files);
    const FilePart part = readFilePart(console, path, largestOwnText);
    if (!part.problem.empty()) return plan;  // the drill says what is wrong, as it always has
    const std::string_view first = part.longer ? wholeSequences(part.bytes) : std::string_view(part.bytes);
    if (isAscii(first) || !isUtf8(first)) return plan;
    if (part.longer) {
        plan.problem = problemLine(path,
                                   "a UTF-8 text larger than 1 MiB gets no ASCII form; convert it first, "
                                   "as with iconv -f UTF-8 -t ASCII//TRANSLIT");
        return plan;
    }
    std::string reason;
    const AsciiForm form = world.textToAscii(part.bytes, reason);
    // A failed conversion is no refusal: the plan carries only a note, and the file is drilled
    // unchanged.
    if (!reason.empty()) {
        plan.note = asciiFailureNote(path, reason);
        return plan;
    }
    if (form.form != TextForm::Converted) return plan;
    std::string problem;
    const std::string copy = world.host.writeNewFile(world.temporaryFolder + "/keylark-text-XXXXXX.txt", 4, form.text,
                                                     problem);
    if (copy.empty()) {
        plan.problem = problemLine("cannot write the ASCII form of " + path + " in " + world.temporaryFolder, problem);
        return plan;
    }
    plan.copy = TemporaryLesson(copy, world.host.removeFile);
    // The hash is of the bytes read, not of form.text; part.longer was ruled out above, so they
    // are the whole file.
    plan.hash = fnv1a64(part.bytes);
    plan.note = asciiFormNote(path, form);
    return plan;
}

Answer withOwnText(Answer answer, World& world) {
    if (!answer.drill || answer.drill->lesson.kind != LessonKind::File || !answer.drill->lessonPath) return answer;
    OwnTextPlan plan = planOwnText(world, *answer.drill->lessonPath);
    if (!plan.problem.empty()) return printing(plan.problem, fileErrorStatus);
    answer.standardError += plan.note;
    if (plan.copy.path().empty()) return answer;
    // The path is taken before the copy is moved into the answer, which then holds the temporary
    // file for the drill.
    answer.drill->lessonPath = plan.copy.path();
    answer.drill->lessonHash = plan.hash;
    answer.drill->madeLesson = std::move(plan.copy);
    return answer;
}

}  // namespace keylark
