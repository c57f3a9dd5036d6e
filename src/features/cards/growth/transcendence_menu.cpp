#include "features/cards/growth/transcendence_menu.h"

#include "battle/model/card_info.h"
#include "battle/model/pre_apply_skill.h"
#include "battle/model/tr_skill.h"
#include "core/math_util.h"
#include "core/record_copy.h"
#include "data/client/game_server_client.h"
#include "data/master/const_value.h"
#include "data/master/master_card.h"
#include "data/master/master_skill.h"
#include "data/master/master_table.h"
#include "data/master/master_tr.h"
#include "data/master/tier_color.h"
#include "data/player/battle_setting.h"
#include "data/player/player_host.h"
#include "data/player/refusal_text.h"
#include "data/player/user_info.h"
#include "features/cards/card_menu/card_menu.h"
#include "features/cards/growth/tr_skill_select_popup.h"
#include "platform/scene/tween.h"
#include "platform/scene/tweener.h"
#include "platform/widgets/label.h"
#include "platform/widgets/sprite.h"
#include "ui/framework/counters/count.h"
#include "ui/framework/rewards/tooltip.h"
#include "ui/framework/screen.h"
#include "ui/widgets/cards/menu_card_viewer.h"
#include "ui/widgets/optional_widgets.h"

using ClientUtil::GetLocalStr;

namespace {

constexpr int kPrevSkill = -99;  // the selection of the slot's own skill
constexpr float kToastHeight = 95;
constexpr int kMusicFadeFrames = 33;  // the music steps aside while the candidates show
constexpr float kScorePopSeconds = 1;
const Vec3 kScorePopLift{0, 35, 0};
const Vec3 kScorePopDrift{0, 4, 0};
const Vec3 kBonusPopLift{0, 26, 0};  // above the score, clear of its line

std::string Colored(const std::string& hex, const std::string& text) { return "[" + hex + "]" + text + "[-]"; }

int ByTier(const List<int>& values, int tier) { return values.GetOr(tier, values.Empty() ? 0 : values.Last()); }

Ref<TrSkill> SlotSkill(const CardInfo& card, int slot) {
  if (slot <= 0) return card.TrSkill && card.TrSkill->ID >= 0 ? card.TrSkill : nullptr;
  const Ref<TrSkill> skill = card.TRSkills.GetOr(slot - 1);
  return skill && skill->ID >= 0 ? skill : nullptr;
}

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
  mtrSkill = skill ? MasterTable::Instance().MasterTR.GetOr(skill->ID) : nullptr;
  SetLabels();
  if (mtrSkill) ShowIcon(mtrSkill->Img, skill->Tier);
}

void TrSkillViewer::Apply(const Ref<TrSkill>& skill, int idx, const List<Ref<TrSkill>>& pool, int iconCount,
                          float animTime) {
  trSkill = skill;
  index = idx;
  mtrSkill = skill ? MasterTable::Instance().MasterTR.GetOr(skill->ID) : nullptr;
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
  const Ref<MasterSkill> granted = MasterTable::Instance().MasterSkill.GetOr(static_cast<int>(mtrSkill->SkillParam1));
  levelLabel->SetText(granted && granted->MaxLv >= 2
                          ? Colored(tierHex, GetLocalStr("CODE_LV", false, static_cast<int>(mtrSkill->SkillParam2)))
                          : "");
}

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
  const Handle<TrSkillViewer> self = this;
  Tween::Number(GetNode(), 0, 1, animTime, [self, roll, shown](float v) mutable {
    if (!self) return;
    const int p = std::min(static_cast<int>((roll.Count() - 1) * v), roll.Count() - 1);
    if (p == shown || !roll[p]) return;
    shown = p;
    self->ShowIcon(roll[p]->Img, roll[p]->Tier);
    if (self->index == 0 && self->soundIconChange) SoundManager::Instance()->PlaySfx(self->soundIconChange);
  });
  co_await Seconds(animTime);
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

// The page: reading and pricing.

List<Ref<TrSkill>> TranscendenceMenu::ParseTrSkillList(const Value& value) {
  List<Ref<TrSkill>> skills;
  if (!value.IsList()) return skills;
  for (const Value& element : value.AsList()) skills.Add(Util::RecordFrom<TrSkill>(element));
  return skills;
}

int TranscendenceMenu::GetMulliganPrice(int tier) { return ByTier(MasterTable::Const()->TRMulliganPriceByTier, tier); }

int TranscendenceMenu::GetTrPrice(int tier) {
  return ByTier(MasterTable::Const()->TRBasePriceByTier, tier) +
         GetMulliganPrice(tier) * (MasterTable::Const()->TRMulliganCnt + 1);
}

int TranscendenceMenu::BonusRatio(int countNow, int countBefore, const List<Ref<TrSkill>>& candidates) {
  int sum = 0;
  for (const Ref<TrSkill>& skill : candidates) sum += ByTier(MasterTable::Const()->TRSkillGuaranteeScore, skill->Tier);
  return sum == 0 ? 0 : (countNow - countBefore) / sum;
}

bool TranscendenceMenu::IsMaxGuaranteeCount(const CardInfo& card) {
  return card.TRSkillGuaranteeCount >= MasterTable::Const()->TRSkillGuaranteeStandard;
}

bool TranscendenceMenu::IsTargetSkillID(const CardInfo& card, int skillID) {
  if (skillID < 0) return false;
  return skillID == card.GuaranteeSkillID || card.AutoTargetTRSkillIDs.Contains(skillID);
}

