/*
 * Turns whichever kind of event is held into its text; a default-built event gives an empty
 * string.
 */
#include "battle/rules/monsters/skill_event.h"

std::string SkillEvent::Name() const {
  if (const auto* event = std::get_if<MonsterEvent>(&event_)) return EnumName(*event);
  if (const auto* event = std::get_if<MonsterItemEvent>(&event_)) return EnumName(*event);
  if (const auto* name = std::get_if<std::string_view>(&event_)) return std::string(*name);
  return {};
}
