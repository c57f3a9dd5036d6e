#pragma once

#include "dev/soak/scenario.h"
#include "dev/soak/vocabulary.h"

struct MonsterSkill;

namespace Soak {

// Which words have been seen at work. It goes by what the engine reports, never by what the data offers: a card word
// counts when its skill has fired, a condition when it has held, a rule when it has been shown, an artifact when it
// has been taken.
class Coverage {
 public:
  void NoteAction(const UserAction& accepted, const List<Ref<GameMessage>>& messages);
  void NoteEnd(const std::string& mode, const Match& match);

  List<std::string> Unreached(Family family) const;
  std::string Report() const;  // a line for each family

 private:
  void Reach(Family family, std::string_view word);
  void ReachClass(Family family, const RefBase& record);
  void NoteMessage(const GameMessage& message);
  void NoteCardSkill(const Skill& skill);
  void NoteMonsterSkill(const MonsterSkill& skill);

  std::array<Map<std::string, bool>, kFamilyCount> seen_;  // as written in the data, arguments included
};

}  // namespace Soak