List<Ref<MasterTR>> TranscendenceMenu::GetTRSkillArray(const List<int>& ids, int maxCount) {
  List<Ref<MasterTR>> rows;
  for (int i = 0; i < maxCount; ++i) {
    rows.Add(ids.HasIndex(i) && ids[i] >= 0 ? MasterTable::Instance().MasterTR.GetOr(ids[i]) : nullptr);
  }
  return rows;
}

Ref<CardInfo> TranscendenceMenu::SavedCard() const { return cardViewer ? cardViewer->ci : nullptr; }

// Opening and closing.

void TranscendenceMenu::OnCreate() {
  guaranteeCountEff->GetNode()->SetActive(false);
  guaranteeBonusEff->GetNode()->SetActive(false);
  skillRoot->SetActive(false);
}

void TranscendenceMenu::FillSlot(const Ref<CardInfo>& copy) const {
  if (selectedTrSkillIdx >= 1 && copy->TRSkills.Count() < selectedTrSkillIdx) {
    for (int i = 0; i < selectedTrSkillIdx; ++i) {
      const Ref<TrSkill> empty = New<TrSkill>();
      empty->ID = -1;
      copy->TRSkills.Add(empty);
    }
  }
}

void TranscendenceMenu::Apply(const Handle<MenuCardViewer>& viewer, const Ref<UserInfo>& player, int deckIndex,
                              Callback closed) {
  user = player;
  cardViewer = viewer;
  battleSettingIndex = deckIndex;
  selectedTrSkillIdx = viewer->TrSkillIdx;
  askCashMulligan = askGuaranteeCountMax = askAboutTargetSkill = true;
  isSkillAutoChangeMode = false;
  cardMenu->skillMenu->showTrDescBtn = false;
  toCardInfo = Util::DeepCopy(SavedCard());
  toCardInfo->IsTr = true;
  FillSlot(toCardInfo);
  skillRoot->SetActive(false);
  mulliganBtn->GetNode()->SetActive(false);
  ShowIfBound(bubble, false);
  UpdateTargetSkillIcons(SavedCard());
  UpdateAutoChangeModeUI();
  onClose = std::move(closed);
  UpdateSelect(-1);
  UpdateInfo();
  if (!cardMenu->enchanting) UpdateGuaranteeGauge(SavedCard()->TRSkillGuaranteeCount);

  const Ref<ConstValue> tunables = MasterTable::Const();
  std::string tip = GetLocalStr("TOOLTIP_TRSKILL_GUARANTEE", false, tunables->TRSkillGuaranteeStandard) + "\n";
  for (int tier = 0; tier < tunables->TRSkillGuaranteeScore.Count(); ++tier) {
    tip += "\n" + GetLocalStr("TOOLTIP_TRSKILL_GUARANTEE_SCORE", false, GetLocalStr(Format("CARD_TIER_{0}", tier)),
                              tunables->TRSkillGuaranteeScore[tier]);
  }
  trSkillGuaranteeTooltip->SetDesc(tip);
}

void TranscendenceMenu::OnOpen() { extraUI->SetActive(true); }

void TranscendenceMenu::OnClose() {
  extraUI->SetActive(false);
  cardMenu->skillMenu->showTrDescBtn = true;
  PauseSkillAutoChange();
  StopAllRoutines();
  if (toCardInfo) {
    const Ref<CardInfo> own = user->GetCardInfo(SavedCard()->ID);
    if (own) toCardInfo->TrSkill = own->TrSkill;
    UpdateInfo();
  }
  SoundManager::Instance()->BGMFadeIn(kMusicFadeFrames);
  toCardInfo = nullptr;
  for (const auto& box : cardMenu->skillMenu->skillBoxes) {
    if (box->upgradeBtn) {
      box->upgradeBtn->SetInteractable(true);
      Tween::Scale(box->upgradeBtn->GetNode()->Parent(), 1.f, 0.1f);
    }
  }
  for (const Handle<Node>& shrunk : shrinkObjects) Tween::Scale(shrunk, 1.f, 0.1f);
  if (const auto card = SavedCard()) cardMenu->TrSlotClicked(card->ID, std::max(selectedTrSkillIdx, 0));
  skillRoot->SetActive(false);
  mulliganBtn->GetNode()->SetActive(false);
  mulliganBtn->SetInteractable(true);
  if (created_readyEffect) {
    created_readyEffect->SetParent(GetNode());
    ClientUtil::InitTransform(created_readyEffect);
    created_readyEffect->SetActive(false);
  }
  for (const auto& viewer : skillCandidate) viewer->button->SetInteractable(true);
  if (onClose) {
    const Callback closed = std::move(onClose);
    onClose = {};
    closed();
  }
}

// The preview.

