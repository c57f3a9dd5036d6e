/*
 * Spends one piece of equipment, with scrolls and gold, to draw new additional abilities for a
 * target piece. A tap in the spend list sets the piece to spend and a tap on a slot's lock changes
 * the locked indices; both lead to UpdateUI, which works out the cost and redraws the slots.
 * Attaching runs through a confirmation panel and up to two warnings before the cloud call, and
 * its reply is played back slot by slot. While that playback runs, a flag turns away picks, locks,
 * odds and further attempts. A separate pop-up lists the odds by equipment type and spent tier.
 */
#include "data/master/const_value.h"
#include "data/master/master_equipment.h"
#include "data/master/master_table.h"
#include "data/master/record_helpers.h"
#include "data/player/noti_data.h"
#include "data/player/owned_items.h"
#include "data/player/refusal_text.h"
#include "data/player/user_info.h"
#include "features/equipment/equipment_screens.h"
#include "platform/render/particle_system.h"
#include "platform/widgets/sprite.h"
#include "ui/framework/boxes/show_box.h"
#include "ui/framework/display/switches.h"
#include "ui/framework/parts/combo_box.h"
#include "ui/framework/screen.h"
#include "ui/widgets/equipment/equip_item_viewer.h"

using ClientUtil::GetLocalStr;

namespace {

constexpr int kHighTier = 3;  // an ability above it is worth a warning before it is drawn away

std::string ColouredTier(int tier) {
  return Format("[{0}]{1}[-]", MasterEquipment::GetTierColorHTML(tier), MasterEquipment::GetTierName(tier));
}

}  // namespace

// The spend list.

void EquipInven::Apply(const Ref<UserInfo>& player, int equipType, const List<std::string>& except,
                       const std::string& selected, RowCallback clicked) {
  user = player;
  onClicked = std::move(clicked);
  // Pieces without a master row are dropped here, which is what lets the sort below use
  // GetMasterEquip() unchecked.
  List<Ref<EquipmentInfo>> items = user->allEquipItems.Where([&](const Ref<EquipmentInfo>& piece) {
    const auto row = piece->GetMasterEquip();
    return row && row->EquipType == equipType && !except.Contains(piece->objectId);
  });
  // Higher tier first, then lower MasterID, then higher level. A tier 4 piece at level 1 comes
  // before a tier 3 piece at level 9, and of two copies with the same MasterID the level 5 one
  // precedes the level 1 one.
  items.Sort([](const Ref<EquipmentInfo>& a, const Ref<EquipmentInfo>& b) {
    const int ta = a->GetMasterEquip()->Tier;
    const int tb = b->GetMasterEquip()->Tier;
    if (ta != tb) return ta > tb;
    if (a->MasterID != b->MasterID) return a->MasterID < b->MasterID;
    return a->Level > b->Level;
  });
  equipList->Apply(items, user);
  // MarkSelected walks this list, so it has to be taken again after the rows are applied and
  // before the selection is marked.
  created = equipList->GetAllItems<UIListEquipItem_Inven>();
  for (const auto& row : created) row->inven = this;
  MarkSelected(selected);
  equipList->RePositionGrid();
}

void EquipInven::MarkSelected(const std::string& selected) {
  for (const auto& row : created) {
    // An empty id means that nothing is selected. The user and the mark are set before the row is
    // applied again with its own data.
    row->ApplyUserInfo(user, !selected.empty() && row->data->objectId == selected);
    row->Apply(row->data);
  }
}

// A slot.

