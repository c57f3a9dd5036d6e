/*
 * Shows the outcome of a fusion: copies of the slots move together and fade, then the new piece
 * appears with its tier, highest level and stats beside the former ones. Apply fills in the values
 * while they are hidden, Compose plays the animation and calls back into ShowChanged, which
 * reveals them and finally allows closing. Close then runs the callback in which the composing
 * panel updates its data.
 */
#include "data/master/extra_ability.h"
#include "data/master/master_equipment.h"
#include "data/master/record_helpers.h"
#include "data/player/owned_items.h"
#include "features/equipment/equipment_screens.h"
#include "platform/scene/tween.h"
#include "platform/scene/tweener.h"
#include "ui/framework/screen.h"
#include "ui/widgets/equipment/equip_item_viewer.h"
#include "ui/widgets/equipment/equip_stat_viewer.h"

using ClientUtil::GetLocalStr;

namespace {

constexpr float kRowSeconds = 0.075f;

std::string ColouredTierName(int tier) {
  return Format("[{0}]{1}[-]", MasterEquipment::GetTierColorHTML(tier), MasterEquipment::GetTierName(tier));
}

}  // namespace

// The copies of the three slots move in from where they stood, flare, and fade into the new piece.
Routine EquipmentComposeViewer::Compose(List<Handle<EquipItemViewer>> oldComposeItems, Handle<Node> ComposeItemRoot,
                                        std::function<void()> onFinish) {
  // The fade at the end leaves the alpha at 0, so another run has to bring it back first.
  composeRoot->SetActive(true);
  composeRoot->Get<Widget>()->SetAlpha(1);
  composeEff->SetActive(false);
  composeItemsRoot->SetWorldPosition(ComposeItemRoot->WorldPosition());
  composeItemsRoot->SetLocalScale(Vec3{1, 1, 1});
  for (int i = 0; i < std::min(oldComposeItems.Count(), composeItems.Count()); ++i) {
    composeItems[i]->Apply(oldComposeItems[i]);
  }
  ComposeItemRoot->SetActive(false);
  Tween::Move(composeItemsRoot, Vec3{}, 0.45f).Eased(Ease::OutCubic).Delay(0.05f);
  composeScale->PlayForward();
  // Covers the move above, 0.05 s of delay plus 0.45 s of movement, so the flare starts when the
  // copies have arrived.
  co_await Seconds(0.5f);
  composeEff->SetActive(true);
  co_await Seconds(1.2f);
  Tween::Alpha(composeRoot, 0, 0.3f).Delay(0.3f);
  // Called while the fade is still to come: it ends 0.6 s later, with the new piece already
  // appearing.
  if (onFinish) onFinish();
}

void EquipComposeResultPopup::Apply(const Ref<UserInfo>& user, const Handle<Node>& composeItemsRoot,
                                    const List<Handle<EquipItemViewer>>& oldComposeInfos,
                                    const Ref<EquipmentInfo>& newEquipInfo, std::function<void()> closed) {
  onClose = std::move(closed);
  // Slot 1 held a spent piece, which still names the former master, while slot 0 shares its id
  // with the new piece. Without a piece in slot 1 the new master stands in for both, and no
  // difference shows.
  const Ref<EquipmentInfo> oldPiece = oldComposeInfos.Count() > 1 ? oldComposeInfos[1]->GetData() : nullptr;
  const Ref<MasterEquipment> was = oldPiece ? oldPiece->GetMasterEquip() : newEquipInfo->GetMasterEquip();
  const Ref<MasterEquipment> now = newEquipInfo->GetMasterEquip();
  resultItem->Apply(user, newEquipInfo);
  resultItem->GetNode()->SetActive(false);
  title->SetActive(false);
  canCloseMsg->SetActive(false);
  for (int tier = 0; tier < tierEffs.Count(); ++tier) tierEffs[tier]->SetActive(tier == was->Tier);
  oldTier->SetText(ColouredTierName(was->Tier));
  newTier->SetText(ColouredTierName(now->Tier));
  oldMaxLV->SetText(Format("{0}", was->MaxLevel));
  newMaxLV->SetText(Format("{0}", now->MaxLevel));
  statTemplate->GetNode()->SetActive(false);
  for (int i = 0; i < now->Abilities.Count(); ++i) {
    const Ref<ExtraAbility> after = now->Abilities[i];
    if (after->Magic == "Dummy") continue;
    // Abilities are paired by position. With 2 on the former row and 3 on the new one, index 2 has
    // no former value and gets null.
    const Ref<ExtraAbility> before = was->Abilities.GetOr(i, nullptr);
    const auto row = Instantiate(statTemplate, statViewerGrid);
    row->Apply(before, after, newEquipInfo->Level);
    row->GetNode()->SetActive(true);
    created.Add(row);
  }
  if (now->GetMaxAdditionalAbilityCnt() > was->GetMaxAdditionalAbilityCnt()) {
    const auto row = Instantiate(statTemplate, statViewerGrid);
    row->Apply(GetLocalStr("Label_MaxAbilitySlotCnt"), was->GetMaxAdditionalAbilityCnt(),
               now->GetMaxAdditionalAbilityCnt(), "");
    row->GetNode()->SetActive(true);
    created.Add(row);
  }
  tierAlphaTweener->Sample(0);
  lvAlphaTweener->Sample(0);
  StartRoutine(resultViewer->Compose(oldComposeInfos, composeItemsRoot,
                                     BindWeak([this] { StartRoutine(ShowChanged(), "ShowChanged"); })));
  SendToFather(EPopupMsg::UpdateBackBtn);
}

Routine EquipComposeResultPopup::ShowChanged() {
  title->SetActive(true);
  resultItem->GetNode()->SetActive(true);
  SoundManager::Instance()->PlaySfx(showSound);
  co_await Seconds(0.3f);
  // The tier and the highest level fade in; the stat lines follow one by one.
  tierAlphaTweener->PlayForward();
  lvAlphaTweener->PlayForward();
  for (const auto& row : created) {
    row->Show();
    co_await Seconds(kRowSeconds);
  }
  co_await Seconds(0.1f);
  canCloseMsg->SetActive(true);
  SendToFather(EPopupMsg::FFMode, {false});
  co_await Seconds(0.2f);
  canClose = true;
}

void EquipComposeResultPopup::ReqClose() {
  if (canClose) Close();
}

void EquipComposeResultPopup::Close() {
  if (sceneClosed) return;
  FastForwardScreen::Close();
  SendToFather(EPopupMsg::UpdateBackBtn);
  // The callback is emptied before it runs, so it can't run twice.
  if (onClose) std::exchange(onClose, nullptr)();
}