void TranscendenceMenu::UpdateInfo() {
  const Ref<CardInfo> saved = SavedCard();
  if (!saved || !toCardInfo) return UpdateSkillCandidate();
  toCardInfo->ResetStat();
  toCardInfo->UpdateBasicInfo(std::max(selectedTrSkillIdx, 0), false);
  toCardInfo->CalcTeamBonus(user);
  List<Ref<CardInfo>> starting;
  if (user->BattleSetting.HasIndex(battleSettingIndex)) {
    for (const int id : user->BattleSetting[battleSettingIndex]->CardList) {
      if (id == toCardInfo->ID) {
        starting.Add(toCardInfo);
      } else if (const Ref<CardInfo> card = user->GetCardInfo(id)) {
        starting.Add(card);
      }
    }
  }
  for (const Ref<PreApplySkill>& skill : UserInfo::GetPreApplySkills(AsICardInfos(starting))) {
    if (skill->targetCards.Any([&](const auto& target) { return target && target->GetID() == toCardInfo->ID; }))
      UserInfo::ApplyPreApplySkillToCard(skill, toCardInfo);
  }
  const auto stat = [&](const Handle<Label>& label, int index) {
    const int now = toCardInfo->GetBaseStat(static_cast<StatType>(index));
    label->SetText(Format("{0}({1:+0;-0;+0})", now, now - saved->GetBaseStat(static_cast<StatType>(index))));
  };
  stat(atk, 0);
  stat(hth, 2);
  stat(rcv, 1);
  costViewer->Apply(GetLocalStr("COST_IN_CARDINFO", false, saved->GetCost()), ToText(toCardInfo->GetCost()),
                    saved->GetCost() - toCardInfo->GetCost());
  cardName->SetText(Format("[{0}]{1}[-] / {2}", GetTierColorHTML(saved->tier()), GetLocalStr(saved->GetTierString()),
                           saved->GetCharacterName()));
  MenuCardViewer::SetCardLevel(toCardInfo, level, {}, false, toCardInfo->IsTr ? "LEVEL_TR_DESC" : "CODE_LV");
  cardMenu->skillMenu->UpdateSelectedCardInfo(toCardInfo, std::max(selectedTrSkillIdx, 0), true);
  UpdateSkillCandidate();
}

void TranscendenceMenu::UpdateSelect(int idx) {
  const Ref<CardInfo> saved = SavedCard();
  if (idx == -1 && saved && SlotSkill(*saved, selectedTrSkillIdx)) idx = kPrevSkill;
  selectedSkillIndex = idx;
  const int n = saved ? saved->TrSkillCandidates.Count() : 0;
  trConfirm->SetActive(n >= 1 && idx >= 0);
  trConfirmDisable->SetActive(n >= 1 && idx < 0);
  for (int i = 0; i < skillCandidate.Count(); ++i) {
    skillCandidate[i]->SetSelected(i == idx);
    ShowIfBound(skillCandidate[i]->arrow, idx == -1);
  }
  prevSkill->SetSelected(idx == kPrevSkill);
}

void TranscendenceMenu::OnSelected(const Handle<TrSkillViewer>& viewer) {
  if (!toCardInfo) return;
  UpdateSelect(viewer->index);
  const Ref<CardInfo> saved = SavedCard();
  const Ref<TrSkill> chosen = selectedSkillIndex == kPrevSkill ? SlotSkill(*saved, selectedTrSkillIdx)
                                                               : skillCandidate[selectedSkillIndex]->trSkill;
  if (selectedTrSkillIdx <= 0) {
    toCardInfo->TrSkill = chosen;
  } else if (toCardInfo->TRSkills.HasIndex(selectedTrSkillIdx - 1)) {
    toCardInfo->TRSkills[selectedTrSkillIdx - 1] = chosen;
  }
  UpdateInfo();
  cardMenu->UpdateTrSkillSlot(toCardInfo);
}

void TranscendenceMenu::OnTrSkillIdxChanged(int trSkillIdx) {
  selectedTrSkillIdx = trSkillIdx;
  if (!toCardInfo) return;
  const Ref<CardInfo> saved = SavedCard();
  toCardInfo->TrSkill = saved->TrSkill ? Util::DeepCopy(saved->TrSkill) : nullptr;
  toCardInfo->TRSkills = saved->TRSkills;
  FillSlot(toCardInfo);
  UpdateInfo();
  UpdateSelect(-1);
  UpdateTargetSkillIcons(toCardInfo);
  cardMenu->UpdateTrSkillSlot(toCardInfo);
}

void TranscendenceMenu::OnTrSlotUnlocked(const Ref<CardInfo>& card) {
  if (!toCardInfo || card->objectId != toCardInfo->objectId) return;
  toCardInfo->TRSkillSlotStates = card->TRSkillSlotStates;
  cardMenu->UpdateTrSkillSlot(toCardInfo);
}

Routine TranscendenceMenu::ShowSkillRoot() {
  skillRoot->SetActive(true);
  mulliganBtn->GetNode()->SetActive(!isSkillAutoChangeMode);
  for (const auto& box : cardMenu->skillMenu->skillBoxes) {
    if (!box->upgradeBtn) continue;
    box->upgradeBtn->SetInteractable(false);
    box->upgradeBtn->GetNode()->Parent()->SetLocalScale(0.f);
  }
  for (const Handle<Node>& shrunk : shrinkObjects) shrunk->SetLocalScale(0.f);
  co_await Seconds(0.33f);
  if (!created_readyEffect) created_readyEffect = Instantiate(readyEffect, GetNode());
  if (cardViewer)
    created_readyEffect->SetParent(cardViewer->panel ? cardViewer->panel->GetNode() : cardViewer->GetNode());
  ClientUtil::InitTransform(created_readyEffect);
  co_await Seconds(0.2f);
  created_readyEffect->SetActive(true);
}

// Confirming.

void TranscendenceMenu::SelectTrSkill() {
  cardMenu->Send(EPopupMsg::RequireToastMsg, {GetLocalStr("TOAST_SELECT_TR_SKILL"), kToastHeight});
  skillCandidateTween->ResetToBeginning();
  skillCandidateTween->PlayForward();
}