void EquipmentAdditionalAbilityViewer::Apply(const Ref<MasterEquipmentAdditionalAbility>& ability, bool beyondSlots,
                                             int index, const List<int>* lockedIdx) {
  data = ability;
  lockedRoot->SetActive(beyondSlots);
  unLockedRoot->SetActive(!beyondSlots);
  // The index counts from zero. The tooltip key uses it as it is, while the empty text adds one:
  // index 2 looks up ToolTip_Unlock_AbilitySlot_2 but is shown as slot 3.
  if (unlockTooltip) unlockTooltip->SetText(GetLocalStr(Format("ToolTip_Unlock_AbilitySlot_{0}", index)));
  // For a slot beyond the piece's limit the locked root is all there is to show, so no ability,
  // lock or tier mark is filled in.
  if (beyondSlots) return;
  desc->SetActive(ability != nullptr);
  empty->SetActive(ability == nullptr);
  if (ability) {
    desc->SetText(ability->GetDesc());
  } else {
    empty->SetText(FormatLocal("Equipment_Additional_Ability_EmptySlot", index + 1));
  }
  // A null list leaves both lock marks untouched; an empty one shows the slot as unlocked.
  if (lockedIdx) {
    const bool locked = lockedIdx->Contains(index);
    if (lockedAbility) lockedAbility->SetActive(locked);
    if (unlockedAbility) unlockedAbility->SetActive(!locked);
  }
  if (tierMark) {
    // Tiers count from zero, so the top one is the number of tier colours minus one: with six
    // colours, Tier 5 gets the mark.
    const bool top = ability && ability->Tier + 1 == MasterTable::Const()->EquipmentTierColors.Count();
    tierMark->SetActive(top);
    if (top) tierMark->color = OpaqueColorOfHex(MasterEquipment::GetTierColorHTML(ability->Tier));
  }
}

void EquipmentAdditionalAbilityViewer::ShowChangeEff() {
  if (!changeEff) return;
  // HideChangeEff switches the node off, so it has to be active again before the effect plays.
  changeEff->SetActive(true);
  changeEff->Play();
}

void EquipmentAdditionalAbilityViewer::HideChangeEff() {
  if (changeEff) changeEff->SetActive(false);
}

void EquipmentAdditionalAbilityViewer::ToggleLock() {
  if (onLock) onLock(this);
}

// The pop-up.

void EquipAdditionalAbilityPopup::Init(const Ref<UserInfo>& player, const Ref<EquipmentInfo>& target,
                                       const List<std::string>& equipped) {
  user = player;
  targetEquip = target;
  exceptEquips = equipped;
  // The target joins the excluded ids, so it can't be offered as the piece to spend on itself.
  exceptEquips.Add(target->objectId);
  me = target->GetMasterEquip();
  maxSlot = me->GetMaxAdditionalAbilityCnt();
  // FillSpendList reads the user, the type in me and the excluded ids, so it comes after all
  // three. UpdateUI goes last because it also needs maxSlot and the rows created here.
  FillSpendList();
  targetViewer->Apply(user, targetEquip);
  equipName->SetText(me->GetNameWithTierColor());
  equipTier->SetText(ColouredTier(me->Tier));
  equipTypeIcon->SetSprite(Format("equip_icon_0{0}", me->EquipType));
  scrollIcon->SetSprite(me->GetEquipEnchantScrollStr());
  for (const auto& view : abilityList) view->onLock = BindWeak(&EquipAdditionalAbilityPopup::ToggleLockAbility);
  abilityBlocker->SetActive(false);
  reqPopup->GetNode()->SetActive(false);
  Send(EPopupMsg::ShowBackBtnUILayer, {Handle<EquipAdditionalAbilityPopup>(this)});
  UpdateUI();
}

void EquipAdditionalAbilityPopup::FillSpendList() {
  inven->Apply(user, me->EquipType, exceptEquips, spendEquip ? spendEquip->objectId : "",
               BindWeak(&EquipAdditionalAbilityPopup::OnClicked));
}

int EquipAdditionalAbilityPopup::RequiredScrolls() const {
  if (!spendEquip) return 0;
  // The price belongs to the piece being spent, not the target, and is scaled by a ratio that
  // depends on the number of locks. The cast drops the fraction: a ratio of 1.5 on 5 scrolls gives
  // 7.
  const double ratio = EquipmentInfo::GetAttachAbilityPriceRatio(lockedIdxList.Count());
  return static_cast<int>(ratio * spendEquip->GetAttachAbilityPricePriceInfo()->ReqEquipScroll);
}

