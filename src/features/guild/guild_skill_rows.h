#pragma once

#include "platform/widgets/controls.h"
#include "ui/framework/lists/ui_list.h"

class AudioClip;

class GuildSkillPopup;
class Label;
class Picture;
class ScrollView;
class TooltipBtn;
class UIListItemUsingGuildSkill;
struct GuildInfo;
struct MasterGuildSkill;

// The two levels of a guild skill: the guild's, bought from its funds, and the member's, bought with guild points and
// never counting above the guild's.
namespace GuildSkillLevels {

int OfGuild(const Ref<GuildInfo>& guild, int skillID);  // 0 without a guild
int OfMember(const UserInfo& user, int skillID);
int Counted(const UserInfo& user, int skillID);  // the smaller of the two

// Where a skill stands between a deck's saved slots and the slots as edited.
struct SlotMarks {
  bool using_ = false;     // saved, in the same slot
  bool tempUsing = false;  // placed anew, or moved to another slot
  bool removing = false;   // saved and taken out
};
SlotMarks MarksOf(int skillID, const List<int>& saved, const List<int>& edited);

}  // namespace GuildSkillLevels

// The skills that unlock at one guild level.
struct GuildSkillGroup : Object {
  int ReqGuildLv = 0;
  List<Ref<MasterGuildSkill>> Skills;

  // The enabled skills, a group a required level in rising order, the table's order inside one.
  static List<Ref<GuildSkillGroup>> All();
};

// Lifts a skill's icon out of its list towards the slots: only a drag that goes more up or down than sideways, so that
// a sideways one scrolls the list.
class GuildSkillDrag : public DragObject {
 public:
  bool liftable = false;  // [no-reflect] the row's skill may go into a slot

  bool TakesDrag(Vec2 direction) override;
  void OnDragStart() override;

 private:
  bool lifting_ = false;
};

// A skill of the list: its icon, name and the member's level over the guild's. In the skill screen it is tapped for
// its details and dragged into a slot; in the management mode it shows the guild's level; in another guild's pop-up it
// only shows.
class UIListItemGuildSkillInven : public UIListItem<Ref<MasterGuildSkill>> {
 public:
  Handle<Picture> icon;
  Handle<Label> level;
  Handle<Label> skillName;
  Handle<TooltipBtn> tooltip;         // [optional]
  Handle<Node> selectable;            // [optional]
  Handle<Node> usingMark;             // [optional]
  Handle<Node> tempUsingMark;         // [optional]
  Handle<Node> removingMark;          // [optional]
  Handle<Button> button;              // [optional]
  Handle<Node> upIcon;                // [optional]
  Handle<Node> plusIcon;              // [optional]
  Handle<Node> dragMove;              // [optional] the icon as dragged: on the finger, or on the slot below it
  Handle<GuildSkillDrag> dragObject;  // [optional] follows the finger with its target, which holds `dragMove`
  Handle<GuildSkillPopup> father;     // [optional]
  Ref<AudioClip> soundPress;          // when a draggable icon is pressed
  Ref<AudioClip> soundHover;          // when the lifted icon comes over another slot
  Color MaxLevelColor{1, 0.92941177f, 0, 1};
  bool dragable = false;
  bool isUsing = false;
  bool isTempUsing = false;
  bool isRemoving = false;
  bool pointUseMode = false;
  int skillLevel = 0;  // the guild's
  Ref<GuildInfo> guildInfo;

  void Apply(const Ref<MasterGuildSkill>& skill) override;
  using UIListItem::Apply;
  void Apply(const Ref<GuildInfo>& guild, const Ref<UserInfo>& user, int deckIndex, const List<int>& edited,
             bool updateView);
  void NormalMode();
  void PointUseMode();
  void InfoMode(const Ref<GuildInfo>& guild);
  void OnClick();
  void OnPress();
  void OnRelease();
  void OnDragBegin();
  void OnDragRelease();
  void RollbackDragObjectTarget();
  void PutBack();  // the release of a lifted icon without a drop
  Handle<UIListItemUsingGuildSkill> HoverTarget() const { return hoverTarget_; }

 protected:
  void OnCreate() override;

 private:
  Routine CheckHover();
  void ShowLook(const Color& iconColor, const Color& levelColor, const Color& nameColor);
  void SetButton(bool enabled);
  void SetTooltip(std::string text);

  Handle<UIListItemUsingGuildSkill> hoverTarget_;
  Handle<Node> Carried() const;  // what the finger moves
  void SnapOnto(const Handle<UIListItemUsingGuildSkill>& slot);

  Handle<Node> dragHome_;
  Vec3 dragHomePosition_;
  bool lifted_ = false;  // from a press to its release: the icon sits on the drag panel
};

// The skills of one guild level: its label, grey while the guild is below it, and its skills.
class UIGuildSkillGroup : public UIListItem<Ref<GuildSkillGroup>> {
 public:
  Handle<Label> reqLv;
  Handle<UIList> skillList;
  Handle<Node> background;  // [optional]
  Color lockedColor{0.49019608f, 0.49019608f, 0.49019608f, 1};

  void Apply(const Ref<GuildSkillGroup>& group) override;
  using UIListItem::Apply;
  void Apply(const Ref<GuildInfo>& guild, const Ref<UserInfo>& user, int deckIndex, const List<int>& edited);
  void InfoMode(const Ref<GuildInfo>& guild);  // another guild's, with its label red while locked
  List<Handle<UIListItemGuildSkillInven>> Rows() const;
};

// One of a deck's guild-skill slots: its number while free, else the skill with the level that counts.
class UIListItemUsingGuildSkill : public UIListItem<int> {
 public:
  Handle<Picture> icon;
  Handle<Label> level;
  Handle<Label> skillName;
  Handle<Label> index;
  Handle<Node> usingMark;      // [optional]
  Handle<Node> tempUsingMark;  // [optional]
  Handle<Node> skillObj;
  Handle<Node> equipArrow;                             // [optional]
  Handle<Button> buttonScale;                          // [optional]
  Handle<GuildSkillPopup> father;                      // [optional]
  Handle<UIListItemGuildSkillInven> equipArrowTarget;  // [optional] the skill waiting for a slot

  void Apply(const int& skillID) override;
  using UIListItem::Apply;
  void OnClick();
  void OnSkillHover();
  void OnSkillLeave();
  void OnSkillDrop(const Handle<UIListItemGuildSkillInven>& row);
  void ShowEquipArrow(const Handle<UIListItemGuildSkillInven>& row);
  void HideEquipArrow();
  bool Holds(Vec3 world) const;  // the point lies on the slot
};
