#pragma once

#include "app/world_map/tokens/game_content_token.h"
#include "features/guild/guild_battle_notice.h"

class DraggableTarget;
class GuildMarkViewer;
class Label;
class Widget;

// The world map's token of the player's guild: its name and emblem, one red dot for what waits there, and the week's
// guild battle: a balloon counting down to its next moment and, while it runs, the actions left, which take the red
// dot's place. A player without a guild does not see it; once they have one, it flies into the map the next time it
// is shown.
class GuildToken : public GameContentToken {
 public:
  static constexpr float kLongestName = 180;  // design units of the name's label

  Handle<DraggableTarget> worldMapDragger;  // [optional] the map's; disabled while a screen covers it
  Handle<Widget> ui;                        // the labels and marks
  Handle<Node> move;                        // what flies in
  Handle<Label> guildName;
  Handle<Node> guildNoti;
  Handle<GuildMarkViewer> guildMark;
  Handle<Label> guildBattleInfoLabel;        // [optional] the balloon's text; its object is the balloon
  Handle<Widget> guildBattleInfoBackground;  // [optional] tinted by the phase
  Color balloonNormal{1, 1, 1, 1};
  Color balloonWarning{1, 0.4f, 0.3f, 1};
  Handle<Node> GBAcionCountNoti;      // [optional]
  Handle<Label> RemainGBActionCount;  // [optional]
  bool flyIntoMap = false;
  std::string timerStrKey;
  DateTime timerEnd;
  int battleSettingIdx = -1;       // the deck registered for the running battle
  GuildBattleActionCache actions;  // [no-reflect]

  void UpdateUserData(const Ref<UserInfo>& user) override;
  void UpdateGuildNoti();
  void FlyIntoMap(float delay);
  void ShowGuildBattleTimer(const Ref<UserInfo>& user);
  void UpdateGuildBattleNotiData(int bsIdx);

 protected:
  void OnEnable() override;

 private:
  Routine FlyIn(float delay);
  Routine UpdateTimer();
  Ref<UserInfo> Player() const;
};

// The token of the guild hall, where a player without a guild finds one and every player reads the guilds' rankings.
// It names itself only to a player without a guild.
class GuildMenuToken : public GameContentToken {
 public:
  Handle<Node> titleRoot;  // [optional]

  void UpdateUserData(const Ref<UserInfo>& user) override;
};

// The longest start of the name that fits `width` with "..." after it on that label, or the whole name when it fits.
std::string ShortenedName(const Handle<Label>& label, const std::string& name, float width);

// Whether the member's last attendance is at or after 00:00 of the server's date now.
bool AttendedToday(const Ref<UserInfo>& user);
