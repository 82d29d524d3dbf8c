// Placeholder: not built yet.
#include "drill/lesson_file.hpp"
#include "drill/driver.hpp"

namespace keylark {

void findLessonFiles(Console& console, DrillState& state) { (void)console; (void)state; throw FatalError("not built yet"); }
void openLessonFile(Console& console, DrillState& state) { (void)console; (void)state; throw FatalError("not built yet"); }
std::string nextLessonLine(Console& console, DrillState& state) { (void)console; (void)state; throw FatalError("not built yet"); }
void closeLessonFile(Console& console, DrillState& state) { (void)console; (void)state; throw FatalError("not built yet"); }

}  // namespace keylark
