/*
 * Drives the pop-up that shows one owned piece of equipment and the pop-up that raises its level.
 * Apply and Init must run first, because the other methods use the piece, player and master row
 * they store. Putting a piece on or taking it off is not done here: the choice goes out as a
 * message and the pop-up closes. The upgrade pop-up previews levels on a deep copy, sends the
 * target level to the server, and after a success redraws from the owned piece.
 */
#include "core/record_copy.h"
#include "data/master/master_equipment.h"
#include "data/master/record_helpers.h"
#include "data/player/owned_items.h"
#include "data/player/refusal_text.h"
#include "data/player/user_info.h"
#include "features/equipment/equipment_screens.h"
#include "platform/render/particle_system.h"
#include "ui/framework/counters/value_controller.h"
#include "ui/framework/rewards/tooltip.h"
#include "ui/framework/screen.h"
#include "ui/widgets/equipment/equip_item_viewer.h"

using ClientUtil::GetLocalStr;

namespace {

// Apply disables the equip button for this type; the callback in FocusItem enables it again.
constexpr int kRingType = 5;

// Wraps the tier name in inline colour markup, which [-] ends: colour FF0000 and name Rare give
// [FF0000]Rare[-].
std::string ColouredTier(const MasterEquipment& row) {
  return Format("[{0}]{1}[-]", row.GetTierColorHTML(), row.GetTierName());
}

}  // namespace

// The information pop-up.

void EquipmentInfoPopup::OnCreate() {
  if (enchantSuccessEff) enchantSuccessEff->GetNode()->SetActive(false);
}

// UpdateUI comes last because it reads data, user and me. The list is kept twice: previewEquips
// takes the slot being tried, while curEquips stays as the opener gave it.
void EquipmentInfoPopup::Apply(const Ref<UserInfo>& player, const Ref<EquipmentInfo>& item,
                               const List<std::string>& equipped, Vec3 position, float blockerAlpha) {
  data = item;
  user = player;
  curEquips = equipped;
  previewEquips = equipped;
  me = item->GetMasterEquip();
  root->SetWorldPosition(position);
  blocker->SetAlpha(blockerAlpha);
  equipName->SetText(me->GetNameWithTierColor());
  descText->SetText(me->Talk.empty() ? "" : GetLocalStr(me->Talk));
  const bool worn = curEquips.Contains(item->objectId);
  equip->SetActive(!worn);
  unequip->SetActive(worn);
  tierName->SetText(ColouredTier(*me));
  enchantIcon->SetSprite(me->GetEquipEnchantScrollStr());
  equip->SetInteractable(me->EquipType != kRingType);
  bookmarkIcon->SetActive(item->IsBookmarked);
  UpdateUI();
}

void EquipmentInfoPopup::UpdateUI() {
  desc->SetText(data->GetDesc());
  const int have = user->GetScrollCnt(me->EquipType);
  const int need = data->GetEnchantScroll();
  // At the top level the costs of a next one still show, and the button is off.
  enchantReqText->SetText(Format("{0}/{1}", have, need));
  // Holding 3 scrolls of 5 shows 3/5 in red with the button off; 5 of 5 shows white, and the
  // button is on below the top level.
  enchantReqText->SetColor(have >= need ? Color{1, 1, 1, 1} : Color{1, 0, 0, 1});
  enchantBtn->SetInteractable(have >= need && data->Level < me->MaxLevel);
  viewer->Apply(user, data);
  enchantPrice->SetText(Format("{0}", data->GetEnchantPrice()));
  priceGrid->Reposition();
  const int slots = me->GetMaxAdditionalAbilityCnt();
  AttachAbilityEquipmentBtn->SetInteractable(slots > 0);
  const List<Ref<MasterEquipmentAdditionalAbility>> attached = data->GetAdditionalAbility();
  // With two slots, views 0 and 1 are open and those from 2 on are shut. An open slot without an
  // ability gets null.
  for (int i = 0; i < AbilitySlots.Count(); ++i)
    AbilitySlots[i]->Apply(attached.GetOr(i, nullptr), i >= slots, i, nullptr);
}

void EquipmentInfoPopup::FocusItem() {
  const CallbackObject<int> chosen = BindWeak([this](int slot) {
    EquipPos = slot;
    // A slot outside the list changes no entry, but the preview is still sent.
    if (slot >= 0 && slot < previewEquips.Count()) previewEquips[slot] = data->objectId;
    if (equip->IsActive()) equip->SetInteractable(true);
    const Value ids = Value(previewEquips.Select([](const std::string& id) { return Value(id); }));
    Send(EPopupMsg::PreviewUserEquipStats, {ids});
  });
  Send(EPopupMsg::UserEquipViewerStartFocus, {data, focusRoot, chosen});
}

