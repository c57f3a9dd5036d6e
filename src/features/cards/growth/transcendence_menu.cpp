/*
 * Runs the transcendence page around two cards: the saved one from the card viewer, and
 * toCardInfo, a deep copy that takes the choice being tried. Opening, choosing a candidate or
 * changing slot alters the copy, then refreshes the figures and restarts the routine that shows
 * the candidates. That routine rolls through skillPool when it is filled and draws the candidates
 * straight away when it is empty. Confirming may first save and check the deck, then calls the
 * server, copies the reply into the player's card and hands the presentation to the card menu. A
 * non-null toCardInfo is what marks the page as open.
 */
#include "features/cards/growth/transcendence_menu.h"

#include "battle/model/card_info.h"
#include "battle/model/pre_apply_skill.h"
#include "battle/model/tr_skill.h"
#include "core/record_copy.h"
#include "data/client/game_server_client.h"
#include "data/master/const_value.h"
#include "data/master/master_card.h"
#include "data/master/master_table.h"
#include "data/master/master_tr.h"
#include "data/master/tier_color.h"
#include "data/player/battle_setting.h"
#include "data/player/player_host.h"
#include "data/player/user_info.h"
#include "features/cards/card_menu/card_menu.h"
#include "features/cards/growth/enchanting_hold.h"
#include "features/cards/growth/growth_show.h"
#include "features/cards/growth/tr_skill_select_popup.h"
#include "features/gacha/card_reveal.h"
#include "platform/scene/tween.h"
#include "platform/widgets/label.h"
#include "platform/widgets/panel.h"
#include "ui/framework/counters/count.h"
#include "ui/framework/rewards/tooltip.h"
#include "ui/framework/screen.h"
#include "ui/widgets/cards/menu_card_viewer.h"
#include "ui/widgets/optional_widgets.h"

using ClientUtil::GetLocalStr;

namespace {

// Kept apart from -1, which means nothing is selected, and from the candidates' indexes, which
// start at 0.
constexpr int kPrevSkill = -99;  // the selection of the slot's own skill
constexpr float kToastHeight = 95;
constexpr int kMusicFadeFrames = 33;  // the music steps aside while the candidates show
constexpr float kScorePopSeconds = 1;
const Vec3 kScorePopLift{0, 35, 0};
const Vec3 kScorePopDrift{0, 4, 0};
const Vec3 kBonusPopLift{0, 26, 0};  // above the score, clear of its line

// A tier past the end takes the last value: with {10, 20, 30}, tier 5 gives 30. An empty list
// gives 0.
int ByTier(const List<int>& values, int tier) { return values.GetOr(tier, values.Empty() ? 0 : values.Last()); }

// Slot 0 and below is the card's TrSkill; slot n is TRSkills[n - 1]. An entry with a negative ID
// is an empty place and comes back as null, so callers need only one test.
Ref<TrSkill> SlotSkill(const CardInfo& card, int slot) {
  if (slot <= 0) return card.TrSkill && card.TrSkill->ID >= 0 ? card.TrSkill : nullptr;
  const Ref<TrSkill> skill = card.TRSkills.GetOr(slot - 1);
  return skill && skill->ID >= 0 ? skill : nullptr;
}

}  // namespace

// The page: reading and pricing.

List<Ref<TrSkill>> TranscendenceMenu::ParseTrSkillList(const Value& value) {
  List<Ref<TrSkill>> skills;
  if (!value.IsList()) return skills;
  for (const Value& element : value.AsList()) skills.Add(Util::RecordFrom<TrSkill>(element));
  return skills;
}

int TranscendenceMenu::GetMulliganPrice(int tier) { return ByTier(MasterTable::Const()->TRMulliganPriceByTier, tier); }