int EquipAdditionalAbilityPopup::RequiredGold() const {
  // UpdateUI and AttachAbility both take the cost from here, so the amount shown and the amount
  // checked agree.
  if (!spendEquip) return 0;
  const double ratio = EquipmentInfo::GetAttachAbilityPriceRatio(lockedIdxList.Count());
  return static_cast<int>(ratio * spendEquip->GetAttachAbilityPricePriceInfo()->ReqGold);
}

// Redraws whatever depends on the spent piece, the locks or the player's scrolls and gold.
// OnSelect, UnSelect and ToggleLockAbility change their state first and then call this.
void EquipAdditionalAbilityPopup::UpdateUI() {
  if (sceneClosed) return;
  scrollCnt = user->GetScrollCnt(me->EquipType);
  spendViewer->Apply(user, spendEquip);
  if (spendEquip) {
    const auto chances = GetAdditionalAbilityTierChances(spendEquip->GetMasterEquip()->Tier);
    std::string text;
    for (int i = 0; i < chances.Count(); ++i) {
      text += chances[i]->GetChanceDesc();
      if (i + 1 < chances.Count()) text += ", ";
      if (i == 3 && i + 1 < chances.Count()) text += "\n";  // the fifth tier opens a second line
    }
    desc->SetText(text);
  } else {
    desc->SetText(GetLocalStr("ToolTip_Cance_By_SpendEquipTier"));
  }
  const int scrolls = RequiredScrolls();
  const int gold = RequiredGold();
  // The needed amount comes before the owned one: needing 5 with 3 in hand reads 5/3 in red.
  reqScroll->SetText(Format("[{0}]{1}/{2}[-]", scrollCnt < scrolls ? "FF0000" : "FFFFFF", scrolls, scrollCnt));
  reqGold->SetText(Format("[{0}]{1}[-]", user->Gold < gold ? "FF0000" : "FFFFFF", gold));
  const List<Ref<MasterEquipmentAdditionalAbility>> abilities = targetEquip->GetAdditionalAbility();
  for (int i = 0; i < abilityList.Count(); ++i) {
    // A slot without an ability gets null and shows as empty. With maxSlot at 3, the view at index
    // 3 is the first drawn as beyond the limit.
    abilityList[i]->Apply(abilities.GetOr(i, nullptr), i >= maxSlot, i, &lockedIdxList);
  }
  inven->MarkSelected(spendEquip ? spendEquip->objectId : "");
  // Without a piece to spend both costs are 0 and the amount checks pass, so the test on
  // spendEquip is what keeps the button off.
  attachBtn->SetInteractable(spendEquip && user->Gold >= gold && scrollCnt >= scrolls);
}

void EquipAdditionalAbilityPopup::OnClicked(const Handle<UIListEquipItem_Inven>& row) {
  if (resultShowing || !row) return;
  const Ref<EquipmentInfo> item = row->data;
  // A new piece is reported as touched before the warning below, so it counts as seen even if the
  // player then declines to spend it.
  if (user->NotiData &&
      user->NotiData->NewEquips.Any([&](const auto& p) { return p && p->objectId == item->objectId; })) {
    Send(EPopupMsg::NewEquipTouched, {item->objectId});
  }
  // Negative ids count as no ability. A piece holding nothing else is picked at once; one with a
  // real ability asks first, since spending it loses that ability.
  if (!item->AdditionalAbility.Any([](int id) { return id >= 0; })) return OnSelect(item);
  ClientUtil::ShowYesNoPopupBox(GetLocalStr("SelectSpendEquip_Warning_ExitAdditionalAbility"), this,
                                BindWeak([this, item] { OnSelect(item); }));
}

void EquipAdditionalAbilityPopup::OnSelect(const Ref<EquipmentInfo>& item) {
  // Tested again here because the answer to the warning can arrive after OnClicked made its own
  // check.
  if (resultShowing) return;
  // Picking the piece that is already chosen clears the choice. Ids are compared, so a different
  // object for the same piece still matches.
  if (spendEquip && item && spendEquip->objectId == item->objectId) return UnSelect();
  spendEquip = item;
  UpdateUI();
}

void EquipAdditionalAbilityPopup::UnSelect() {
  if (resultShowing || !spendEquip) return;
  spendEquip = nullptr;
  UpdateUI();
}