void TranscendenceMenu::TranscendenceConfirm() {
  if (selectedSkillIndex == -1 || selectedSkillIndex == kPrevSkill) return SelectTrSkill();
  const Ref<CardInfo> saved = SavedCard();
  if (!saved->TrSkillCandidates.HasIndex(selectedSkillIndex)) return SelectTrSkill();
  const Ref<TrSkill> current = SlotSkill(*saved, selectedTrSkillIdx);
  const Ref<TrSkill> next = saved->TrSkillCandidates[selectedSkillIndex];
  const bool wildLoss = current && current->IsWildSkill() && !next->IsWildSkill();
  if (wildLoss) {
    // The deck being edited is saved first: a card without its wild skill may no longer fit its place.
    const Handle<TranscendenceMenu> self = this;
    const int cardId = saved->ID;
    const Callback afterSave = [self, cardId] {
      if (!self) return;
      self->cardMenu->CheckInvalidDeck(
          self->cardMenu->user->GetCardInfo(cardId),
          [self] {
            if (self) self->Confirm();
          },
          "LABEL_TR_CHANGE_WILD_CARD");
    };
    cardMenu->Send(EPopupMsg::SaveDeckList, {Value(afterSave)});
    return;
  }
  if (!current) return Confirm();
  ClientUtil::ShowYesNoPopupBox(
      GetLocalStr("Req_Change_TrSkill", false, current->GetNameWithTierColor(), next->GetNameWithTierColor()), cardMenu,
      BindWeak([this] { Confirm(); }));
}

void TranscendenceMenu::Confirm() {
  const Ref<CardInfo> saved = SavedCard();
  const std::string objectId = saved->objectId;
  const Ref<TrSkill> current = SlotSkill(*saved, selectedTrSkillIdx);
  const bool wildLost =
      current && current->IsWildSkill() && !saved->TrSkillCandidates[selectedSkillIndex]->IsWildSkill();
  cardMenu->Send(EPopupMsg::WaitBoxOn);
  const Handle<TranscendenceMenu> self = this;
  const int slot = std::max(selectedTrSkillIdx, 0);
  user->CallCloudFunction(
      "TranscendenceConfirm",
      {{"CardObjectID", objectId}, {"SelectedSkillIdx", selectedSkillIndex}, {"SelectedTrSkillIdx", slot}},
      [self, objectId, slot, wildLost](const CloudResult& result) {
        if (!self) return;
        self->cardMenu->Send(EPopupMsg::WaitBoxOff);
        if (!result.Succeeded()) return self->cardMenu->Toast(RefusalText(result));
        const Ref<CardInfo> card =
            self->user->allCards.Find([&](const auto& own) { return own->objectId == objectId; });
        if (!card || !result.reply.Contains("UpdatedCard")) return;
        Util::CopySameNameValues(result.reply["UpdatedCard"], card);
        card->UpdateBasicInfo(slot, false);
        self->OnConfirmed(card, wildLost);
      });
}

void TranscendenceMenu::OnConfirmed(const Ref<CardInfo>& card, bool wildLost) {
  const Handle<TranscendenceMenu> self = this;
  const Callback endAction = [self, wildLost] {
    if (!self || !wildLost) return;
    const auto& decks = self->user->BattleSetting;
    if (decks.HasIndex(self->battleSettingIndex)) {
      const Ref<BattleSetting> deck = decks[self->battleSettingIndex];
      self->cardMenu->Send(EPopupMsg::CardListUpdated, {deck->CardList, deck->MythCard});
    }
    self->cardMenu->Close();
  };
  // The presentation runs on the card menu, so that closing this page does not cut it short.
  cardMenu->StartRoutine(OnTranscendenceConfirm(card, endAction));
  cardMenu->Send(EPopupMsg::CardInfoUpdated, {card});
  cardMenu->Send(EPopupMsg::NewUserInfoReceived);
}

Routine TranscendenceMenu::OnTranscendenceConfirm(Ref<CardInfo> card, Callback endAction) {
  const Handle<CardMenu> menu = cardMenu;
  menu->OnStartEnchant(true);
  co_await NextFrame();
  if (cardEffect && cardViewer) {
    const Handle<Node> burst = Instantiate(cardEffect, cardViewer->GetNode());
    ClientUtil::InitTransform(burst);
    burst->SetActive(true);
    DestroyAfter(burst, waitForCardEff + 1);
  }
  co_await Seconds(waitForCardEff);
  if (!menu) co_return;
  menu->UpdateSelectedCard(card);
  if (cardViewer) cardViewer->PlayAnimation("win");
  co_await Seconds(waitForCardChange);
  if (!menu) co_return;
  if (skillEffect && !menu->skillMenu->skillBoxes.Empty()) {
    const Handle<Node> burst = Instantiate(skillEffect, menu->skillMenu->skillBoxes.Last()->GetNode());
    ClientUtil::InitTransform(burst);
    burst->SetActive(true);
    DestroyAfter(burst, waitForSkillEff + 1);
  }
  co_await Seconds(waitForSkillEff);
  if (!menu) co_return;
  menu->ShowCardDetail();
  menu->OnEndEnchant(true);
  if (endAction) endAction();
}

// The re-draw and the gauge.

void TranscendenceMenu::SetTRSkillPriceUI(const Handle<Label>& freeCount, const Handle<Label>& priceLabel,
                                          const Handle<Sprite>& priceIcon) {
  const Ref<CardInfo> saved = SavedCard();
  const int free = MasterTable::Const()->TRMulliganCnt;
  const bool freeLeft = saved && saved->TrMulliganCnt < free;
  freeCount->GetNode()->SetActive(freeLeft);
  if (freeLeft) freeCount->SetText(Format("{0}/{1}", free - saved->TrMulliganCnt, free));
  priceLabel->GetNode()->SetActive(!freeLeft);
  priceIcon->GetNode()->SetActive(!freeLeft);
  const bool ticket = user->TRSkillTicket >= 1;
  priceIcon->SetSprite(ticket ? "TRSkillTicket" : "Cash");
  priceLabel->SetText(ToText(ticket ? 1 : GetMulliganPrice(saved ? saved->tier() : 0)));
}

