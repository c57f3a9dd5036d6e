/*
 * Draws skills on the transcendence page and in its select pop-up. A candidate viewer looks up the
 * skill's master row, then either shows it at once or runs a routine that flicks through icons of
 * the pool before settling. Clicks and holds are not handled here: a viewer looks up its parents
 * for the page or the pop-up and passes itself on, while a target row runs the action its owner
 * gave it. The parts that a prefab may leave unbound are checked before use.
 */
#include "features/cards/growth/transcendence_menu.h"

#include "battle/model/card_info.h"
#include "battle/model/tr_skill.h"
#include "core/math_util.h"
#include "data/master/master_card.h"
#include "data/master/master_skill.h"
#include "data/master/master_table.h"
#include "data/master/master_tr.h"
#include "data/master/tier_color.h"
#include "data/player/user_info.h"
#include "features/cards/card_menu/card_menu.h"
#include "features/cards/growth/tr_skill_select_popup.h"
#include "platform/scene/tween.h"
#include "ui/framework/counters/count.h"
#include "ui/widgets/optional_widgets.h"
using ClientUtil::GetLocalStr;

namespace {

std::string Colored(const std::string& hex, const std::string& text) { return "[" + hex + "]" + text + "[-]"; }

}  // namespace

// The candidate viewer.

void TrSkillViewer::OnCreate() { ShowIfBound(selectedMark, isSelected); }

void TrSkillViewer::ShowIcon(const std::string& img, int tier) {
  ClientUtil::SetTexture(icon, "SkillIcon", img);
  iconBg->SetColor(GetTierColor(tier));
}

void TrSkillViewer::Apply(const Ref<TrSkill>& skill, int idx) {
  trSkill = skill;
  index = idx;
  // A null skill, or an ID without a master row, leaves mtrSkill null: the labels go blank and the
  // icon stays as it was.
  mtrSkill = skill ? MasterTable::Instance().MasterTR.GetOr(skill->ID) : nullptr;
  SetLabels();
  if (mtrSkill) ShowIcon(mtrSkill->Img, skill->Tier);
}

void TrSkillViewer::Apply(const Ref<TrSkill>& skill, int idx, const List<Ref<TrSkill>>& pool, int iconCount,
                          float animTime) {
  trSkill = skill;
  index = idx;
  mtrSkill = skill ? MasterTable::Instance().MasterTR.GetOr(skill->ID) : nullptr;
  // A roll still running from an earlier call would settle later and write over this one, so it is
  // stopped first.
  StopAllRoutines();
  StartRoutine(ShowRandomIcon(pool, iconCount, animTime));
}

void TrSkillViewer::SetLabels() {
  if (!mtrSkill) {
    nameLabel->SetText("");
    levelLabel->SetText("");
    return;
  }
  const std::string tierHex = GetTierColorHTML(mtrSkill->Tier);
  nameLabel->SetText(Colored(tierHex, mtrSkill->GetName()));
  // SkillParam1 is read as the ID of the skill granted and SkillParam2 as its level; a granted
  // skill with fewer than two levels shows no level text.
  const Ref<MasterSkill> granted = MasterTable::Instance().MasterSkill.GetOr(static_cast<int>(mtrSkill->SkillParam1));
  levelLabel->SetText(
      granted && granted->MaxLv >= 2 ? Colored(tierHex, GetLocalStr("CODE_LV", false, mtrSkill->SkillParam2)) : "");
}

// Draws from a copy, so the caller's pool keeps its entries. A pool of 3 with iconCount 5 gives 4
// entries: the 3 in random order, then `last`.
List<Ref<TrSkill>> TrSkillViewer::RollOf(const List<Ref<TrSkill>>& skillPool, int iconCount, const Ref<TrSkill>& last) {
  List<Ref<TrSkill>> left = skillPool;
  List<Ref<TrSkill>> roll;
  for (int i = 0; i < iconCount && !left.Empty(); ++i) {
    const int at = Remainder(Util::RandomInt(), left.Count());
    roll.Add(left[at]);
    left.RemoveAt(at);
  }
  roll.Add(last);
  return roll;
}

