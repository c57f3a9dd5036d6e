/*
 * Draws the rows of the guild skill list and the slots of a deck, and carries a row's icon from
 * one to the other. Skills are grouped by the guild level they need; a row shows the member's
 * level against the guild's and where the skill stands in the saved and edited slots. A press
 * lifts the icon, a steep enough drag starts a watch over the slots, and the release sends the
 * icon home before the slot under it asks the screen to place the skill.
 */
#include "features/guild/guild_skill_rows.h"

#include <cmath>

#include "data/master/master_guild_skill.h"
#include "data/master/master_table.h"
#include "data/player/guild_info.h"
#include "data/player/user_info.h"
#include "features/guild/guild_skill_popup.h"
#include "platform/widgets/input.h"
#include "ui/framework/rewards/tooltip.h"
#include "ui/framework/screen.h"

using ClientUtil::GetLocalStr;

namespace {

constexpr Color kWhite{};
constexpr Color kRed{1, 0, 0, 1};
constexpr Color kGrey{0.5f, 0.5f, 0.5f, 1};
constexpr Color kLockedIcon{0.335f, 0.335f, 0.335f, 0.67f};

std::string LevelOverGuild(int member, int guild) {
  return GetLocalStr("CODE_LV", false, Format("{0}/{1}", member, guild));
}

// The colour of a description: red where the member has learnt more than the guild allows, grey where the guild has
// not learnt it at all.
std::string DescColor(int guild, int member) {
  if (guild < member) return guild > 0 ? "FF0000" : "999999";
  return "CCDDFF";
}

}  // namespace

namespace GuildSkillLevels {

int OfGuild(const Ref<GuildInfo>& guild, int skillID) { return guild ? guild->GetSkillLevel(skillID) : 0; }

int OfMember(const UserInfo& user, int skillID) { return user.GetGuildSkillLevel(skillID); }

// The lower of the two levels, and 0 without a guild: member 5 in a guild at 3 counts as 3.
int Counted(const UserInfo& user, int skillID) {
  return std::min(OfMember(user, skillID), user.HasGuild() ? OfGuild(user.GuildInfo, skillID) : 0);
}

// A missing skill has a negative index. With saved [7, 9] and edited [9, -1], skill 9 has moved
// and is tempUsing, while 7 is gone and is removing. A skill at the same place in both is using_;
// at most one flag is set.
SlotMarks MarksOf(int skillID, const List<int>& saved, const List<int>& edited) {
  const int before = saved.IndexOf(skillID);
  const int now = edited.IndexOf(skillID);
  return {.using_ = before >= 0 && before == now,
          .tempUsing = now >= 0 && before != now,
          .removing = before >= 0 && now < 0};
}

}  // namespace GuildSkillLevels

// Disabled skills are left out. A group is made when its guild level first turns up, so none is
// empty.
List<Ref<GuildSkillGroup>> GuildSkillGroup::All() {
  List<Ref<GuildSkillGroup>> groups;
  for (const Ref<MasterGuildSkill>& skill : MasterTable::Instance().MasterGuildSkill) {
    if (!skill->Enabled) continue;
    Ref<GuildSkillGroup> group =
        groups.Find([&](const Ref<GuildSkillGroup>& kept) { return kept->ReqGuildLv == skill->ReqGuildLv; });
    if (!group) {
      group = New<GuildSkillGroup>();
      group->ReqGuildLv = skill->ReqGuildLv;
      groups.Add(group);
    }
    group->Skills.Add(skill);
  }
  groups.SortBy([](const Ref<GuildSkillGroup>& group) { return group->ReqGuildLv; });  // stable: table order inside
  return groups;
}

bool GuildSkillDrag::TakesDrag(Vec2 direction) {
  // Steeper than about 33 degrees from the horizontal is a lift: a move of (10, 7) passes as 6.6 <
  // 7, while (10, 6) scrolls the list.
  const bool lift = 0.66f * std::abs(direction.x) < std::abs(direction.y);
  // A finger that scrolls the list, or moves down off it, is not reading the skill: its tooltip goes until release.
  if (!lift || direction.y <= 0) {
    const Handle<UIListItemGuildSkillInven> row = GetInParents<UIListItemGuildSkillInven>();
    if (row && row->tooltip) row->tooltip->SetEnabled(false);
  }
  lifting_ = DragObject::TakesDrag(direction) && liftable && lift;
  // A press that scrolls the list counts as released: the icon it lifted goes back to its row.
  if (!lifting_) {
    if (const Handle<UIListItemGuildSkillInven> row = GetInParents<UIListItemGuildSkillInven>()) row->PutBack();
  }
  return lifting_;
}

