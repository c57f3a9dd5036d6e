#pragma once

#include "app/world_map/tokens/game_content_token.h"

class DraggableTarget;
class GuildMarkViewer;
class Label;
class Widget;

// The world map's token of the player's guild: its name and emblem and one red dot for what waits there. A player
// without a guild does not see it; once they have one, it flies into the map the next time it is shown.
class GuildToken : public GameContentToken {
 public:
  static constexpr float kLongestName = 180;  // design units of the name's label

  Handle<DraggableTarget> worldMapDragger;  // [optional] the map's; disabled while a screen covers it
  Handle<Widget> ui;                        // the labels and marks
  Handle<Node> move;                        // what flies in
  Handle<Label> guildName;
  Handle<Node> guildNoti;
  Handle<GuildMarkViewer> guildMark;
  bool flyIntoMap = false;

  void UpdateUserData(const Ref<UserInfo>& user) override;
  void UpdateGuildNoti();
  void FlyIntoMap(float delay);

 protected:
  void OnEnable() override;

 private:
  Routine FlyIn(float delay);
};

// The token of the guild hall, where a player without a guild finds one. It shows only to them: the guild's own token
// stands in its place.
class GuildMenuToken : public GameContentToken {
 public:
  Handle<Node> titleRoot;  // [optional]

  void UpdateUserData(const Ref<UserInfo>& user) override;
};

// The longest start of the name that fits `width` with "..." after it on that label, or the whole name when it fits.
std::string ShortenedName(const Handle<Label>& label, const std::string& name, float width);

// Whether the member's last attendance is at or after 00:00 of the server's date now.
bool AttendedToday(const Ref<UserInfo>& user);