void EquipAdditionalAbilityPopup::ToggleLockAbility(const Handle<EquipmentAdditionalAbilityViewer>& view) {
  if (resultShowing) return;
  const int index = abilityList.IndexOf(view);
  // A view that isn't in the list gives -1, and one past the target's ability entries has nothing
  // to lock.
  if (index < 0 || index >= targetEquip->AdditionalAbility.Count()) return;
  if (lockedIdxList.Contains(index)) {
    lockedIdxList.Remove(index);
  } else if (maxSlot - lockedIdxList.Count() > 1) {
    // At least one slot must stay open to be drawn. With maxSlot at 3, the first two locks pass (3
    // - 0 and 3 - 1 are above 1), and the third is refused because 3 - 2 is 1.
    lockedIdxList.Add(index);
  } else {
    Toast(GetLocalStr("Toast_Equip_Ability_Lock_Max"));
  }
  UpdateUI();
}

void EquipAdditionalAbilityPopup::ShowChancePopup() {
  // The loading flag covers the gap between asking for the scene and receiving it, when chancePop
  // isn't set yet; without it a second tap would load another copy.
  if (resultShowing || loadingChancePop || (chancePop && !chancePop->sceneClosed)) return;
  loadingChancePop = true;
  const int tier = spendEquip ? spendEquip->GetMasterEquip()->Tier : 0;
  const int type = me->EquipType;
  ClientUtil::LoadScene<EquipAbilityChancePopup>("EquipAbilityChancePopup",
                                                 BindWeak([this, type, tier](Handle<EquipAbilityChancePopup> odds) {
                                                   chancePop = odds;
                                                   loadingChancePop = false;
                                                   odds->Apply(type, tier);
                                                 }),
                                                 this, BindWeak([this] { loadingChancePop = false; }), false);
}

void EquipAdditionalAbilityPopup::AttachAbility() {
  if (!spendEquip || resultShowing) return;
  // Both checks come before the blocker is raised, so a refusal here has nothing to undo.
  if (!user->OnUsing("Gold", RequiredGold(), {.listener = this})) return;
  if (!user->OnUsing(me->GetEquipEnchantScrollStr(), RequiredScrolls(), {.listener = this})) return;
  abilityBlocker->SetActive(true);
  // Each step receives the next one as a callback: panel, high tier warning, level warning, then
  // the request. A warning that doesn't apply calls the next step straight away.
  reqPopup->Apply(targetEquip, spendEquip, lockedIdxList, BindWeak([this] {
                    CheckResetHighTierAbility(BindWeak(
                        [this] { CheckSpendEquipLevel(BindWeak(&EquipAdditionalAbilityPopup::_AttachAbility)); }));
                  }));
}

// A no lowers the blocker and leaves everything as it was.
void EquipAdditionalAbilityPopup::CheckResetHighTierAbility(std::function<void()> next) {
  // Looks at the slots about to be redrawn, so a locked ability raises no warning. The comparison
  // is strict: Tier 3 passes silently and Tier 4 asks.
  const bool high = abilityList.Any([&](const auto& view) {
    const int index = abilityList.IndexOf(view);
    return !lockedIdxList.Contains(index) && view->GetData() && view->GetData()->Tier > kHighTier;
  });
  if (!high) return next();
  ClientUtil::ShowYesNoPopupBox(GetLocalStr("OnSpendEquip_Warning_Reset_HighTierAbility"), this, std::move(next),
                                BindWeak([this] { abilityBlocker->SetActive(false); }));
}

void EquipAdditionalAbilityPopup::CheckSpendEquipLevel(std::function<void()> next) {
  // A piece at level 1 or below goes on without the question about returned scrolls.
  if (spendEquip->Level <= 1) return next();
  ClientUtil::ShowYesNoPopupBox(GetLocalStr("OnSpendEquip_Return_Scroll_Desc"), this, std::move(next),
                                BindWeak([this] { abilityBlocker->SetActive(false); }));
}

void EquipAdditionalAbilityPopup::ReqPopupClose() {
  reqPopup->GetNode()->SetActive(false);
  abilityBlocker->SetActive(false);
}