// The base price plus one re-draw more than TRMulliganCnt: with base 100, re-draw price 10 and a
// count of 3, it is 100 + 10 * 4 = 140.
int TranscendenceMenu::GetTrPrice(int tier) {
  return ByTier(MasterTable::Const()->TRBasePriceByTier, tier) +
         GetMulliganPrice(tier) * (MasterTable::Const()->TRMulliganCnt + 1);
}

// Whole-number division: a count going from 10 to 70 with candidates worth 20 in all gives 60 / 20
// = 3. No candidates, or none with a score, gives 0 instead of dividing by zero.
int TranscendenceMenu::BonusRatio(int countNow, int countBefore, const List<Ref<TrSkill>>& candidates) {
  int sum = 0;
  for (const Ref<TrSkill>& skill : candidates) sum += ByTier(MasterTable::Const()->TRSkillGuaranteeScore, skill->Tier);
  return sum == 0 ? 0 : (countNow - countBefore) / sum;
}

bool TranscendenceMenu::IsMaxGuaranteeCount(const CardInfo& card) {
  return card.TRSkillGuaranteeCount >= MasterTable::Const()->TRSkillGuaranteeStandard;
}

bool TranscendenceMenu::IsTargetSkillID(const CardInfo& card, int skillID) {
  // Empty places carry the ID -1, which must not match a target that is itself unset.
  if (skillID < 0) return false;
  return skillID == card.GuaranteeSkillID || card.AutoTargetTRSkillIDs.Contains(skillID);
}

// The result has maxCount entries whatever the input, null marking an empty place: {5, -1} with
// maxCount 3 gives the row of 5, then two nulls. Callers can match it to a fixed row of icons by
// index.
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

// Makes sure the edited slot has an entry that a choice can replace: slot 2 on an empty list gets
// two places with ID -1, and the slot is the one at index 1. Slot 0 needs none, as it lives in
// TrSkill.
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
  // A deep copy, since the preview resets stats and swaps skills on it while the saved card must
  // stay as the server last gave it. It has to exist before UpdateInfo, which does nothing to the
  // figures without it.
  toCardInfo = Util::DeepCopy(SavedCard());
  toCardInfo->IsTr = true;
  FillSlot(toCardInfo);
  skillRoot->SetActive(false);
  mulliganBtn->GetNode()->SetActive(false);
  ShowIfBound(bubble, false);
  UpdateTargetSkillIcons(SavedCard());
  UpdateAutoChangeModeUI();
  onClose = std::move(closed);
  // Ends up as kPrevSkill when the slot already holds a skill, so the page opens with that skill
  // marked.
  UpdateSelect(-1);
  UpdateInfo();
  // During a roll the gauge climbs score by score as the candidates settle; setting the final
  // count here would give the result away.
  if (!cardMenu->enchanting) UpdateGuaranteeGauge(SavedCard()->TRSkillGuaranteeCount);

  const Ref<ConstValue> tunables = MasterTable::Const();
  std::string tip = GetLocalStr("TOOLTIP_TRSKILL_GUARANTEE", false, tunables->TRSkillGuaranteeStandard) + "\n";
  for (int tier = 0; tier < tunables->TRSkillGuaranteeScore.Count(); ++tier) {
    tip += "\n" + GetLocalStr("TOOLTIP_TRSKILL_GUARANTEE_SCORE", false, GetLocalStr(Format("CARD_TIER_{0}", tier)),
                              tunables->TRSkillGuaranteeScore[tier]);
  }
  trSkillGuaranteeTooltip->SetDesc(tip);
  // The gauge and the scores that rise from the candidates draw over the hero's card.
  if (const Handle<Panel> cardSheet = cardViewer->panel) {
    guaranteeCounterPanel->sortingOrder = cardSheet->sortingOrder + 1;
    guaranteeBonusTextPanel->sortingOrder = cardSheet->sortingOrder + 2;
  }
}

Handle<Panel> TranscendenceMenu::PagePanel() const { return panel ? panel : GetNode()->GetInParents<Panel>(); }