void TranscendenceMenu::UpdateSkillCandidate() {
  const Ref<CardInfo> saved = SavedCard();
  const int n = saved ? saved->TrSkillCandidates.Count() : 0;
  noSkillCandidateText->SetActive(n < 1);
  skillCandidateIconsRoot->SetActive(n > 0);
  if (!saved) return;
  SetTRSkillPriceUI(mulliganFreeCount, mulliganPrice, mulliganPriceIcon);
  SetTRSkillPriceUI(autoFreeCount, autoPriceLabel, autoPriceIcon);
  SetTRSkillPriceUI(autoChangingFreeCount, autoChangingPriceLabel, autoChangingPriceIcon);
  mulliganBtnNoti->SetActive(n < 1 || saved->TrMulliganCnt < MasterTable::Const()->TRMulliganCnt);
  if (!toCardInfo) return;
  showing.Stop();
  showing = StartRoutine(ShowSkillCandidate());
}

Routine TranscendenceMenu::ShowSkillCandidate() {
  const Ref<CardInfo> saved = SavedCard();
  cardMenu->OnStartEnchant(false);
  UpdateAppearTargetSkillEff();
  UpdateAutoChangeModeUI();
  SoundManager::Instance()->BGMFadeOut(kMusicFadeFrames);
  if (const Ref<TrSkill> held = SlotSkill(*saved, selectedTrSkillIdx)) {
    prevSkill->GetNode()->SetActive(true);
    prevSkill->Apply(held, kPrevSkill);
  } else {
    prevSkill->GetNode()->SetActive(false);
  }
  const bool firstShow = !skillRoot->IsActive();
  if (firstShow) StartRoutine(ShowSkillRoot());
  const List<Ref<TrSkill>>& candidates = saved->TrSkillCandidates;
  for (int i = 0; i < skillCandidate.Count(); ++i) skillCandidate[i]->GetNode()->SetActive(candidates.HasIndex(i));
  if (skillPool.Empty()) {
    for (int i = 0; i < skillCandidate.Count() && i < candidates.Count(); ++i)
      skillCandidate[i]->Apply(candidates[i], i);
  } else {
    if (firstShow) {
      skillCandidateRoot->SetActive(false);
      co_await Seconds(0.4f);
      skillCandidateRoot->SetActive(true);
    }
    mulliganBtn->SetInteractable(false);
    UpdateSelect(-1);
    const List<int>& scores = MasterTable::Const()->TRSkillGuaranteeScore;
    const int bonusRatio = BonusRatio(saved->TRSkillGuaranteeCount, lastUpdateGuaranteeCount, candidates);
    const std::string bonusText = GetLocalStr("TR_SKILL_SCORE_BONUS", false, bonusRatio);
    const List<Dict>& steps = MasterTable::Const()->TRSkillGuaranteeBonus;
    Dict bonusInfo = steps.Empty() ? Dict{} : steps[0];
    for (const Dict& step : steps) {
      if (step.Contains("Ratio") && step["Ratio"].As<double>() >= bonusRatio) {
        bonusInfo = step;
        break;
      }
    }
    const Color bonusColor = ClientUtil::ParseColor("#" + bonusInfo.GetOr("FontColor", Value("FFFFFF")).AsText());
    const int bonusSize = bonusInfo.GetOr("FontSize", Value(20)).As<int>();
    const int n = std::min(skillCandidate.Count(), candidates.Count());
    const Handle<TranscendenceMenu> self = this;
    for (int i = 0; i < n; ++i) {
      const float f = static_cast<float>(i + 1) / static_cast<float>(n);
      skillCandidate[i]->Apply(candidates[i], i, skillPool, static_cast<int>(f * skillRandomIconCount),
                               f * skillRandomAnimTime);
      // Over the candidate, in the pop-ups' own panel: the candidates sit in rows of their own.
      const Vec3 position =
          guaranteeBonusTextPanel->ToLocal(skillCandidate[i]->GetNode()->WorldPosition()) + kScorePopLift;
      const int tier = candidates[i]->Tier;
      After(f * skillRandomAnimTime, [self, position, tier, bonusRatio, bonusText, bonusColor, bonusSize, scores] {
        if (!self) return;
        int s = ByTier(scores, tier);
        if (bonusRatio > 1) {
          self->MakeGuaranteeCountEff(self->guaranteeBonusEff, bonusText, kScorePopSeconds, position + kBonusPopLift,
                                      kScorePopDrift, bonusColor, bonusSize);
          s *= bonusRatio;
        }
        self->MakeGuaranteeCountEff(self->guaranteeCountEff, Format("+{0}", s), kScorePopSeconds, position,
                                    kScorePopDrift, self->guaranteeScoreColor, -1);
        if (self->cardMenu->enchanting) self->UpdateGuaranteeGauge(self->lastUpdateGuaranteeCount + s);
      });
    }
    skillPool.Clear();
    co_await Seconds(skillRandomAnimTime);
    endMulliganAni = true;
    mulliganBtn->SetInteractable(true);
  }
  cardMenu->OnEndEnchant(true);
  UpdateAutoChangeModeUI();
  if (firstShow) {
    co_await Seconds(0.5f);
    cardMenu->Send(EPopupMsg::RequireToastMsg, {GetLocalStr("TOAST_SELECT_TR_SKILL"), kToastHeight});
  }
  UpdateAppearTargetSkillEff();
  UpdateGuaranteeGauge(SavedCard()->TRSkillGuaranteeCount);
}