// The pressed icon hears of every drag that starts on it, the list's scroll too: it follows only a lift it took.
void GuildSkillDrag::OnDragStart() {
  // Reading the flag also clears it, so one accepted lift lets one drag start through.
  if (std::exchange(lifting_, false)) DragObject::OnDragStart();
}

void UIListItemGuildSkillInven::OnCreate() {
  UIListItem::OnCreate();
  if (selectable) selectable->SetActive(false);
  if (dragObject) {
    dragObject->onDragStart.Add(BindWeak([this] { OnDragBegin(); }));
    dragObject->onDragEnd.Add(BindWeak([this] { OnDragRelease(); }));
  }
}

void UIListItemGuildSkillInven::Apply(const Ref<MasterGuildSkill>& skill) {
  UIListItem::Apply(skill);
  ClientUtil::SetTexture(icon, "SkillIcon", skill->Icon);
  skillName->SetText(skill->GetName());
}

// Stores what the mode methods draw from, so they can run later without arguments. The guild's
// level is a copy that stays until the next call, while NormalMode reads the member's afresh. With
// updateView false the values change but the look does not.
void UIListItemGuildSkillInven::Apply(const Ref<GuildInfo>& guild, const Ref<UserInfo>& user, int deckIndex,
                                      const List<int>& edited, bool updateView) {
  guildInfo = guild;
  _userInfo = user;
  const GuildSkillLevels::SlotMarks marks =
      GuildSkillLevels::MarksOf(data->ID, user->GetGuildSkills(deckIndex), edited);
  isUsing = marks.using_;
  isTempUsing = marks.tempUsing;
  isRemoving = marks.removing;
  skillLevel = GuildSkillLevels::OfGuild(guild, data->ID);
  if (!updateView) return;
  pointUseMode ? PointUseMode() : NormalMode();
  if (upIcon) upIcon->SetActive(skillLevel > 0);
  if (plusIcon) plusIcon->SetActive(skillLevel == 0);
}

void UIListItemGuildSkillInven::ShowLook(const Color& iconColor, const Color& levelColor, const Color& nameColor) {
  icon->SetColor(iconColor);
  level->SetColor(levelColor);
  skillName->SetColor(nameColor);
}

void UIListItemGuildSkillInven::SetButton(bool enabled) {
  if (!button) return;
  button->SetInteractable(enabled);
  button->pressScale = enabled ? 0.95f : 1;
}

void UIListItemGuildSkillInven::SetTooltip(std::string text) {
  if (tooltip) tooltip->SetDesc(std::move(text));
}

void UIListItemGuildSkillInven::NormalMode() {
  pointUseMode = false;
  const int guild = skillLevel;
  const int member = _userInfo ? GuildSkillLevels::OfMember(*_userInfo, data->ID) : 0;
  const int guildLevel = guildInfo ? guildInfo->Level : 0;
  const bool locked = guildLevel < data->ReqGuildLv;
  // The order of the cases decides: both levels at the maximum win over a lock, and a lock over
  // the rest. Otherwise guild 3 with member 5 keeps a white icon and a red level, and guild 0 with
  // member 5 has icon and name in grey.
  if (member >= data->MaxLevel && guild >= data->MaxLevel) {
    ShowLook(kWhite, MaxLevelColor, MaxLevelColor);
  } else if (locked) {
    ShowLook(kLockedIcon, kRed, kRed);
  } else if (member < 1 && guild < 1) {
    ShowLook(kLockedIcon, kGrey, kGrey);
  } else if (guild < member) {
    const Color shade = guild < 1 ? kGrey : kWhite;
    ShowLook(shade, kRed, shade);
  } else {
    ShowLook(kWhite, kWhite, kWhite);
  }
  level->SetText(guild < 1 && member < 1 ? "" : LevelOverGuild(member, guild));
  if (usingMark) usingMark->SetActive(isUsing);
  if (tempUsingMark) tempUsingMark->SetActive(isTempUsing);
  if (removingMark) removingMark->SetActive(isRemoving);
  // An unlocked skill the guild knows can be opened at member level 0, but dragging it to a slot
  // needs the member to have learnt it too.
  SetButton(!locked && guild > 0);
  dragable = member > 0 && guild > 0;
  // TakesDrag looks at this flag and not at the row's, so the two must change together.
  if (dragObject) dragObject->liftable = dragable;
  if (selectable) selectable->SetActive(false);

  std::string text;
  // An unlearnt skill is described at level 1. A learnt one uses the lower level: member 5 and
  // guild 3 read 5/3 above the text of level 3.
  if (member < 1) {
    text = data->GetName() + "\n[CCDDFF]" + data->GetDesc(1) + "[-]";
  } else {
    text = data->GetName() + "\n[" + (guild < member ? "FF0000" : "FFFFFF") + "]" + LevelOverGuild(member, guild) +
           "\n[" + DescColor(guild, member) + "]" + data->GetDesc(std::min(member, guild)) + "[-]";
  }
  // At most one note is added, the lock first. Guild 0 with member 2 gets the limit note, not the
  // one for a skill the guild lacks.
  if (locked) {
    text = GetLocalStr("REQ_GUILD_LEVEL", false, data->ReqGuildLv) + "\n" + text;
  } else if (guild < member) {
    text += "\n" + GetLocalStr("LABEL_GUILD_LIMIT_LEVEL", false, data->ReqGuildLv);
  } else if (guild == 0) {
    text = GetLocalStr("LABEL_GUILD_NOT_HAVE", false, data->ReqGuildLv) + "\n" + text;
  }
  SetTooltip(text);
}