void TranscendenceMenu::OnOpen() { extraUI->SetActive(true); }

// Undoes what Apply and ShowSkillRoot changed on the card menu: the skill panel's layer and depth,
// the upgrade buttons and the shrunken objects. The routines are stopped first, so that none of
// them goes on changing these while they are put back.
void TranscendenceMenu::OnClose() {
  extraUI->SetActive(false);
  cardMenu->skillMenu->showTrDescBtn = true;
  PauseSkillAutoChange();
  StopAllRoutines();
  if (toCardInfo) {
    const Ref<CardInfo> own = user->GetCardInfo(SavedCard()->ID);
    if (own) toCardInfo->TrSkill = own->TrSkill;
    // Only the figures: the roll that leaving cuts short is not started anew behind the card's details.
    UpdatePreview();
  }
  SoundManager::Instance()->BGMFadeIn(kMusicFadeFrames);
  // Cleared only after UpdatePreview, which needs the copy; from here on IsOpen is false and late
  // calls to the page return early.
  toCardInfo = nullptr;
  if (const Handle<Panel> skills = cardMenu->skillMenu->panel) {
    skills->sortingLayer = "Default";
    skills->depth = 11;
  }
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
  // The glow was lent to the card's view, so it is taken back and hidden, ready for the next
  // opening to use again.
  if (created_readyEffect) {
    created_readyEffect->SetParent(GetNode());
    ClientUtil::InitTransform(created_readyEffect);
    created_readyEffect->SetActive(false);
  }
  // A roll turns its viewer's button off until it ends, and one cut short never turns it on again.
  for (const auto& viewer : skillCandidate) viewer->button->SetInteractable(true);
  if (onClose) {
    // Emptied before the call, so the callback runs once even if it leads back here, and one that
    // it sets for a new opening is not wiped.
    const Callback closed = std::move(onClose);
    onClose = {};
    closed();
  }
}

// The preview.

void TranscendenceMenu::UpdateInfo() {
  UpdatePreview();
  UpdateSkillCandidate();
}

