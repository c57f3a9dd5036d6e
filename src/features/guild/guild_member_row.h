#pragma once

#include "ui/framework/lists/ui_list.h"

class Label;
class Sprite;
struct GuildUser;
struct UserBase;

// The head of a player's row: the title, the level on its backdrop (the title's icon when the title has one, else the
// backdrop the scene gave, whose sprite and colour the row keeps when it is made) and the tagged name.
namespace GuildOwnerLine {
void Show(const UserBase& owner, const Handle<Label>& userTitle, const Handle<Sprite>& levelBG,
          const std::string& keptSprite, Color keptColor, const Handle<Label>& nickname, const Handle<Label>& level);
}  // namespace GuildOwnerLine

// A member of a guild in a list: title, level, name, role, donations, fame, attendance and when they were last about.
class UIListItemGuildUser : public UIListItem<Ref<GuildUser>> {
 public:
  Handle<Label> userTitle;  // [optional]
  Handle<Sprite> levelBG;   // [optional]
  Handle<Label> nickname;
  Handle<Label> level;
  Handle<Label> role;             // [optional]
  Handle<Node> roleIcon;          // [optional]
  Handle<Label> donateGold;       // [optional]
  Handle<Label> donateCash;       // [optional]
  Handle<Label> fame;             // [optional]
  Handle<Label> attendance;       // [optional]
  Handle<Label> attendanceTitle;  // [optional]
  Color attendanceColor{1, 1, 1, 1};
  Handle<Label> lastActiveTime;       // [optional]
  Handle<Label> lastActiveTimeTitle;  // [optional]
  Handle<Node> background;            // [optional]
  Handle<Node> background_me;         // [optional]

  void Apply(const Ref<GuildUser>& member) override;
  void UpdateUserInfo(const Ref<UserInfo>& user);
  void OnChosen();  // the member list opens its menu over the row

 protected:
  void OnCreate() override;

 private:
  Color oriLevelBGColor{1, 1, 1, 1};  // of levelBG, as the scene gave it
  std::string oriSpriteName;
};

// How long ago a player was about, by their last mail fetch: "within the hour", hours, or days.
std::string LastActiveText(DateTime lastActive, DateTime now);
