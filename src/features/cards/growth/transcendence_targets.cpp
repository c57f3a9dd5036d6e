/*
 * Keeps a card's target skills in step with the server and runs the automatic change, which
 * re-draws until a target, a newly full counter or a lack of means ends it. The setters just send
 * a request; OnTargetsAnswered writes the answer to the card and redraws the icons. The run is a
 * routine held in autoChange, and isChangingSkillByAuto tells the buttons about it. Each round
 * calls ReqMulligan and waits for endMulliganAni before it judges the new candidates.
 */
#include "features/cards/growth/transcendence_menu.h"

#include "battle/model/card_info.h"
#include "battle/model/tr_skill.h"
#include "core/record_copy.h"
#include "data/master/const_value.h"
#include "data/master/master_table.h"
#include "data/master/master_tr.h"
#include "data/player/battle_setting.h"
#include "data/player/player_host.h"
#include "data/player/user_info.h"
#include "features/cards/card_menu/card_menu.h"
#include "features/cards/growth/tr_skill_select_popup.h"
#include "ui/framework/counters/count.h"
#include "ui/widgets/optional_widgets.h"
using ClientUtil::GetLocalStr;

// Target skills: the ones the guarantee gives and the ones the automatic change stops at.

void TranscendenceMenu::UpdateTargetSkillIcons(const Ref<CardInfo>& card) {
  const int grade = std::max(card->TrGrade, 0);
  const List<Ref<MasterTR>> applicable = TrSkillsOffered(card, grade);
  const auto applies = [&](int id) { return applicable.Any([&](const auto& row) { return row->ID == id; }); };
  // Targets that the card's present grade does not offer are dropped through a request to the
  // server. Its answer leads back here by way of OnTargetsAnswered, which redraws the icons from
  // the updated card.
  const List<int> kept = card->AutoTargetTRSkillIDs.Where(applies);
  if (kept.Count() < card->AutoTargetTRSkillIDs.Count()) SetAutoChangeSkill(kept);
  const int places = MasterTable::Const()->MaxAutoChangeTargetSkillCount;
  const List<Ref<MasterTR>> rows = GetTRSkillArray(card->AutoTargetTRSkillIDs, places);
  for (int i = 0; i < trSkillAutoCandidateUIList.Count(); ++i) {
    // With 3 places and 5 widgets, the last two are hidden.
    trSkillAutoCandidateUIList[i]->GetNode()->SetActive(i < places);
    trSkillAutoCandidateUIList[i]->Apply(rows.GetOr(i));
    trSkillAutoCandidateUIList[i]->SetOnSelectAction(BindWeak([this] { ShowTRSkillAutoChangePopup(); }));
  }
  // The guaranteed skill gets the same check; -1 stands for none.
  if (card->GuaranteeSkillID >= 0 && !applies(card->GuaranteeSkillID)) SetGuaranteeSkill(-1);
  guaranteeSkillIcon->Apply(card->GuaranteeSkillID >= 0 ? MasterTable::Instance().MasterTR.GetOr(card->GuaranteeSkillID)
                                                        : nullptr);
  guaranteeSkillIcon->SetOnSelectAction(BindWeak([this] { ShowGuaranteeSkillChangePopup(); }));
  ShowIfBound(guaranteeNoti, card->GuaranteeSkillID == -1);
  ShowIfBound(autoChangeNoti, !card->AutoTargetTRSkillIDs.Any([](int id) { return id != -1; }));
}

void TranscendenceMenu::OnTargetsAnswered(const CloudResult& result) {
  // The setters put the wait box up, so it comes down before any early return. A refused request
  // would otherwise leave it on the screen.
  cardMenu->Send(EPopupMsg::WaitBoxOff);
  if (!result.Succeeded()) return;  // the icons keep what they showed
  const std::string objectId = SavedCard()->objectId;
  const Ref<CardInfo> card = user->allCards.Find([&](const auto& own) { return own->objectId == objectId; });
  if (!card || !result.reply.Contains("UpdatedCard")) return;
  Util::CopySameNameValues(result.reply["UpdatedCard"], card);
  card->UpdateBasicInfo(std::max(selectedTrSkillIdx, 0), false);
  // toCardInfo is a record of its own. It takes over just the two target fields and keeps its
  // other values.
  if (toCardInfo) {
    toCardInfo->AutoTargetTRSkillIDs = card->AutoTargetTRSkillIDs;
    toCardInfo->GuaranteeSkillID = card->GuaranteeSkillID;
  }
  UpdateTargetSkillIcons(card);
  cardMenu->Send(EPopupMsg::CardInfoUpdated, {card});
  cardMenu->Send(EPopupMsg::NewUserInfoReceived);
  // This comes after the icons are redrawn, because the effects depend on the skills the rows now
  // hold.
  UpdateAppearTargetSkillEff();
}