void EquipAdditionalAbilityPopup::ReqClose() {
  // With the confirmation panel up, the first close request takes down the panel alone; the next
  // one may close the screen if CanClose allows it.
  if (reqPopup->GetNode()->IsActive()) return ReqPopupClose();
  if (CanClose()) Close();
}

// The confirmation panel.

void ReqEquipAttachAdditionalAbility::Apply(const Ref<EquipmentInfo>& target, const Ref<EquipmentInfo>& spent,
                                            const List<int>& lockedIdx, std::function<void()> onConfirm) {
  yesAction = std::move(onConfirm);
  const int slots = target->GetMasterEquip()->GetMaxAdditionalAbilityCnt();
  // Announces how many slots will be redrawn: 4 slots with 1 locked gives 3.
  desc->SetText(
      FormatLocal("OnSpendEquip_Desc", spent->GetMasterEquip()->GetNameWithTierColor(), slots - lockedIdx.Count()));
  const List<Ref<MasterEquipmentAdditionalAbility>> abilities = target->GetAdditionalAbility();
  for (int i = 0; i < abilityList.Count(); ++i) {
    // Locked slots are hidden rather than moved up, and the others keep their original index, so
    // an empty slot's number matches the main screen.
    const bool shown = i < slots && !lockedIdx.Contains(i);
    abilityList[i]->GetNode()->SetActive(shown);
    if (shown) abilityList[i]->Apply(abilities.GetOr(i, nullptr), false, i, &lockedIdx);
  }
  GetNode()->SetActive(true);
}

void ReqEquipAttachAdditionalAbility::OkClicked() {
  // Hides the panel but leaves the blocker up, since the warnings and the request still follow. It
  // is hidden first, so a warning doesn't open with the panel still showing.
  GetNode()->SetActive(false);
  if (yesAction) yesAction();
}

void EquipAdditionalAbilityPopup::_AttachAbility() {
  for (const auto& slot : abilityList) slot->HideChangeEff();
  Send(EPopupMsg::WaitBoxOn);
  const Value locks = Value(lockedIdxList.Select([](int index) { return Value(index); }));
  // The id is copied so the reply removes the piece that was sent, whatever spendEquip holds by
  // then.
  const std::string spent = spendEquip->objectId;
  user->CallCloudFunction("AttachAbilityEquipment",
                          {{"EquipID", targetEquip->objectId}, {"SpendEquipID", spent}, {"LockSkillIdx", locks}},
                          BindWeak([this, spent](const CloudResult& result) {
                            Send(EPopupMsg::WaitBoxOff);
                            // On a refusal nothing has been removed locally, so the chosen piece
                            // and the locks remain for another try.
                            if (!result.Succeeded()) {
                              SendToFather(EPopupMsg::RequireToastMsg, {RefusalText(result)});
                              abilityBlocker->SetActive(false);
                              return;
                            }
                            // The piece leaves the user's data and the selection is cleared before
                            // the list is refilled, because FillSpendList reads both; otherwise
                            // the spent piece would be listed again.
                            user->DeleteEquipment({spent});
                            exceptEquips.Remove(spent);
                            spendEquip = nullptr;
                            FillSpendList();
                            Send(EPopupMsg::EquipmentInvenUpdated);
                            Send(EPopupMsg::EquipmentChanged, {targetEquip});
                            StartRoutine(ShowResult(result.reply));
                          }));
}

