#pragma once

#include <variant>

#include "base/base.h"
#include "data/master/master_monster_skill.h"
#include "data/master/monster_drop_info.h"

// What a monster's skills are asked to react to: a monster event, the name of a player-side event, an item event, or
// nothing at all when the skills are only being previewed. It borrows the name, so pass it down but never keep it.
class SkillEvent {
 public:
  SkillEvent() = default;
  SkillEvent(MonsterEvent event) : event_(event) {}
  SkillEvent(MonsterItemEvent event) : event_(event) {}
  SkillEvent(std::string_view userEvent) : event_(userEvent) {}
  SkillEvent(const std::string& userEvent) : event_(std::string_view(userEvent)) {}
  SkillEvent(const char* userEvent) : event_(std::string_view(userEvent)) {}

  bool operator==(const SkillEvent&) const = default;

  std::string Name() const;

 private:
  std::variant<std::monostate, MonsterEvent, MonsterItemEvent, std::string_view> event_;
};