void EquipmentInfoPopup::OnEquip() {
  // EquipPos is -1 until the focus callback stores a slot. Without one the pop-up stays open, so
  // the player can still pick.
  if (EquipPos < 0) {
    return SendToFather(EPopupMsg::RequireToastMsg, {GetLocalStr("Warning_Select_Pos_Before_Equip"), 0});
  }
  SendToFather(EPopupMsg::Equip, {data->objectId, EquipPos});
  Close();
}

void EquipmentInfoPopup::OnUnequip() {
  SendToFather(EPopupMsg::UnEquip, {data->objectId});
  Close();
}

// Checks the price of one level, scrolls before gold, and stops at the first check that fails. The
// upgrade pop-up gets previewEquips, so the stats it asks for later keep the slot being tried.
void EquipmentInfoPopup::Enchant() {
  if (!user->OnUsing(me->GetEquipEnchantScrollStr(), data->GetEnchantScroll(), {.listener = this})) return;
  if (!user->OnUsing("Gold", data->GetEnchantPrice(), {.listener = this})) return;
  const auto fill = BindWeak([this](Handle<EquipmentUpgradePopup> popup) { popup->Init(user, data, previewEquips); });
  ClientUtil::LoadScene<EquipmentUpgradePopup>("EquipmentUpgradePopup", fill, this);
}

void EquipmentInfoPopup::ShowAttatchAbilityPopup() {
  // The flag covers the loading time, when attachPop is not yet set; a second tap then would
  // otherwise load a second pop-up.
  if (loadingAttachPop || (attachPop && !attachPop->sceneClosed)) return;
  loadingAttachPop = true;
  const auto fill = BindWeak([this](Handle<EquipAdditionalAbilityPopup> popup) {
    attachPop = popup;
    loadingAttachPop = false;
    popup->Init(user, data, curEquips);
  });
  ClientUtil::LoadScene<EquipAdditionalAbilityPopup>("EquipAdditionalAbilityPopup", fill, this,
                                                     BindWeak([this] { loadingAttachPop = false; }), false);
}

// Flips the icon alone; the piece and the server are left until Close, so two taps cancel out and
// send nothing.
void EquipmentInfoPopup::ToggleBookmark() {
  const bool was = bookmarkIcon->IsActive();
  Toast(FormatLocal(was ? "TOAST_UNSET_BOOKMARK_EQUIP" : "TOAST_SET_BOOKMARK_EQUIP", equipName->GetText()));
  bookmarkIcon->SetActive(!was);
}

void EquipmentInfoPopup::Close() {
  if (sceneClosed) return;
  const bool marked = bookmarkIcon->IsActive();
  if (data->IsBookmarked != marked) {
    // Set before the message goes out, so that a listener reading the piece finds the new mark.
    data->IsBookmarked = marked;
    Send(EPopupMsg::EquipmentInvenUpdated);
    // The reply can come after this pop-up has closed, so the callback holds the parent instead of
    // this and names no sender.
    const Ref<IPopupMsgListener> parent = father;
    user->CallCloudFunction("SaveEquipmentBookmark", {{"EquipmentID", data->objectId}, {"IsBookmarked", marked}},
                            [parent](const CloudResult& result) {
                              if (!result.Succeeded() && parent) {
                                parent->OnMessage(nullptr, EPopupMsg::RequireToastMsg, {RefusalText(result)});
                              }
                            });
  }
  Send(EPopupMsg::UserEquipViewerEndFocus);
  ScenePopupController::Close();
}

void EquipmentInfoPopup::OnMessage(const Ref<IPopup>& sender, EPopupMsg msg, const List<Value>& param) {
  ScenePopupController::OnMessage(sender, msg, param);
  // The base handler may have closed the pop-up, and a closed one must not be redrawn.
  if (sceneClosed) return;
  if (msg == EPopupMsg::UserInfoUpdated) UpdateUI();
  const bool abilities = sender && sender != this && sender->GetName() == "EquipAdditionalAbilityPopup";
  if (msg == EPopupMsg::Opened && abilities) GetNode()->SetActive(false);
  if (msg == EPopupMsg::Closed && abilities) {
    GetNode()->SetActive(true);
    UpdateUI();
  }
}

// The upgrade pop-up.