Routine TrSkillViewer::ShowRandomIcon(List<Ref<TrSkill>> pool, int iconCount, float animTime) {
  nameLabel->GetNode()->SetActive(false);
  ShowIfBound(arrow, false);
  button->SetInteractable(false);
  const List<Ref<TrSkill>> roll = RollOf(pool, iconCount, trSkill);
  co_await Seconds(0.1f);
  int shown = -1;
  // The tween outlives this call's stack and may outlive the viewer, so it holds a handle to test
  // and its own copy of the roll.
  const Handle<TrSkillViewer> self = this;
  Tween::Number(GetNode(), 0, 1, animTime, [self, roll, shown](float v) mutable {
    if (!self) return;
    // With 16 entries, v = 0.5 gives 7 and v = 1 gives 15, the skill itself; the outer min keeps
    // an overshooting v inside the list.
    const int p = std::min(static_cast<int>((roll.Count() - 1) * v), roll.Count() - 1);
    if (p == shown || !roll[p]) return;
    shown = p;
    self->ShowIcon(roll[p]->Img, roll[p]->Tier);
    // The candidates roll side by side, so the first alone makes the sound.
    if (self->index == 0 && self->soundIconChange) SoundManager::Instance()->PlaySfx(self->soundIconChange);
  });
  co_await Seconds(animTime);
  // The labels wait until the roll is over, so that the name does not give the skill away.
  SetLabels();
  if (mtrSkill && trSkill) ShowIcon(mtrSkill->Img, trSkill->Tier);
  nameLabel->GetNode()->SetActive(true);
  ShowIfBound(arrow, true);
  button->SetInteractable(true);
}

void TrSkillViewer::SetEffect(bool on) { ShowIfBound(eff, on); }

void TrSkillViewer::SetSelected(bool on) {
  isSelected = on;
  ShowIfBound(selectedMark, on);
}

void TrSkillViewer::OnClicked() {
  if (const Handle<TranscendenceMenu> page = GetInParents<TranscendenceMenu>()) page->OnSelected(this);
}

// The before and after.

void TrPreviewer::Apply(const std::string& before, const std::string& after, int difference) {
  WriteIfBound(beforeLB, before);
  // The sign says good or bad, not up or down: a cost falling from 20 to 18 is passed as 2 and
  // shows green.
  WriteIfBound(afterLB, difference == 0 ? after : Colored(difference > 0 ? "00ff00" : "ff0000", after));
}

// A target's place.

bool UIListItemTRSkillSimpleViewer::IsEmpty() const { return !Data || Data->ID == -1; }

void UIListItemTRSkillSimpleViewer::Apply(const Ref<MasterTR>& row) {
  Data = row;
  const bool empty = IsEmpty();
  icon->GetNode()->SetActive(!empty);
  if (!empty) ClientUtil::SetTexture(icon, "SkillIcon", row->Img);
  iconFrame->SetColor(empty ? emptyFrameColor : GetTierColor(row->Tier));
  // Each Apply hides the blocker text, so SetTextBlocker has to come after it.
  if (textBlockerLabel) textBlockerLabel->GetNode()->SetActive(false);
  ShowIfBound(checkObj, isSelected);
}

void UIListItemTRSkillSimpleViewer::SetSelected(bool on) {
  isSelected = on;
  ShowIfBound(checkObj, on);
}

void UIListItemTRSkillSimpleViewer::SetEffect(bool on) { ShowIfBound(eff, on); }

void UIListItemTRSkillSimpleViewer::SetTextBlocker(bool on, const std::string& key) {
  if (!textBlockerLabel) return;
  textBlockerLabel->GetNode()->SetActive(on);
  // Without a key the label keeps its last text, so a call can switch it on or off alone.
  if (!key.empty()) textBlockerLabel->SetText(GetLocalStr(key));
}

void UIListItemTRSkillSimpleViewer::OnClicked() {
  if (onClickAction) onClickAction();
}

void UIListItemTRSkillSimpleViewer::OnPressed() {
  if (const auto popup = GetInParents<TRSkillSelectPopup>()) popup->ShowClickedSkill(this);
}

void UIListItemTRSkillSimpleViewer::OnReleased() {
  if (const auto popup = GetInParents<TRSkillSelectPopup>()) popup->OffSkillBox();
}