// The guild's level alone: the management mode may pick any skill the guild can still raise; another guild's view
// picks none.
void UIListItemGuildSkillInven::PointUseMode() {
  pointUseMode = true;
  const int guild = skillLevel;
  const bool locked = (guildInfo ? guildInfo->Level : 0) < data->ReqGuildLv;
  // An unlearnt skill stays selectable, since the guild can raise it from 0; the maximum or a lock
  // rules it out.
  bool canSelect = true;
  if (guild >= data->MaxLevel) {
    ShowLook(kWhite, MaxLevelColor, MaxLevelColor);
    canSelect = false;
  } else if (locked) {
    ShowLook(kGrey, kRed, kRed);
    canSelect = false;
  } else if (guild < 1) {
    ShowLook(kGrey, kWhite, kWhite);
  } else {
    ShowLook(kWhite, kWhite, kWhite);
  }
  level->SetText(guild < 1 ? "" : GetLocalStr("CODE_LV", false, guild));
  std::string text = guild < 1 ? data->GetName() + "\n[CCDDFF]" + data->GetDesc(1) + "[-]"
                               : data->GetName() + " (" + LevelOverGuild(guild, data->MaxLevel) + ")\n[CCDDFF]" +
                                     data->GetDesc(guild) + "[-]";
  if (locked) text = GetLocalStr("REQ_GUILD_LEVEL", false, data->ReqGuildLv) + "\n" + text;
  SetTooltip(text);
  if (selectable) selectable->SetActive(canSelect);
  SetButton(canSelect);
  dragable = false;
  if (dragObject) dragObject->liftable = false;
  if (usingMark) usingMark->SetActive(false);
  if (tempUsingMark) tempUsingMark->SetActive(false);
}

// Borrows the look, level and tooltip of PointUseMode, then switches off its controls; in the
// reverse order they would come back on. The mode flag is cleared so that a later Apply draws the
// normal view.
void UIListItemGuildSkillInven::InfoMode(const Ref<GuildInfo>& guild) {
  guildInfo = guild;
  skillLevel = GuildSkillLevels::OfGuild(guild, data->ID);
  PointUseMode();
  pointUseMode = false;
  // An unlocked but unlearnt skill goes fully grey, where PointUseMode leaves its level and name
  // white.
  if (skillLevel < 1 && guild && guild->Level >= data->ReqGuildLv) ShowLook(kGrey, kGrey, kGrey);
  if (selectable) selectable->SetActive(false);
  SetButton(false);
  for (const Handle<Node>& mark : {usingMark, tempUsingMark, removingMark}) {
    if (mark) mark->SetActive(false);
  }
  if (upIcon) upIcon->SetActive(false);
  if (plusIcon) plusIcon->SetActive(false);
}

void UIListItemGuildSkillInven::OnClick() {
  if (button && button->IsInteractable() && father) father->OnClickSkill(this);
}

// Pressed, a draggable row's icon leaves its row for the screen's drag panel, where no list clips it, and sounds; a
// release or a scroll that takes the finger puts it back.
void UIListItemGuildSkillInven::OnPress() {
  if (father) father->OnPress(this);
  // Parent and position are recorded below before the icon moves. The lifted_ test keeps a second
  // press from recording the drag panel as the icon's home.
  if (!dragable || !dragMove || lifted_) return;
  lifted_ = true;
  StopRoutine("CheckHover");
  const Handle<Node> carried = Carried();
  Tween::CancelAll(dragMove);
  dragHome_ = carried->Parent();
  dragHomePosition_ = carried->LocalPosition();
  if (father && father->dragPanel) {
    father->dragPanel->SetActive(true);
    carried->SetParent(father->dragPanel);
  }
  SoundManager::Instance()->PlaySfx(soundPress);
}