void EquipmentUpgradePopup::Init(const Ref<UserInfo>& user, const Ref<EquipmentInfo>& item,
                                 const List<std::string>& equipped) {
  userInfo = user;
  oriEquipData = item;
  curEquips = equipped;
  masterData = item->GetMasterEquip();
  equipName->SetText(masterData->GetNameWithTierColor());
  equipTierName->SetText(ColouredTier(*masterData));
  enchantIcon->SetSprite(masterData->GetEquipEnchantScrollStr());
  if (tooltip) tooltip->TOOLTIP_STRING = "TOOLTIP_" + Text::ToUpper(masterData->GetEquipEnchantScrollStr());
  // Raising the level for the preview must not touch the owned piece, hence a deep copy.
  previewEquipData = Util::DeepCopy(item);
  valueController->onChange.Add(BindWeak(&EquipmentUpgradePopup::OnValueChanged));
  InitState();
  UpdatePreview();
}

// Runs at the start and again after each upgrade, and closes the pop-up once no level can be
// gained. At level 10 of 10 the toast names the top level; at 4 of 10 with nothing affordable it
// names the shortage.
void EquipmentUpgradePopup::InitState() {
  oriLv->SetText(Format("Lv. {0}", oriEquipData->Level));
  oriStat->SetText(oriEquipData->GetDesc());
  const int levels = oriEquipData->GetUpgradableLevel(userInfo);
  if (levels < 1) {
    const bool atTop = oriEquipData->Level >= masterData->MaxLevel;
    Toast(GetLocalStr(atTop ? "Label_Equip_MaxLevel" : "Label_Shortage_Equip_Material"));
    return Close();
  }
  valueController->Init(1, levels, 1);
}

void EquipmentUpgradePopup::OnValueChanged() {
  // Counts from the owned level: owned 4 and a picked 3 preview level 7. The floor of 1 keeps the
  // target above the owned level.
  previewEquipData->Level = oriEquipData->Level + std::max(valueController->value(), 1);
  UpdatePreview();
}

void EquipmentUpgradePopup::UpdatePreview() {
  // InitState may just have closed the pop-up, and its callers go on to this method.
  if (sceneClosed) return;
  equipViewer->Apply(userInfo, previewEquipData);
  previewLv->SetText(Format("Lv. {0}", previewEquipData->Level));
  previewStat->SetText(previewEquipData->GetDesc());
  // The costs cover the whole jump from the owned piece: a preview at 7 over an owned 4 prices 3
  // levels.
  const int levels = previewEquipData->Level - oriEquipData->Level;
  enchantReqText->SetText(
      Format("{0}/{1}", userInfo->GetScrollCnt(masterData->EquipType), oriEquipData->GetEnchantScroll(levels)));
  enchantPriceText->SetText(Format("{0}", oriEquipData->GetEnchantPrice(levels)));
}

void EquipmentUpgradePopup::ReqUpgrade() {
  if (!canClose) return;
  Send(EPopupMsg::WaitBoxOn);
  userInfo->CallCloudFunction("EnchantEquipment",
                              {{"EquipID", oriEquipData->objectId}, {"TargetLevel", previewEquipData->Level}},
                              BindWeak([this](const CloudResult& result) {
                                // Lifted before the result is looked at, so a refusal does not
                                // leave the wait box up.
                                Send(EPopupMsg::WaitBoxOff);
                                // A refusal is told as it is, and nothing plays as if it had worked.
                                if (!result.Succeeded()) return Toast(RefusalText(result));
                                previewEquipData = Util::DeepCopy(oriEquipData);
                                StartRoutine(UpgradeEnd());
                              }));
}

Routine EquipmentUpgradePopup::UpgradeEnd() {
  btnBlocker->SetActive(true);
  // Blocks ReqClose and a second ReqUpgrade until the effect and its messages are done.
  canClose = false;
  if (upgradeEff) {
    // Plays a copy, so the template stays ready for the next upgrade.
    const Handle<ParticleSystem> burst = Instantiate(upgradeEff, upgradeEff->GetNode()->Parent());
    burst->GetNode()->SetActive(true);
    burst->Play();
  }
  co_await RealSeconds(0.5f);
  Send(EPopupMsg::NewUserInfoReceived);
  Send(EPopupMsg::EquipmentChanged, {oriEquipData});
  const Value ids = Value(curEquips.Select([](const std::string& id) { return Value(id); }));
  Send(EPopupMsg::PreviewUserEquipStats, {ids});
  co_await RealSeconds(0.3f);
  // Released before InitState, which may close the pop-up when no further level can be gained.
  canClose = true;
  InitState();
  UpdatePreview();
  btnBlocker->SetActive(false);
}