void TranscendenceMenu::UpdatePreview() {
  const Ref<CardInfo> saved = SavedCard();
  if (!saved || !toCardInfo) return;
  // The order matters: the stats are reset, rebuilt for the edited slot, then given the team bonus
  // and the pre-applied skills. Without the reset, each refresh would start from the bonuses of
  // the last.
  toCardInfo->ResetStat();
  toCardInfo->UpdateBasicInfo(std::max(selectedTrSkillIdx, 0), false);
  toCardInfo->CalcTeamBonus(user);
  List<Ref<CardInfo>> starting;
  if (user->BattleSetting.HasIndex(battleSettingIndex)) {
    for (const int id : user->BattleSetting[battleSettingIndex]->CardList) {
      // The copy stands in for the saved card in the deck, so skills that depend on the line-up
      // are worked out with the chosen candidate. IDs the player has no card for are passed over.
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
    // Shows the new value and its signed change: 100 before and 120 now reads 120(+20), and no
    // change reads (+0).
    label->SetText(Format("{0}({1:+0;-0;+0})", now, now - saved->GetBaseStat(static_cast<StatType>(index))));
  };
  // The numbers are StatType values, not places on the page: hth is 2 and rcv is 1.
  stat(atk, 0);
  stat(hth, 2);
  stat(rcv, 1);
  // Saved minus new, so that a cheaper card counts as an improvement.
  costViewer->Apply(GetLocalStr("COST_IN_CARDINFO", false, saved->GetCost()), ToText(toCardInfo->GetCost()),
                    saved->GetCost() - toCardInfo->GetCost());
  cardName->SetText(
      Format("[{0}]{1} / {2}", GetTierColorHTML(saved->tier()), saved->GetTierString(), saved->GetCharacterName()));
  MenuCardViewer::SetCardLevel(toCardInfo, level, {}, false, toCardInfo->IsTr ? "LEVEL_TR_DESC" : "CODE_LV");
  cardMenu->skillMenu->UpdateSelectedCardInfo(toCardInfo, std::max(selectedTrSkillIdx, 0), true);
}

// An index of 0 or more is a candidate, kPrevSkill the slot's own skill, and -1 nothing. Asking
// for -1 on a filled slot falls back to its own skill, so -1 remains only for an empty slot, and
// only then do the candidates' arrows show.
void TranscendenceMenu::UpdateSelect(int idx) {
  const Ref<CardInfo> saved = SavedCard();
  if (idx == -1 && saved && SlotSkill(*saved, selectedTrSkillIdx)) idx = kPrevSkill;
  selectedSkillIndex = idx;
  const int n = saved ? saved->TrSkillCandidates.Count() : 0;
  // With no candidates both confirm buttons are hidden; with some, the live one needs a candidate
  // and the slot's own skill leaves the disabled one.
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
  // Read from selectedSkillIndex and not from the viewer, because UpdateSelect may have changed
  // the index. The own skill comes from the saved card, as the copy's slot may hold an earlier
  // choice.
  const Ref<TrSkill> chosen = selectedSkillIndex == kPrevSkill ? SlotSkill(*saved, selectedTrSkillIdx)
                                                               : skillCandidate[selectedSkillIndex]->trSkill;
  if (selectedTrSkillIdx <= 0) {
    toCardInfo->TrSkill = chosen;
  } else if (toCardInfo->TRSkills.HasIndex(selectedTrSkillIdx - 1)) {
    toCardInfo->TRSkills[selectedTrSkillIdx - 1] = chosen;
  }
  // This restarts the showing of the candidates, but the last roll emptied skillPool, so they are
  // redrawn without rolling.
  UpdateInfo();
  cardMenu->UpdateTrSkillSlot(toCardInfo);
}

void TranscendenceMenu::OnTrSkillIdxChanged(int trSkillIdx) {
  // Stored even while the page is closed; the rest needs the copy.
  selectedTrSkillIdx = trSkillIdx;
  if (!toCardInfo) return;
  const Ref<CardInfo> saved = SavedCard();
  // Both skill fields go back to the saved ones, so a candidate tried in the slot just left does
  // not linger in the preview. FillSlot must follow, as the restored list may be too short for the
  // new slot.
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
  // The slot states alone are taken over, so the candidate being tried stays in the copy.
  toCardInfo->TRSkillSlotStates = card->TRSkillSlotStates;
  cardMenu->UpdateTrSkillSlot(toCardInfo);
}

Routine TranscendenceMenu::ShowSkillRoot() {
  skillRoot->SetActive(true);
  mulliganBtn->GetNode()->SetActive(!isSkillAutoChangeMode);
  if (const Handle<Panel> skills = cardMenu->skillMenu->panel) {
    skills->sortingLayer = "Top";
    // One above the page, so that the skill boxes can be seen over it; OnClose sets both values
    // back.
    if (const Handle<Panel> page = PagePanel()) skills->depth = page->depth + 1;
  }
  for (const auto& box : cardMenu->skillMenu->skillBoxes) {
    if (box->upgradeBtn) {
      box->upgradeBtn->SetInteractable(false);
      box->upgradeBtn->GetNode()->Parent()->SetLocalScale(0.f);
    }
    ShowIfBound(box->trSkillPopupBtn, false);
  }
  for (const Handle<Node>& shrunk : shrinkObjects) shrunk->SetLocalScale(0.f);
  co_await Seconds(0.33f);
  // Made on the first showing and reused after that. The waits before and after let the card's
  // view take its place before the glow is put on it.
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

// Three ways lead to Confirm. Losing a wild skill goes through the deck check, replacing another
// skill asks yes or no, and filling an empty slot goes straight through. Without a valid candidate
// the player is only prompted to choose one.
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
    // The ID is kept and not the card, so that the check looks up the player's card as it is after
    // the save.
    const int cardId = saved->ID;
    const Callback afterSave = [self, cardId] {
      if (!self) return;
      self->cardMenu->CheckInvalidDeck(
          self->cardMenu->user->GetCardInfo(cardId),
          [self](const Callback& putBack) {
            if (self) return self->Confirm(putBack);
            // The page may be gone by the time the check answers; what the check did must still be
            // undone.
            if (putBack) putBack();
          },
          "LABEL_TR_CHANGE_WILD_CARD");
    };
    // Opened from anywhere else, the card menu has no deck in hand to save: the decks are checked at once.
    if (!cardMenu->OverDeckEditor()) return afterSave();
    cardMenu->Send(EPopupMsg::SaveDeckList, {Value(afterSave)});
    return;
  }
  if (!current) return Confirm();
  ClientUtil::ShowYesNoPopupBox(
      GetLocalStr("Req_Change_TrSkill", false, current->GetNameWithTierColor(), next->GetNameWithTierColor()), cardMenu,
      BindWeak([this] { Confirm(); }));
}