void TranscendenceMenu::SetGuaranteeSkill(int skillID) {
  const Ref<CardInfo> saved = SavedCard();
  // Choosing the same skill again sends nothing.
  if (skillID == saved->GuaranteeSkillID) return;
  cardMenu->Send(EPopupMsg::WaitBoxOn);
  user->CallCloudFunction("SetGuaranteeSkill", {{"UserCardID", saved->ID}, {"SkillID", skillID}},
                          BindWeak([this](const CloudResult& result) { OnTargetsAnswered(result); }));
}

void TranscendenceMenu::SetAutoChangeSkill(const List<int>& trList) {
  const Ref<CardInfo> saved = SavedCard();
  const List<int> wanted = trList.Where([](int id) { return id >= 0; });
  // The order does not matter: saved {5, 9} against wanted {9, 5} sends nothing, while wanted {5}
  // differs in count and goes out. Negative ids are filtered out beforehand and do not reach the
  // server.
  if (wanted.Count() == saved->AutoTargetTRSkillIDs.Count() &&
      saved->AutoTargetTRSkillIDs.All([&](int id) { return wanted.Contains(id); }))
    return;
  cardMenu->Send(EPopupMsg::WaitBoxOn);
  user->CallCloudFunction("SetAutoTargetTRSkillIDs", {{"UserCardID", saved->ID}, {"TRSkillIDs", Value(wanted)}},
                          BindWeak([this](const CloudResult& result) { OnTargetsAnswered(result); }));
}

void TranscendenceMenu::BlockCarriedSkills(TRSkillSelectPopup& popup) const {
  const Ref<CardInfo> saved = SavedCard();
  // Both popups bar the skills that the card already carries and explain it with a toast. If it
  // carries none, the popup is left without a blocker.
  List<int> carried;
  if (saved->TrSkill) carried.Add(saved->TrSkill->ID);
  for (const Ref<TrSkill>& skill : saved->TRSkills) {
    if (skill && skill->ID > 0) carried.Add(skill->ID);
  }
  if (carried.Empty()) return;
  const Handle<CardMenu> menu = cardMenu;
  popup.SetTextBlocker(carried, [menu] {
    if (menu) menu->Toast(GetLocalStr("TOAST_ALREADY_EQUIP_SKILL"));
  });
}

void TranscendenceMenu::ShowGuaranteeSkillChangePopup() {
  const Ref<CardInfo> saved = SavedCard();
  ClientUtil::LoadScene<TRSkillSelectPopup>(
      "TRSkillSelectPopup", BindWeak([this, saved](Handle<TRSkillSelectPopup> popup) {
        // One skill can be guaranteed. An empty choice becomes -1, which clears the guarantee.
        popup->Apply(saved, 1, false,
                     BindWeak([this](List<int> chosen) { SetGuaranteeSkill(chosen.Empty() ? -1 : chosen[0]); }));
        popup->SetUI(TRSkillSelectPopup::TRSkillSelectUIState::GuaranteeSkill);
        if (saved->GuaranteeSkillID >= 0) popup->SetSelectSkill({saved->GuaranteeSkillID});
        BlockCarriedSkills(*popup);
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
        BlockCarriedSkills(*popup);
      }),
      cardMenu);
}

bool TranscendenceMenu::IsCandidateSkill(int skillID) const {
  // With no guaranteed skill the id is -1 and the answer is false, so UpdateAppearTargetSkillEff
  // can pass it without a test.
  if (skillID < 0 || !SavedCard()) return false;
  return SavedCard()->TrSkillCandidates.Any([&](const auto& skill) { return skill->ID == skillID; });
}

void TranscendenceMenu::UpdateAppearTargetSkillEff() {
  // Matches are marked from both sides: candidates that are targets, and target icons whose skill
  // is among the candidates. While the menu is enchanting, all these effects are off.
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
  // One of three controls shows: the single re-draw with the mode off, the start button with the
  // mode on and no run, the pause button during a run. The check button is locked during a run, so
  // the mode cannot be switched under it.
  mulliganBtn->GetNode()->SetActive(!isSkillAutoChangeMode);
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
  // The player is asked in turn whether to start, whether to go on with a full counter, and
  // whether to give up a target already drawn. This last step runs after the other answers, so it
  // tests the menu's handle and reads the card afresh.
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
  // A counter that is full at the start must not stop the run, or it would end after the first
  // re-draw. One that fills up on the way does stop it, if no guaranteed skill is chosen.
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
    // The flag is cleared before the request. Left true from the last roll, it would end the wait
    // below at once and the old candidates would be judged.
    endMulliganAni = false;
    ReqMulligan();
    while (!endMulliganAni) co_await NextFrame();
    co_await Seconds(0.5f);
    const Ref<CardInfo> now = SavedCard();
    // Targets are checked before the counter, so when both happen in one roll the toast names the
    // skill.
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
  // Stopping the routine skips its closing lines, so the flag and the buttons are reset here. A
  // re-draw already sent is not called back: OnTrSkillMulligan still takes its answer. The toast
  // appears just for a run in progress.
  if (isChangingSkillByAuto) cardMenu->Toast(GetLocalStr("TOAST_STOP_AUTO_CHANGE_BY_USERACTION"));
  isChangingSkillByAuto = false;
  UpdateAutoChangeModeUI();
  autoChange.Stop();
}