Routine EquipAdditionalAbilityPopup::ShowResult(Dict reply) {
  // Stays set across the waits below, when control returns to the game and taps could otherwise
  // change the locks that this loop reads.
  resultShowing = true;
  if (spendEquipEff) {
    const Handle<ParticleSystem> burst = Instantiate(spendEquipEff, spendViewer->GetNode()->Parent());
    burst->GetNode()->SetActive(true);
    burst->Play();
  }
  co_await Seconds(0.35f);
  spendViewer->Apply(user, nullptr);
  const List<Ref<MasterEquipmentAdditionalAbility>> abilities = targetEquip->GetAdditionalAbility();
  for (int i = 0; i < abilityList.Count(); ++i) {
    // Each unlocked view starts its effect, waits 0.08 s, switches to the new ability and waits
    // again, so the text changes during the effect. Four views with one locked take 3 x 0.16 =
    // 0.48 s, as the locked one adds no wait.
    const bool drawn = !lockedIdxList.Contains(i);
    if (drawn) {
      abilityList[i]->ShowChangeEff();
      co_await Seconds(0.08f);
    }
    abilityList[i]->Apply(abilities.GetOr(i, nullptr), i >= maxSlot, i, &lockedIdxList);
    if (drawn) co_await Seconds(0.08f);
  }
  co_await Seconds(0.3f);
  for (const auto& slot : abilityList) slot->HideChangeEff();
  // Rewards are optional in the reply. When present, the routine waits for their pop-up before
  // refreshing the target and lowering the blocker.
  if (const Value* rewards = reply.Find("Rewards")) {
    co_await ClientUtil::ShowRewardPopup(father, rewards->AsList());
  }
  targetViewer->Apply(user, targetEquip);
  abilityBlocker->SetActive(false);
  Send(EPopupMsg::NewUserInfoReceived);
  resultShowing = false;
}

// The odds stand in for this screen while they show.
void EquipAdditionalAbilityPopup::OnMessage(const Ref<IPopup>& sender, EPopupMsg msg, const List<Value>& param) {
  ScenePopupController::OnMessage(sender, msg, param);
  // The base class has already handled the message at this point; a closed scene just skips its
  // own redraw and visibility changes.
  if (sceneClosed) return;
  if (msg == EPopupMsg::UserInfoUpdated) UpdateUI();
  const bool odds = sender && sender != this && sender->GetName() == "EquipAbilityChancePopup";
  if (odds && msg == EPopupMsg::Opened) GetNode()->SetActive(false);
  if (odds && msg == EPopupMsg::Closed) GetNode()->SetActive(true);
}

// The odds.

void EquipAbilityChancePopup::Apply(int equipType, int spentTier) {
  curEquipType = equipType;
  Send(EPopupMsg::ShowBackBtnUILayer, {Handle<EquipAbilityChancePopup>(this)});
  title->SetText(GetLocalStr("Title_Equip_Ability_Chance_Popup"));
  // The tier box must hold the spent tier before UpdateUI, which reads the tier back from the box.
  spendTierBox->Init(spentTier);
  UpdateUI();
}

void EquipAbilityChancePopup::OnEquipTypeBtnClicked(int equipType) {
  curEquipType = equipType;
  UpdateUI();
}

void EquipAbilityChancePopup::UpdateUI() {
  // Each toggle is told whether its Idx is the current type, so choosing one also releases the
  // others.
  for (const Handle<ToggleBtnBase>& toggle : toggleBtns) toggle->OnClicked(toggle->Idx == curEquipType);
  const int spendTier = spendTierBox->GetSelectedIndex();
  // Tiers that can't be drawn are left out of the summary line.
  const auto chances =
      GetAdditionalAbilityTierChances(spendTier).Where([](const auto& row) { return row->Chance > 0; });
  desc->SetText(GetLocalStr("LABEL_CHANCE_BY_GRADE") + "\n" +
                Text::Join(chances.Select([](const auto& row) { return row->GetChanceDesc(); }), ", "));
  const List<List<std::string>> rows =
      GetAdditionalAbilityOdds(curEquipType, spendTier).Select([](const AdditionalAbilityOdds& odds) {
        const std::string colour = MasterEquipment::GetTierColorHTML(odds.ability->Tier);
        // One row holds the ability, its tier name and its chance, the first two in the tier's
        // colour. Four decimals keep very small odds apart.
        return List<std::string>{Format("[{0}]{1}", colour, odds.ability->GetDesc()),
                                 Format("[{0}]{1}", colour, MasterEquipment::GetTierName(odds.ability->Tier)),
                                 Format("{0:0.0000%}", odds.chance)};
      });
  chanceUIList->Apply(rows);
  chanceUIList->RePositionGrid();
}
