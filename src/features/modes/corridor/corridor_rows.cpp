/*
 * Fills the rows of the corridor's card and reward lists and passes on presses. A card row takes
 * one of three looks, an empty place, a card the season prescribes or a free choice, and then
 * shows the skill chosen for that card. Where a press leads depends on the type of the row's
 * listener, the menu or the deck pop-up.
 */
#include "features/modes/corridor/corridor_menu.h"

#include "battle/model/card_info.h"
#include "battle/model/tr_skill.h"
#include "data/master/master_corridor.h"
#include "data/master/record_helpers.h"
#include "data/player/user_info.h"
#include "features/cards/card_menu/card_menu.h"
#include "features/modes/corridor/corridor_deck_popup.h"
#include "ui/framework/rewards/item_box.h"
#include "ui/widgets/cards/card_viewer_simple.h"

namespace {

constexpr Color kGrey{0.5f, 0.5f, 0.5f, 1};
constexpr Color kWhite{1, 1, 1, 1};

}  // namespace

// ---- The card row ----

void UIListItem_CorridorCard::Apply(const Ref<CardInfo>& card) {
  UIListItem::Apply(card);
  const Ref<MasterCorridor> season = CorridorSeasonOf(_userInfo);
  const bool placeholder = IsCorridorPlaceholder(card);
  if (empty) empty->SetActive(placeholder);
  cv->SetActive(!placeholder);
  // Without a season no card counts as prescribed. A prescribed card loses its change button,
  // while empty places and other cards keep theirs.
  const bool target = season && !placeholder && season->TargetCards.Contains(card->MasterCardID);
  if (changeBtn) changeBtn->SetActive(!target);
  // Resets the tint first, since a row that is applied again may still be grey from a prescribed
  // card.
  cv->SetColor(kWhite);
  if (!placeholder) cv->Apply(card);
  if (target) {
    const bool owned = _userInfo && _userInfo->allCards.Any([&](const Ref<CardInfo>& mine) {
      return mine->MasterCardID == card->MasterCardID;
    });
    // Below the season's start level, or not owned at all, the card fights at that level.
    if (card->Level < season->TargetCardStartLevel || !owned) {
      cv->SetLevel(season->TargetCardStartLevel);
      cv->SetLevelColor(kGrey);
    }
    if (changeFixedCardColor) cv->SetColor(kGrey);
  }
  if (placeholder && gradeLB) {
    const int tier = card ? card->tier() : 0;
    // The menu's empty places are of no tier yet (-1): they name none.
    gradeLB->SetText(tier < 0 ? ""
                              : "[" + GetTierColorHTML(tier) + "]" +
                                    ClientUtil::GetLocalStr(Format("CARD_TIER_{0}", tier)) + "[-]");
  }
  if (trSkillLockedRoot) trSkillLockedRoot->SetActive(placeholder || !card->IsTr);
  const int index = placeholder || !_userInfo ? 0 : _userInfo->CurCorridorDungeonInfo->GetCardTrSkillIdx(card->ID);
  const Ref<TrSkill> skill = placeholder ? nullptr : card->GetTrSkill(index);
  if (CurTrSkillRoot) CurTrSkillRoot->SetActive(skill != nullptr);
  // The icon and the name keep their former content here; the root that was just switched off
  // covers this case.
  if (!skill) return;
  if (trSkillIcon) {
    std::string name = skill->Img;
    // Cuts the ten characters of the prefix so that it is not doubled: "SkillIcon/Fire" and "Fire"
    // both end as "SkillIcon/Fire".
    if (name.starts_with("SkillIcon/")) name = name.substr(10);
    trSkillIcon->SetSprite("SkillIcon/" + name);
  }
  if (trSkillName) trSkillName->SetText(skill->GetName());
}

void UIListItem_CorridorCard::ApplyTrSkillSlotItems(std::function<void(int, int)> clicked,
                                                    std::function<int(int)> index) {
  // The slots get the card the row already holds, so the row has to be applied first.
  for (const Handle<TRSlotItem>& slot : trSkillSlotItems) slot->Apply(data, clicked, index);
}

// Under a listener other than the deck pop-up the cast gives null and the press does nothing.
void UIListItem_CorridorCard::OnChange() {
  if (const auto popup = listener.As<CorridorDungeonDeckBuildingPopup>()) popup->ShowCardSelector(this);
}

void UIListItem_CorridorCard::OnPressCard() {
  if (const auto menu = listener.As<CorridorDungeonMenu>()) return menu->ShowCardInfo(this);
  if (const auto popup = listener.As<CorridorDungeonDeckBuildingPopup>()) popup->ShowCardInfo(this);
}

void UIListItem_CorridorReward::Apply(const Ref<CorridorDungeonReward>& entry) {
  UIListItem::Apply(entry);
  title->SetText(entry->GetName());
  if (entry->Reward) reward->SetBox(entry->Reward);
}