void TranscendenceMenu::Confirm(const Callback& putBack) {
  const Ref<CardInfo> saved = SavedCard();
  // After the deck save and its question the choice may no longer name a candidate of the hero now shown.
  if (!saved || !saved->TrSkillCandidates.HasIndex(selectedSkillIndex)) {
    if (putBack) putBack();
    if (saved) SelectTrSkill();
    return;
  }
  const std::string objectId = saved->objectId;
  const Ref<TrSkill> current = SlotSkill(*saved, selectedTrSkillIdx);
  // Worked out before the call, because the reply is copied over the card and its old skill can no
  // longer be compared afterwards.
  const bool wildLost =
      current && current->IsWildSkill() && !saved->TrSkillCandidates[selectedSkillIndex]->IsWildSkill();
  cardMenu->Send(EPopupMsg::WaitBoxOn);
  const Handle<TranscendenceMenu> self = this;
  // Fixed now, so that a slot changed while the call is under way does not affect the reply; -1 is
  // sent as slot 0.
  const int slot = std::max(selectedTrSkillIdx, 0);
  user->CallCloudFunction(
      "TranscendenceConfirm",
      {{"CardObjectID", objectId}, {"SelectedSkillIdx", selectedSkillIndex}, {"SelectedTrSkillIdx", slot}},
      [self, objectId, slot, wildLost, putBack](const CloudResult& result) {
        // Looked up by objectId in the player's cards, since the viewer may be showing another
        // card when the reply comes.
        const Ref<CardInfo> card =
            self ? self->user->allCards.Find([&](const auto& own) { return own->objectId == objectId; }) : nullptr;
        // Nothing changed on the server: the hero is as it was, and the page stays open with its choice.
        if (!card || !result.Succeeded() || !result.reply.Contains("UpdatedCard")) {
          // Runs whether or not the page still exists, because the deck check waits on it.
          if (putBack) putBack();
          if (self) self->cardMenu->Send(EPopupMsg::WaitBoxOff);
          return;
        }
        self->cardMenu->Send(EPopupMsg::WaitBoxOff);
        Util::CopySameNameValues(result.reply["UpdatedCard"], card);
        card->UpdateBasicInfo(slot, false);
        self->OnConfirmed(card, wildLost);
      });
}

void TranscendenceMenu::OnConfirmed(const Ref<CardInfo>& card, bool wildLost) {
  const Handle<TranscendenceMenu> self = this;
  // Does something only when a wild skill was lost: the father gets the deck's current list and
  // the card menu closes. It runs after the presentation, so the player sees that through first.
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
  // The page speaks through the card menu, which reads the confirmed hero at once as well as telling its father.
  cardMenu->Send(EPopupMsg::CardInfoUpdated, {card});
  cardMenu->TakeUpdatedCard(card);
  cardMenu->Send(EPopupMsg::NewUserInfoReceived);
}

