/*
 * Passes the duty of removing a temporary file from one object to the next, and routes a command's
 * text by its exit status.
 */
#include "commands/answer.hpp"

namespace keylark {

TemporaryLesson::TemporaryLesson(TemporaryLesson&& other) noexcept
    : path_(std::move(other.path_)), remove_(std::move(other.remove_)) {
    // A moved-from string may keep its text, and the old owner's destructor would then remove the
    // file.
    other.path_.clear();
}

TemporaryLesson& TemporaryLesson::operator=(TemporaryLesson&& other) noexcept {
    if (this != &other) {
        removeFile();
        path_ = std::move(other.path_);
        remove_ = std::move(other.remove_);
        other.path_.clear();
    }
    return *this;
}

TemporaryLesson::~TemporaryLesson() { removeFile(); }

void TemporaryLesson::removeFile() {
    if (!path_.empty() && remove_) remove_(path_);
}

Answer printing(std::string text, int exitStatus) {
    Answer answer;
    answer.exitStatus = exitStatus;
    (exitStatus == 0 ? answer.standardOutput : answer.standardError) = std::move(text);
    return answer;
}

}  // namespace keylark