void TranscendenceMenu::MakeGuaranteeCountEff(const Handle<Label>& templ, const std::string& text, float duration,
                                              Vec3 position, Vec3 offset, Color colour, int fontSize) {
  const Handle<Label> label = Instantiate(templ, guaranteeBonusTextPanel);
  label->GetNode()->SetActive(true);
  if (fontSize != -1) label->fontSize = static_cast<float>(fontSize);
  label->SetText(text);
  label->GetNode()->SetLocalPosition(position);
  label->SetColor(colour);
  if (offset != Vec3{}) Tween::Move(label->GetNode(), position + offset, duration);
  DestroyAfter(label->GetNode(), duration);
}

void TranscendenceMenu::UpdateGuaranteeGauge(int value) {
  lastUpdateGuaranteeCount = value;
  const int standard = std::max(1, MasterTable::Const()->TRSkillGuaranteeStandard);
  const int shown = std::clamp(value, 0, standard);
  trSkillGuaranteeLabel->SetText(Format("{0} / {1}", shown, standard));
  trSkillGuaranteeGauge->SetGauge(shown, standard, true);
}

void TranscendenceMenu::Mullagan() {
  const Ref<CardInfo> saved = SavedCard();
  if (saved->TrSkillCandidates.Any([&](const auto& skill) { return IsTargetSkillID(*saved, skill->ID); })) {
    ClientUtil::ShowYesNoPopupBox(GetLocalStr("CONFIRM_INCLUDE_TARGET_SKILL"), cardMenu,
                                  BindWeak([this] { Mulligan_(); }));
    return;
  }
  Mulligan_();
}

void TranscendenceMenu::Mulligan_() {
  const Ref<CardInfo> saved = SavedCard();
  const bool anyTarget = saved->AutoTargetTRSkillIDs.Any([](int id) { return id >= 0; });
  if (askAboutTargetSkill && saved->GuaranteeSkillID < 0 && !anyTarget) {
    cardMenu->Toast(GetLocalStr("TOAST_SHOULD_REGISTER_SKILL"));
    askAboutTargetSkill = false;
    return;
  }
  const int price = GetMulliganPrice(saved->tier());
  const bool freeOrTicket = saved->TrMulliganCnt < MasterTable::Const()->TRMulliganCnt || user->TRSkillTicket >= 1;
  const Ref<Object> listener(cardMenu.Get());
  if (!freeOrTicket) {
    if (askCashMulligan) {
      ClientUtil::ShowYesNoPopupWithCheckBox(
          GetLocalStr("POPUP_CHANGE_TR_SKILL2", false, price), cardMenu, BindWeak([this, price] {
            if (user->OnUsing("Cash", price, {.listener = Ref<Object>(cardMenu.Get())}))
              AskConfirmChangeWhenCounterMax(BindWeak([this] { ReqMulligan(); }));
          }),
          BindWeak([this](bool checked) { askCashMulligan = !checked; }));
      return;
    }
    if (!user->OnUsing("Cash", price, {.listener = listener})) return;
  }
  AskConfirmChangeWhenCounterMax(BindWeak([this] { ReqMulligan(); }));
}

void TranscendenceMenu::AskConfirmChangeWhenCounterMax(Callback action) {
  const Ref<CardInfo> saved = SavedCard();
  if (saved->GuaranteeSkillID == -1 && IsMaxGuaranteeCount(*saved) && askGuaranteeCountMax) {
    ClientUtil::ShowYesNoPopupWithCheckBox(GetLocalStr("CONFIRM_CHANGE_SKILL_COUNTER_MAX"), cardMenu, action,
                                           BindWeak([this](bool checked) { askGuaranteeCountMax = !checked; }));
    return;
  }
  action();
}

void TranscendenceMenu::ReqMulligan() {
  const Ref<CardInfo> saved = SavedCard();
  // The re-draws that the player saw: one sent again after a lost answer is answered as it is, for nothing.
  GameServerClient::Instance().CallCloudFunc(
      "TranscendenceSkillMulligan", BindWeak([this](bool success, Dict& reply) { OnTrSkillMulligan(success, reply); }),
      {{"CardObjectID", saved->objectId}, {"TrMulliganCnt", saved->TrMulliganCnt}});
}

void TranscendenceMenu::OnTrSkillMulligan(bool success, const Dict& reply) {
  if (!success || !reply.Contains("UpdatedCard")) return;
  const std::string objectId = SavedCard()->objectId;
  const Ref<CardInfo> card = user->allCards.Find([&](const auto& own) { return own->objectId == objectId; });
  if (!card) return;
  Util::CopySameNameValues(reply["UpdatedCard"], card);
  cardMenu->UpdateSelectedCard(card);
  card->UpdateBasicInfo(std::max(selectedTrSkillIdx, 0), false);
  skillPool = ParseTrSkillList(reply.GetOr("TrSkillPool"));
  UpdateSkillCandidate();
  cardMenu->Send(EPopupMsg::CardInfoUpdated, {card});
  cardMenu->Send(EPopupMsg::NewUserInfoReceived);
}

// Targets.