// The card and the action are taken by value because they must last across the waits. With the
// default times it runs for 1.25 + 0.75 + 0.75 = 2.75 seconds after the first frame. The menu can
// close during any wait, so its handle is tested after each one before it is used.
Routine TranscendenceMenu::OnTranscendenceConfirm(Ref<CardInfo> card, Callback endAction) {
  const Handle<CardMenu> menu = cardMenu;
  EnchantingHold<CardMenu> hold(*menu, true);
  co_await NextFrame();
  if (cardEffect && cardViewer) {
    GrowthShow::Burst(cardEffect, cardViewer->panel ? cardViewer->panel->GetNode() : cardViewer->GetNode(),
                      waitForCardEff + 1);
  }
  co_await Seconds(waitForCardEff);
  if (!menu) co_return;
  menu->UpdateSelectedCard(card);
  if (cardViewer) CardGachaGetView::PlayAnimation(cardViewer);
  co_await Seconds(waitForCardChange);
  if (!menu) co_return;
  if (skillEffect && !menu->skillMenu->skillBoxes.Empty()) {
    GrowthShow::Burst(skillEffect, menu->skillMenu->skillBoxes.Last()->GetNode(), waitForSkillEff + 1);
  }
  co_await Seconds(waitForSkillEff);
  if (!menu) co_return;
  menu->ShowCardDetail();
  // Released before endAction, which may close the menu that the hold refers to.
  hold.Release();
  if (endAction) endAction();
}

// Showing the candidates.

void TranscendenceMenu::UpdateSkillCandidate() {
  const Ref<CardInfo> saved = SavedCard();
  const int n = saved ? saved->TrSkillCandidates.Count() : 0;
  noSkillCandidateText->SetActive(n < 1);
  skillCandidateIconsRoot->SetActive(n > 0);
  if (!saved) return;
  // The re-draw button, the automatic change's button and its running state all show the same
  // price, so they are refreshed together, even with the page closed.
  SetTRSkillPriceUI(mulliganFreeCount, mulliganPrice, mulliganPriceIcon);
  SetTRSkillPriceUI(autoFreeCount, autoPriceLabel, autoPriceIcon);
  SetTRSkillPriceUI(autoChangingFreeCount, autoChangingPriceLabel, autoChangingPriceIcon);
  mulliganBtnNoti->SetActive(n < 1 || saved->TrMulliganCnt < MasterTable::Const()->TRMulliganCnt);
  if (!toCardInfo) return;
  // Two showings at once would both switch the viewers and the re-draw button, so the earlier one
  // is stopped first.
  showing.Stop();
  showing = StartRoutine(ShowSkillCandidate());
}

void TranscendenceMenu::ShowPrevSkill(const CardInfo& saved) {
  const Ref<TrSkill> held = SlotSkill(saved, selectedTrSkillIdx);
  prevSkill->GetNode()->SetActive(held != nullptr);
  if (held) prevSkill->Apply(held, kPrevSkill);
}

