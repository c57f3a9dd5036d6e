/*
 * Keeps the icon rows for active skills and buffs in step with the battle, and handles the finger
 * on the buff row. Skill icons are hidden and reused by key, while a buff's icon is removed with
 * its buff. HandleTouch settles on at most one buff per frame, and UpdateHoveredIcon enlarges it
 * and shows its tooltip; hoveredIconID is -1 while none is picked.
 */
#include "battle/view/widgets/user_buff_icon.h"
#include "battle/view/widgets/user_info_viewer.h"
#include "battle/view/widgets/widget_support.h"
#include "platform/render/camera.h"

void UserInfoViewer::UpdateSkillIcons(const List<Ref<Skill>>& skills) {
  // Icons missing from the new list stay hidden; two skills with the same icon and caster share
  // one.
  for (const Handle<Picture> icon : skillIcons.Values()) icon->SetActive(false);
  for (const Ref<Skill> skill : skills) {
    if (skill->ActivateTiming == "BeforeBattleStart" || Util::IsNullOrEmptyOrNone(skill->IconFullName)) continue;
    const std::string key = Format("{0}/{1}", skill->IconFullName.str(), skill->CasterCardID);
    if (!skillIcons.Contains(key)) {
      skillIcons.Add(key, ShowCopy(skillIconTemplate, userActivatedSkillIcons));
      ClientUtil::SetTexture(skillIcons[key], "SkillIcon", skill->IconFullName);
    }
    const Handle<Picture> icon = skillIcons[key];
    icon->SetActive(true);
    icon->GetNode()->SetName(
        Format("{0}{1}{0}", skill->CasterCardID, skill->IconFullName.str()));  // caster, then its key
  }
  userActivatedSkillIcons->Reposition();
}

void UserInfoViewer::ClearSkillIcons() {
  for (const Handle<Picture> icon : skillIcons.Values()) Destroy(icon->GetNode());
  // Left in the map, the destroyed icons would be used again by UpdateSkillIcons.
  skillIcons.Clear();
}

void UserInfoViewer::AddUserBuffIcon(const Ref<UserBuff>& buff) {
  if (!buff->showIcon || dicBuffIcon.Contains(buff->ID)) return;
  const Handle<UserBuffIcon> icon = ShowCopy(userBuffTemplate, userBuffTable);
  icon->Apply(buff);
  dicBuffIcon.Add(buff->ID, icon);
  userBuffTable->Reposition();
  if (buff->buffType != BuffType::Shield) return;
  UpdateUserShieldInfo();
  UpdateHPWarning();
}

void UserInfoViewer::UpdateUserMagicIcon(const List<Ref<UserBuff>>& buffs) {
  // Starts as the IDs of the icons on show and loses those whose buff is still there. With icons
  // 1, 2, 3 and buffs 2, 4 it ends as 1, 3, while 2 is refreshed and 4 added.
  List<int> stale = dicBuffIcon.Keys();
  for (const Ref<UserBuff> buff : buffs) {
    const Handle<UserBuffIcon> icon = dicBuffIcon.GetOr(buff->ID);
    icon ? icon->UpdateInfo(buff) : AddUserBuffIcon(buff);
    stale.Remove(buff->ID);
  }
  for (const int id : stale) {
    // The hover ends while the icon is still in the map, where UpdateHoveredIcon looks it up.
    if (id == hoveredIconID) UpdateHoveredIcon(id, false);
    ClientUtil::ClearChildObjects({dicBuffIcon[id]->GetNode()});
    dicBuffIcon.Remove(id);
  }
  userBuffTable->Reposition();
}

// Between two icons the finger keeps the one it came from.
void UserInfoViewer::HandleTouch() {
  if (!Input::IsDown()) touched_ = false;  // the pressed icon may be gone, and its release with it
  int wanted = touched_ ? hoveredIconID : -1;
  if (const Handle<Camera> camera = touched_ ? Input::PressCamera() : nullptr) {
    for (const auto& [id, icon] : dicBuffIcon) {
      const std::optional<Vec2> point = camera->ScreenToLocal(Input::Position(), *icon->icon->GetNode());
      if (!point || !icon->icon->LocalRect().Contains(*point)) continue;
      wanted = id;
      break;
    }
  }
  if (wanted == hoveredIconID) return;
  // The old icon goes first, because switching off resets the scale of the whole row and hides the
  // tooltip.
  if (hoveredIconID != -1) UpdateHoveredIcon(hoveredIconID, false);
  if (wanted != -1) UpdateHoveredIcon(wanted, true);
}

void UserInfoViewer::UpdateHoveredIcon(int buffID, bool on) {
  hoveredIconID = on ? buffID : -1;
  const Handle<UserBuffIcon> icon = dicBuffIcon[buffID];
  const List<Handle<Node>> row = userBuffTable->ArrangedChildren();
  const int hovered = row.IndexOf(icon->GetNode());
  for (int index = 0; index < row.Count(); ++index) {
    // In a row of five with the third hovered, the scales are 1, 1.25, 1.5, 1.25, 1.
    const int distance = std::abs(index - hovered);
    row[index]->SetLocalScale(!on || distance > 1 ? 1 : distance == 1 ? 1.25f : 1.5f);
  }
  userBuffTable->Reposition();  // the grown icons push their row apart
  userBuffTooltip->SetActive(on);
  // Placed after the row has moved, as the tooltip takes the icon's position.
  if (on) userBuffTooltip->Apply(icon);
}
