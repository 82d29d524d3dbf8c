// The top-level flow of the drill: the start-up screen, the lesson lines and
// the farewell screen, and what the history keeps of the run.
#pragma once

#include <optional>
#include <string>

#include "drill/drill_state.hpp"

namespace keylark {

// Runs the whole program on the devices and returns the exit status. With a
// lesson path the run drills that file instead of searching the drives for
// the lesson; it should have been surveyed first (surveyLessonFile).
int runKeylark(Devices& devices, const DrillSettings& settings = drillSettings,
               const std::optional<std::string>& lessonPath = std::nullopt);
// The same, leaving in record what the history keeps of the run, with the
// lesson under the given name, as control leaves the drill however it
// leaves: an exception of the devices (the terminal gone, a signal) passes
// on through with the record made. Its ending says farewell; the caller
// knows better when the drill did not return. A run ended by the fatal stop
// says so; no record is made of a run without a judged key.
int runKeylark(Devices& devices, const DrillSettings& settings, const std::optional<std::string>& lessonPath,
               const LessonIdentity& lesson, std::optional<RunToStore>& record);

}  // namespace keylark