void TranscendenceMenu::RollCandidates(const CardInfo& saved) {
  const List<Ref<TrSkill>>& candidates = saved.TrSkillCandidates;
  const List<int>& scores = MasterTable::Const()->TRSkillGuaranteeScore;
  const int bonusRatio = BonusRatio(saved.TRSkillGuaranteeCount, lastUpdateGuaranteeCount, candidates);
  const std::string bonusText = GetLocalStr("TR_SKILL_SCORE_BONUS", false, bonusRatio);
  const List<Dict>& steps = MasterTable::Const()->TRSkillGuaranteeBonus;
  Dict bonusInfo = steps.Empty() ? Dict{} : steps[0];
  // Takes the first step whose Ratio reaches the bonus, so the steps need to stand in rising
  // order: with 2, 5 and 10, a bonus of 3 takes the style of 5. An empty table gives white text at
  // size 20.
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
    // The share of the full roll: with two candidates and the default settings, the first runs
    // through up to 7 icons in 0.75 seconds and the second up to 15 in 1.5.
    const float f = static_cast<float>(i + 1) / static_cast<float>(n);
    skillCandidate[i]->Apply(candidates[i], i, skillPool, static_cast<int>(f * skillRandomIconCount),
                             f * skillRandomAnimTime);
    // Over the candidate, in the pop-ups' own panel: the candidates sit in rows of their own.
    const Vec3 position =
        guaranteeBonusTextPanel->GetNode()->ToLocal(skillCandidate[i]->GetNode()->WorldPosition()) + kScorePopLift;
    const int tier = candidates[i]->Tier;
    // Called after this function has returned, so it captures values, the scores among them, and
    // tests the page's handle first.
    After(f * skillRandomAnimTime, [self, position, tier, bonusRatio, bonusText, bonusColor, bonusSize, scores] {
      if (!self) return;
      int s = ByTier(scores, tier);
      // A ratio of 0 or 1 shows the plain score. With a ratio of 3, a score of 20 pops up as +60
      // with the bonus text above it.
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
}

Routine TranscendenceMenu::ShowSkillCandidate() {
  const Ref<CardInfo> saved = SavedCard();
  // The page runs this routine, so that leaving the page cuts the roll short: the hold then ends the state.
  EnchantingHold<CardMenu> hold(*cardMenu, false);
  UpdateAppearTargetSkillEff();
  UpdateAutoChangeModeUI();
  SoundManager::Instance()->BGMFadeOut(kMusicFadeFrames);
  ShowPrevSkill(*saved);
  // Has to be read before ShowSkillRoot starts, as that switches skillRoot on and every showing
  // would then look like a later one.
  const bool firstShow = !skillRoot->IsActive();
  if (firstShow) StartRoutine(ShowSkillRoot());
  const List<Ref<TrSkill>>& candidates = saved->TrSkillCandidates;
  // Viewers beyond the number of candidates are hidden; the rest are shown before they get their
  // skills.
  for (int i = 0; i < skillCandidate.Count(); ++i) skillCandidate[i]->GetNode()->SetActive(candidates.HasIndex(i));
  if (skillPool.Empty()) {
    for (int i = 0; i < skillCandidate.Count() && i < candidates.Count(); ++i)
      skillCandidate[i]->Apply(candidates[i], i);
  } else {
    if (firstShow) {
      // On the first showing the candidates stay hidden for 0.4 seconds while the page's skills
      // come in, so that the roll does not start unseen.
      skillCandidateRoot->SetActive(false);
      co_await Seconds(0.4f);
      skillCandidateRoot->SetActive(true);
    }
    // Another re-draw during the roll would replace the candidates it is settling on, so the
    // button is off until the wait below is over.
    mulliganBtn->SetInteractable(false);
    UpdateSelect(-1);
    RollCandidates(*saved);
    // Each viewer has its own copy by now. Emptying the pool makes the next refresh, such as a
    // choice by the player, draw without a roll.
    skillPool.Clear();
    co_await Seconds(skillRandomAnimTime);
    mulliganBtn->SetInteractable(true);
  }
  endMulliganAni = true;  // also when the answer brought no pool to roll through
  hold.Release();
  UpdateAutoChangeModeUI();
  if (firstShow) {
    co_await Seconds(0.5f);
    cardMenu->Send(EPopupMsg::RequireToastMsg, {GetLocalStr("TOAST_SELECT_TR_SKILL"), kToastHeight});
  }
  UpdateAppearTargetSkillEff();
  // The saved count has the last word over the sum built up score by score, and it also sets the
  // gauge when there was no roll.
  UpdateGuaranteeGauge(SavedCard()->TRSkillGuaranteeCount);
}