void TranscendenceMenu::UpdateTargetSkillIcons(const Ref<CardInfo>& card) {
  const int grade = std::max(card->TrGrade, 0);
  const List<Ref<MasterTR>> applicable = MasterTable::Instance().MasterTR.Where(
      [&](const Ref<MasterTR>& row) { return row && row->Enabled && row->ShowAble(card, grade); });
  const auto applies = [&](int id) { return applicable.Any([&](const auto& row) { return row->ID == id; }); };
  const List<int> kept = card->AutoTargetTRSkillIDs.Where(applies);
  if (kept.Count() < card->AutoTargetTRSkillIDs.Count()) SetAutoChangeSkill(kept);
  const int places = MasterTable::Const()->MaxAutoChangeTargetSkillCount;
  const List<Ref<MasterTR>> rows = GetTRSkillArray(card->AutoTargetTRSkillIDs, places);
  for (int i = 0; i < trSkillAutoCandidateUIList.Count(); ++i) {
    trSkillAutoCandidateUIList[i]->GetNode()->SetActive(i < places);
    trSkillAutoCandidateUIList[i]->Apply(rows.GetOr(i));
    trSkillAutoCandidateUIList[i]->SetOnSelectAction(BindWeak([this] { ShowTRSkillAutoChangePopup(); }));
  }
  if (card->GuaranteeSkillID >= 0 && !applies(card->GuaranteeSkillID)) SetGuaranteeSkill(-1);
  guaranteeSkillIcon->Apply(card->GuaranteeSkillID >= 0 ? MasterTable::Instance().MasterTR.GetOr(card->GuaranteeSkillID)
                                                        : nullptr);
  guaranteeSkillIcon->SetOnSelectAction(BindWeak([this] { ShowGuaranteeSkillChangePopup(); }));
  ShowIfBound(guaranteeNoti, card->GuaranteeSkillID == -1);
  ShowIfBound(autoChangeNoti, !card->AutoTargetTRSkillIDs.Any([](int id) { return id != -1; }));
}

void TranscendenceMenu::OnTargetsAnswered(const CloudResult& result) {
  cardMenu->Send(EPopupMsg::WaitBoxOff);
  if (!result.Succeeded()) return cardMenu->Toast(RefusalText(result));
  const std::string objectId = SavedCard()->objectId;
  const Ref<CardInfo> card = user->allCards.Find([&](const auto& own) { return own->objectId == objectId; });
  if (!card || !result.reply.Contains("UpdatedCard")) return;
  Util::CopySameNameValues(result.reply["UpdatedCard"], card);
  card->UpdateBasicInfo(std::max(selectedTrSkillIdx, 0), false);
  if (toCardInfo) {
    toCardInfo->AutoTargetTRSkillIDs = card->AutoTargetTRSkillIDs;
    toCardInfo->GuaranteeSkillID = card->GuaranteeSkillID;
  }
  UpdateTargetSkillIcons(card);
  cardMenu->Send(EPopupMsg::CardInfoUpdated, {card});
  cardMenu->Send(EPopupMsg::NewUserInfoReceived);
  UpdateAppearTargetSkillEff();
}

void TranscendenceMenu::SetGuaranteeSkill(int skillID) {
  const Ref<CardInfo> saved = SavedCard();
  if (skillID == saved->GuaranteeSkillID) return;
  cardMenu->Send(EPopupMsg::WaitBoxOn);
  user->CallCloudFunction("SetGuaranteeSkill", {{"UserCardID", saved->ID}, {"SkillID", skillID}},
                          BindWeak([this](const CloudResult& result) { OnTargetsAnswered(result); }));
}

void TranscendenceMenu::SetAutoChangeSkill(const List<int>& trList) {
  const Ref<CardInfo> saved = SavedCard();
  const List<int> wanted = trList.Where([](int id) { return id >= 0; });
  if (wanted.Count() == saved->AutoTargetTRSkillIDs.Count() &&
      saved->AutoTargetTRSkillIDs.All([&](int id) { return wanted.Contains(id); }))
    return;
  cardMenu->Send(EPopupMsg::WaitBoxOn);
  user->CallCloudFunction("SetAutoTargetTRSkillIDs", {{"UserCardID", saved->ID}, {"TRSkillIDs", Value(wanted)}},
                          BindWeak([this](const CloudResult& result) { OnTargetsAnswered(result); }));
}

List<int> TranscendenceMenu::CarriedSkillIDs() const {
  const Ref<CardInfo> saved = SavedCard();
  List<int> carried;
  if (saved->TrSkill) carried.Add(saved->TrSkill->ID);
  for (const Ref<TrSkill>& skill : saved->TRSkills) {
    if (skill && skill->ID > 0) carried.Add(skill->ID);
  }
  return carried;
}

void TranscendenceMenu::ShowGuaranteeSkillChangePopup() {
  const Ref<CardInfo> saved = SavedCard();
  ClientUtil::LoadScene<TRSkillSelectPopup>(
      "TRSkillSelectPopup", BindWeak([this, saved](Handle<TRSkillSelectPopup> popup) {
        popup->Apply(saved, 1, false,
                     BindWeak([this](List<int> chosen) { SetGuaranteeSkill(chosen.Empty() ? -1 : chosen[0]); }));
        popup->SetUI(TRSkillSelectPopup::TRSkillSelectUIState::GuaranteeSkill);
        if (saved->GuaranteeSkillID >= 0) popup->SetSelectSkill({saved->GuaranteeSkillID});
        if (const List<int> carried = CarriedSkillIDs(); !carried.Empty()) {
          const Handle<CardMenu> menu = cardMenu;
          popup->SetTextBlocker(carried, [menu] {
            if (menu) menu->Toast(GetLocalStr("TOAST_ALREADY_EQUIP_SKILL"));
          });
        }
      }),
      cardMenu);
}

