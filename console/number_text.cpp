// Placeholder: not built yet.
#include "console/number_text.hpp"
#include "console/fatal_error.hpp"

namespace keylark {

std::string clockText(const LocalTime& time) { (void)time; throw FatalError("not built yet"); }
std::string dateText(const LocalTime& time) { (void)time; throw FatalError("not built yet"); }
std::string clockText(Platform& platform) { (void)platform; throw FatalError("not built yet"); }
std::string dateText(Platform& platform) { (void)platform; throw FatalError("not built yet"); }
ClockTime readClockTime(std::string_view text) { (void)text; throw FatalError("not built yet"); }
std::string formatField(const FieldTemplate& field, float value) { (void)field; (void)value; throw FatalError("not built yet"); }
std::string plainNumber(float value) { (void)value; throw FatalError("not built yet"); }
int screenColumn(float value) { (void)value; throw FatalError("not built yet"); }

}  // namespace keylark