// A release that no drag took: the icon goes back to its row. A drag's own end does that with its drop.
void UIListItemGuildSkillInven::OnRelease() {
  if (father) father->OnPress(this);
  if (tooltip) tooltip->SetEnabled(true);
  if (!dragObject || !dragObject->IsDragging()) PutBack();
}

// A scroll, a release and a drag's end can all come for one press; clearing lifted_ lets the first
// do the work and the others pass. The watch stops before the icon moves, or it could snap it onto
// a slot again.
void UIListItemGuildSkillInven::PutBack() {
  if (!std::exchange(lifted_, false)) return;
  StopRoutine("CheckHover");
  Tween::CancelAll(dragMove);
  if (father && father->dragPanel) father->dragPanel->SetActive(false);
  RollbackDragObjectTarget();
}

Handle<Node> UIListItemGuildSkillInven::Carried() const {
  if (!dragObject) return dragMove;
  return dragObject->target ? dragObject->target : dragObject->GetNode();
}

// A lift up or down: the list holds still and the icon follows the finger over the slots.
void UIListItemGuildSkillInven::OnDragBegin() {
  // A drag whose icon is not lifted, such as one already put back, is cancelled before the watch
  // starts.
  if (!dragable || !dragMove || !lifted_) return dragObject->CancelDrag();
  if (tooltip) tooltip->SetEnabled(false);
  RestartRoutine(CheckHover(), "CheckHover");
}

// The finger decides which slot is under the icon; the icon itself sits on that slot while it is.
Routine UIListItemGuildSkillInven::CheckHover() {
  while (true) {
    Handle<UIListItemUsingGuildSkill> over;
    if (father) {
      // Measured at the carried node, not at dragMove, which SnapOnto pins to the slot; that one
      // would still lie on the slot after the finger had left.
      const Vec3 at = Carried()->WorldPosition();
      for (const Handle<UIListItemUsingGuildSkill>& slot : father->Slots()) {
        if (slot->Holds(at)) over = slot;  // the last one hit wins
      }
    }
    // Reported on a change alone, so the sound plays once for each slot entered and not on every
    // frame.
    if (over != hoverTarget_) {
      if (hoverTarget_) hoverTarget_->OnSkillLeave();
      hoverTarget_ = over;
      if (over) {
        over->OnSkillHover();
        SoundManager::Instance()->PlaySfx(soundHover);
      }
    }
    SnapOnto(over);
    co_await NextFrame();
  }
}

void UIListItemGuildSkillInven::SnapOnto(const Handle<UIListItemUsingGuildSkill>& slot) {
  const Handle<Node> carried = Carried();
  if (carried == dragMove) return;  // nothing to move apart from the finger
  // The slot's position is turned into the carried node's space, where dragMove is offset. Without
  // a slot the offset is zero and the icon rejoins the finger.
  dragMove->SetLocalPosition(slot ? carried->ToLocal(slot->GetNode()->WorldPosition()) : Vec3{});
}

void UIListItemGuildSkillInven::OnDragRelease() {
  if (father) father->OnPress(this);
  if (tooltip) tooltip->SetEnabled(true);
  // The target is taken out first, so no hovered slot is kept after the drag. The icon goes home
  // before the drop, as AddSkill redraws slots and rows; its refill also shows again what the
  // hover had hidden.
  const Handle<UIListItemUsingGuildSkill> target = std::exchange(hoverTarget_, {});
  PutBack();
  if (target) target->OnSkillDrop(this);
}

void UIListItemGuildSkillInven::RollbackDragObjectTarget() {
  if (!dragMove) return;
  const Handle<Node> carried = Carried();
  // The parent comes back before the local position, which is measured against it. Without a
  // recorded home the parent stays as it is.
  if (dragHome_) carried->SetParent(dragHome_, Keep::LocalPose);
  carried->SetLocalPosition(dragHomePosition_);
  if (carried != dragMove) dragMove->SetLocalPosition({});
}

void UIGuildSkillGroup::Apply(const Ref<GuildSkillGroup>& group) {
  UIListItem::Apply(group);
  if (background) background->SetActive(idx % 2 == 0);
  if (group->Skills.Empty()) return;
  reqLv->SetText(GetLocalStr("CODE_GUILD_LEVEL", false, group->ReqGuildLv));
  skillList->Apply(group->Skills, _userInfo, listener);
}

List<Handle<UIListItemGuildSkillInven>> UIGuildSkillGroup::Rows() const {
  return skillList->GetAllItems<UIListItemGuildSkillInven>();
}