void TranscendenceMenu::ShowTRSkillAutoChangePopup() {
  const Ref<CardInfo> saved = SavedCard();
  ClientUtil::LoadScene<TRSkillSelectPopup>(
      "TRSkillSelectPopup", BindWeak([this, saved](Handle<TRSkillSelectPopup> popup) {
        popup->Apply(saved, MasterTable::Const()->MaxAutoChangeTargetSkillCount, true,
                     BindWeak([this](List<int> chosen) { SetAutoChangeSkill(chosen); }));
        popup->SetUI(TRSkillSelectPopup::TRSkillSelectUIState::AutoTargetSkill);
        popup->SetSelectSkill(saved->AutoTargetTRSkillIDs);
        if (const List<int> carried = CarriedSkillIDs(); !carried.Empty()) {
          const Handle<CardMenu> menu = cardMenu;
          popup->SetTextBlocker(carried, [menu] {
            if (menu) menu->Toast(GetLocalStr("TOAST_ALREADY_EQUIP_SKILL"));
          });
        }
      }),
      cardMenu);
}

bool TranscendenceMenu::IsCandidateSkill(int skillID) const {
  if (skillID < 0 || !SavedCard()) return false;
  return SavedCard()->TrSkillCandidates.Any([&](const auto& skill) { return skill->ID == skillID; });
}

void TranscendenceMenu::UpdateAppearTargetSkillEff() {
  const bool busy = cardMenu->enchanting;
  const Ref<CardInfo> saved = SavedCard();
  if (!saved) return;
  for (const auto& viewer : skillCandidate) {
    viewer->SetEffect(!busy && viewer->trSkill && IsTargetSkillID(*saved, viewer->trSkill->ID));
  }
  for (const auto& row : trSkillAutoCandidateUIList) {
    row->SetEffect(!busy && !row->IsEmpty() && IsCandidateSkill(row->Data->ID));
  }
  guaranteeSkillIcon->SetEffect(!busy && IsCandidateSkill(saved->GuaranteeSkillID));
}

// The automatic change.

void TranscendenceMenu::ToggleSkillChangeMode() {
  isSkillAutoChangeMode = !isSkillAutoChangeMode;
  UpdateAutoChangeModeUI();
}

void TranscendenceMenu::UpdateAutoChangeModeUI() {
  mulliganBtn->GetNode()->SetActive(!isSkillAutoChangeMode && skillRoot->IsActive());
  trSkillAutoChangeBtn->SetActive(isSkillAutoChangeMode && !isChangingSkillByAuto);
  autoChangeCheckObj->SetActive(isSkillAutoChangeMode);
  pauseAutoChangeObj->SetActive(isSkillAutoChangeMode && isChangingSkillByAuto);
  autoChangeCheckBtn->SetInteractable(!isChangingSkillByAuto && !cardMenu->enchanting);
}

void TranscendenceMenu::StartSkillAutoChange() {
  autoChange.Stop();
  const Ref<CardInfo> saved = SavedCard();
  if (!saved->AutoTargetTRSkillIDs.Any([](int id) { return id >= 0; })) {
    return cardMenu->Toast(GetLocalStr("TOAST_NO_SKILL_SELECTED"));
  }
  const Handle<TranscendenceMenu> self = this;
  const Callback start = [self] {
    if (!self) return;
    const Ref<CardInfo> card = self->SavedCard();
    if (card->TrSkillCandidates.Any([&](const auto& skill) { return IsTargetSkillID(*card, skill->ID); })) {
      ClientUtil::ShowYesNoPopupBox(GetLocalStr("CONFIRM_INCLUDE_TARGET_SKILL"), self->cardMenu, [self] {
        if (self) self->autoChange = self->StartRoutine(self->AutoChangeTRSkill());
      });
      return;
    }
    self->autoChange = self->StartRoutine(self->AutoChangeTRSkill());
  };
  ClientUtil::ShowYesNoPopupBox(GetLocalStr("LABEL_SKILL_AUTO_CHANGE_CONFIRM"), cardMenu, [self, start] {
    if (self) self->AskConfirmChangeWhenCounterMax(start);
  });
}

Routine TranscendenceMenu::AutoChangeTRSkill() {
  const bool canStopMaxCount = !IsMaxGuaranteeCount(*SavedCard());
  isChangingSkillByAuto = true;
  UpdateAutoChangeModeUI();
  while (true) {
    const Ref<CardInfo> card = SavedCard();
    const int price = GetMulliganPrice(card->tier());
    const bool affordable = card->TrMulliganCnt < MasterTable::Const()->TRMulliganCnt || user->TRSkillTicket >= 1 ||
                            user->GetCurrency("Cash") >= price;
    if (!affordable) {
      user->OnUsing("Cash", price, {.listener = Ref<Object>(cardMenu.Get())});
      break;
    }
    endMulliganAni = false;
    ReqMulligan();
    while (!endMulliganAni) co_await NextFrame();
    co_await Seconds(0.5f);
    const Ref<CardInfo> now = SavedCard();
    if (now->TrSkillCandidates.Any([&](const auto& skill) { return IsTargetSkillID(*now, skill->ID); })) {
      cardMenu->Toast(GetLocalStr("TOAST_STOP_AUTO_CHANGE_BY_SKILL"));
      break;
    }
    if (canStopMaxCount && now->GuaranteeSkillID == -1 && IsMaxGuaranteeCount(*now)) {
      cardMenu->Toast(GetLocalStr("TOAST_STOP_AUTO_CHANGE_BY_COUNTER"));
      break;
    }
  }
  isChangingSkillByAuto = false;
  UpdateAutoChangeModeUI();
}

void TranscendenceMenu::PauseSkillAutoChange() {
  if (isChangingSkillByAuto) cardMenu->Toast(GetLocalStr("TOAST_STOP_AUTO_CHANGE_BY_USERACTION"));
  isChangingSkillByAuto = false;
  UpdateAutoChangeModeUI();
  autoChange.Stop();
}
