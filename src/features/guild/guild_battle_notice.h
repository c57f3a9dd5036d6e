#pragma once

#include "platform/scene/handle.h"

class Label;
class Sprite;
struct GuildBattleMatchRecord;
struct UserInfo;

// The week's guild battle as the guild's home and its map token tell it: a balloon that counts down to the battle's
// next moment, and marks that remind the member to register a deck or to spend the actions left. Nothing here asks
// the server or writes a preference; the guild battle leaves what the marks read.
namespace GuildBattleNotice {

enum class Tint { White, Normal, Warning };

// What the balloon says, and the moment it counts down to.
struct Phase {
  std::string timerStrKey;
  DateTime timerEnd;
  Tint tint = Tint::White;
};

// Guild battles are open to the player by their row of the opening conditions.
bool IsOpenFor(const UserInfo& user);
// The phase at `now` inside this week's window, or none. The request phase shows only on the home (`home`), to a
// member who may request a battle, while no time is chosen yet.
std::optional<Phase> PhaseAt(const Ref<UserInfo>& user, DateTime now, bool home);
// The preference keys of the battle of that season and week.
std::string DeckKey(int season, int subSeason);
std::string ActionsKey(int season, int subSeason);
// The balloon's countdown to `end`: `Start` shows the balloon unless the moment has passed; each `Step` shows the time
// left in the phase's text, or hides the balloon and answers false once the moment has come.
bool Start(const Handle<Label>& balloon, DateTime end);
bool Step(const Handle<Label>& balloon, const std::string& format, DateTime end);

}  // namespace GuildBattleNotice

// The actions that the guild battle noted for this week's match, as last read.
struct GuildBattleActionCache {
  std::string dataStr;  // empty while the battle has noted nothing: no action mark
  int usedActionCount = 0;
  int maxActionCount = 0;
  int discardedActionCount = 0;
  int startActionCount = 0;
  int recoverActionCountSec = 0;
  DateTime startDate;
  DateTime staminaEndDate;  // the battle's end less the quiet minutes at its close, when no action comes back

  // Reads the note of that match; without one the values stay as they were.
  void Read(const GuildBattleMatchRecord& match);
  int ActionsLeft(DateTime now) const;
};