void UIGuildSkillGroup::Apply(const Ref<GuildInfo>& guild, const Ref<UserInfo>& user, int deckIndex,
                              const List<int>& edited) {
  // Without a guild the heading stays white; a guild at level 3 facing a need of 5 gets the locked
  // colour.
  reqLv->SetColor(guild && guild->Level < data->ReqGuildLv ? lockedColor : kWhite);
  for (const Handle<UIListItemGuildSkillInven>& row : Rows()) row->Apply(guild, user, deckIndex, edited, true);
}

void UIGuildSkillGroup::InfoMode(const Ref<GuildInfo>& guild) {
  reqLv->SetColor(guild->Level >= data->ReqGuildLv ? kWhite : kRed);
  for (const Handle<UIListItemGuildSkillInven>& row : Rows()) row->InfoMode(guild);
}

// A negative ID is an empty slot and is not looked up. It shows its number counted from one, so
// index 0 reads 1.
void UIListItemUsingGuildSkill::Apply(const int& skillID) {
  UIListItem::Apply(skillID);
  const Ref<MasterGuildSkill> skill =
      skillID < 0 ? nullptr : FindByID(MasterTable::Instance().MasterGuildSkill, skillID);
  skillObj->SetActive(skill != nullptr);
  if (buttonScale) buttonScale->pressScale = skill ? 0.95f : 1;
  if (!skill) {
    index->SetText(ToText(idx + 1));
    for (const Handle<Node>& mark : {usingMark, tempUsingMark}) {
      if (mark) mark->SetActive(false);
    }
    return;
  }
  index->SetText("");
  if (father) {
    const GuildSkillLevels::SlotMarks marks =
        GuildSkillLevels::MarksOf(skillID, father->Saved(), father->editGuildSkills);
    // Compared at this very position: with saved [7, 9] and edited [9, 7], both slots show the
    // temporary mark. GetOr gives -1 where the saved list is shorter.
    if (usingMark) usingMark->SetActive(father->Saved().GetOr(idx, -1) == skillID);
    if (tempUsingMark) tempUsingMark->SetActive(father->Saved().GetOr(idx, -1) != skillID && marks.tempUsing);
  }
  ClientUtil::SetTexture(icon, "SkillIcon", skill->Icon);
  skillName->SetText(skill->GetName());
  const int guild = _userInfo && _userInfo->HasGuild() ? GuildSkillLevels::OfGuild(_userInfo->GuildInfo, skillID) : 0;
  const int member = _userInfo ? GuildSkillLevels::OfMember(*_userInfo, skillID) : 0;
  // The lower level is shown: guild 3 and member 5 read 3, in red because the guild holds the
  // member back.
  level->SetText(GetLocalStr("CODE_LV", false, std::min(guild, member)));
  level->SetColor(guild < member ? kRed : kWhite);
  icon->SetColor(guild < 1 ? kGrey : kWhite);
  skillName->SetColor(guild < 1 ? kGrey : kWhite);
}

void UIListItemUsingGuildSkill::OnClick() {
  // Empty slots ignore taps. A waiting choice is not lost by that, as AddSkill puts up arrows when
  // no slot is free.
  if (data >= 0 && father) father->OnClickSlot(this);
}

// Makes room for the dragged icon that sits on the slot; OnSkillLeave shows the slot's skill again
// if it has one.
void UIListItemUsingGuildSkill::OnSkillHover() { skillObj->SetActive(false); }

void UIListItemUsingGuildSkill::OnSkillLeave() { skillObj->SetActive(data >= 0); }

void UIListItemUsingGuildSkill::OnSkillDrop(const Handle<UIListItemGuildSkillInven>& row) {
  if (father) father->AddSkill(this, row);
}

// OnClickSlot tests the stored row, not the arrow, so the two are set and cleared together.
void UIListItemUsingGuildSkill::ShowEquipArrow(const Handle<UIListItemGuildSkillInven>& row) {
  equipArrowTarget = row;
  if (equipArrow) equipArrow->SetActive(true);
}

void UIListItemUsingGuildSkill::HideEquipArrow() {
  equipArrowTarget = {};
  if (equipArrow) equipArrow->SetActive(false);
}

// Tested in the slot's own space with depth ignored; a slot without a widget holds nothing.
bool UIListItemUsingGuildSkill::Holds(Vec3 world) const {
  const Handle<Widget> area = Get<Widget>();
  if (!area) return false;
  const Vec3 local = GetNode()->ToLocal(world);
  return area->LocalRect().Contains({local.x, local.y});
}
