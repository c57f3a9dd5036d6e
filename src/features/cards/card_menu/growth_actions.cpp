// The card menu's growth: the enchant page and its presentation, the breakthrough screen, and the transcendence slots.

#include "battle/model/card_info.h"
#include "battle/model/tr_skill.h"
#include "core/record_copy.h"
#include "core/util.h"
#include "data/client/game_server_client.h"
#include "data/client/rooms/lobby_connection.h"
#include "data/master/const_value.h"
#include "data/master/master_card.h"
#include "data/master/master_skill.h"
#include "data/master/master_table.h"
#include "data/master/master_tr.h"
#include "data/player/battle_setting.h"
#include "data/player/player_host.h"
#include "data/player/refusal_text.h"
#include "data/player/user_info.h"
#include "features/cards/card_menu/card_menu.h"
#include "features/cards/growth/card_bt_menu.h"
#include "features/cards/growth/card_growth_calls.h"
#include "features/cards/growth/enchant_menu.h"
#include "features/cards/growth/evolve_menu.h"
#include "features/cards/growth/tr_info_popups.h"
#include "features/cards/growth/transcendence_menu.h"
#include "platform/device/preferences.h"
#include "platform/widgets/sprite.h"
#include "ui/framework/screen.h"
#include "ui/widgets/cards/menu_card_viewer.h"
#include "ui/widgets/cards/shooting_star.h"
#include "ui/widgets/optional_widgets.h"

using ClientUtil::GetLocalStr;

namespace {

void RaiseCounter(std::string_view key) { Preferences::SetInt(key, Preferences::GetInt(key, 0) + 1); }

}  // namespace

// Pages.

void CardMenu::ShowEnchantMenu() {
  const Ref<CardInfo> card = SelectedCard();
  if (!card) return;
  if (const auto viewer = GetSelectedCardViewer()) viewer->SetSort("Top", ScenePopupController::kUnchanged);
  ShowIfBound(selectedItem->newblink, false);
  cardManageBox->MovePage(CardManageBoxSpinner::PageType::Enchant);
  enchantMenu->GetNode()->SetActive(true);
  enchantMenu->Apply(card, user);
  enchantMenu->OnOpen();
  blocker->SetActive(true);
}

void CardMenu::ShowEvolveMenu() {
  const Ref<CardInfo> card = SelectedCard();
  if (!card) return;
  // A transcendence grade changes the hero while a search for an opponent has it in the offered deck.
  const bool transcendenceStep = card->grade() >= card->GetMasterCard()->LvLimit.Count();
  if (transcendenceStep && LobbyConnection::Searching()) return Toast(GetLocalStr("IN_PVP_SEARCHING"));
  if (const auto viewer = GetSelectedCardViewer()) viewer->SetSort("Top", ScenePopupController::kUnchanged);
  ShowIfBound(selectedItem->newblink, false);
  cardManageBox->MovePage(CardManageBoxSpinner::PageType::Evolve);
  evolveMenu->GetNode()->SetActive(true);
  evolveMenu->Apply(card, user);
  evolveMenu->OnOpen();
  LendTrPiecesToEvolvePage();
  blocker->SetActive(true);
}

void CardMenu::LendTrPiecesToEvolvePage() {
  if (!trPieceRoot || !trPieceRoot->IsActive() || trPieceHome || !evolveMenu->extraUI) return;
  trPieceHome = trPieceRoot->Parent();
  trPieceHomeIndex = trPieceRoot->SiblingIndex();
  trPieceRoot->SetParent(evolveMenu->extraUI->Parent(), Keep::LocalPose);
  // The page's top right corner, clear of its title.
  trPieceRoot->SetLocalPosition({204, 118, 0});
  trPieceRoot->SetActive(false);
  trPieceRoot->SetActive(true);
}

void CardMenu::ReturnTrPieces() {
  if (!trPieceRoot || !trPieceHome) return;
  trPieceRoot->SetParent(trPieceHome, Keep::LocalPose);
  trPieceRoot->SetSiblingIndex(trPieceHomeIndex);
  trPieceHome = {};
  const bool shown = trPieceRoot->IsActive();
  trPieceRoot->SetActive(false);
  trPieceRoot->SetActive(shown);
  leftButtonGrid->Reposition();
  rightButtonGrid->Reposition();
}
void CardMenu::ShowTranscendence() {
  const Ref<CardInfo> card = SelectedCard();
  if (!card) return;
  if (!card->TrSkillCandidates.Empty()) return ShowTranscendenceMenu(false);
  TranscendenceReady();
}

void CardMenu::ShowTranscendenceMenu(bool reqShowTREvolveConditionalPackagePopup) {
  const Handle<MenuCardViewer> viewer = GetSelectedCardViewer();
  if (!viewer || !SelectedCard()) return;
  const int oldTrSkillTicket = user->GetCurrency("TRSkillTicket");
  viewer->SetSort("Top", ScenePopupController::kUnchanged);
  ShowIfBound(selectedItem->newblink, false);
  cardManageBox->MovePage(CardManageBoxSpinner::PageType::Transcendence);
  transcendenceMenu->GetNode()->SetActive(true);
  const bool offer = reqShowTREvolveConditionalPackagePopup;
  transcendenceMenu->Apply(viewer, user, battleSettingIndex, BindWeak([this, offer, oldTrSkillTicket] {
                             if (offer) {
                               Send(EPopupMsg::ShowConditionalPackagePopup,
                                    {"TrStarCount", user->TrStarCount, Ref<Object>(this)});
                               Send(EPopupMsg::ShowConditionalPackagePopup, {"TrEvolve", "None", Ref<Object>(this)});
                             }
                             if (oldTrSkillTicket >= 1 && user->GetCurrency("TRSkillTicket") <= 0)
                               Send(EPopupMsg::ShowConditionalPackagePopup, {"TRSkillTicket", 0, Ref<Object>(this)});
                           }));
  transcendenceMenu->OnOpen();
  blocker->SetActive(true);
}

void CardMenu::ShowTRSkillPopup() {
  const Ref<CardInfo> card = SelectedCard();
  if (!card) return;
  ClientUtil::LoadScene<TrSkillPopup>("TrSkillPopup", BindWeak([this, card](Handle<TrSkillPopup> popup) {
                                        popup->SetDepth(maxDepth + 1);
                                        popup->SetSort(maxSortOrder + 1);
                                        popup->Apply(card);
                                      }),
                                      this);
}

void CardMenu::ShowTRSkillChancePopup() {
  const Ref<CardInfo> card = SelectedCard();
  if (!card) return;
  ClientUtil::LoadScene<TRSkillChancePopup>(
      "TRSkillChancePopup", BindWeak([card](Handle<TRSkillChancePopup> popup) { popup->Apply(card); }), this);
}

// Transcends a hero that has not yet at once, for transcendence tickets.
void CardMenu::UseTRTicket() {
  const Ref<CardInfo> card = SelectedCard();
  if (!card) return;
  if (card->IsTr || card->TrGrade >= 0) return Toast(GetLocalStr("ALREADY_TR"));
  if (!card->GetMasterCard()->TRable) return Toast(GetLocalStr("CanNotTR"));
  if (!user->OnUsing("TRTicket", card->GetMasterCard()->TRTicketRatio, {.listener = Ref<Object>(this)})) return;
  ShowIfBound(selectedItem->newblink, false);
  const std::string objectId = card->objectId;
  ClientUtil::LoadScene<UseTRTicketPopup>(
      "UseTRTicketPopup", BindWeak([this, card, objectId](Handle<UseTRTicketPopup> popup) {
        popup->Apply(user, card, BindWeak([this, card, objectId] {
                       Send(EPopupMsg::WaitBoxOn);
                       cardBeforeUpgrade = Util::DeepCopy(card);
                       user->CallCloudFunction("TranscendenceByTRTicket", {{"CardObjectID", objectId}},
                                               BindWeak([this](const CloudResult& result) {
                                                 Send(EPopupMsg::WaitBoxOff);
                                                 if (!result.Succeeded())
                                                   return ClientUtil::ShowPopupBox(RefusalText(result), this);
                                                 StartRoutine(OnUseTRTicketComplete(result.reply));
                                               }));
                     }));
      }),
      this);
}

// A transcended hero a transcendence grade up, for transcendence evolve tickets.
void CardMenu::UseTREvolveTicket() {
  const Ref<CardInfo> card = SelectedCard();
  if (!card) return;
  if (user->TREvolveTicket < 1) {
    ClientUtil::ShowPopupBox(GetLocalStr("LABEL_NO_TR_EVOLVE_TICKET"), this);
    return ShowIfBound(trEvolveTicketBtn, false);
  }
  if (card->TrGrade < 0 || card->TrGrade >= card->GetMasterCard()->LvLimit.Count()) return;
  ShowIfBound(selectedItem->newblink, false);
  const std::string objectId = card->objectId;
  const int grade = card->TrGrade;
  ClientUtil::LoadScene<UseTREvolveTicketPopup>(
      "UseTREvolveTicketPopup", BindWeak([this, card, objectId, grade](Handle<UseTREvolveTicketPopup> popup) {
        popup->Apply(user, card, BindWeak([this, card, objectId, grade] {
                       Send(EPopupMsg::WaitBoxOn);
                       cardBeforeUpgrade = Util::DeepCopy(card);
                       // The grade that the player saw: a repeat after a lost answer raises nothing twice.
                       user->CallCloudFunction("UseTREvolveTicket", {{"CardObjectID", objectId}, {"TrGrade", grade}},
                                               BindWeak([this](const CloudResult& result) {
                                                 Send(EPopupMsg::WaitBoxOff);
                                                 if (!result.Succeeded())
                                                   return ClientUtil::ShowPopupBox(RefusalText(result), this);
                                                 StartRoutine(OnUseTREvolveTicketComplete(result.reply));
                                               }));
                     }));
      }),
      this);
}

// The star that flies onto a grade icon; the card shakes as it lands. Ends when the star is gone.
Routine CardMenu::GradeStarStep(Handle<Node> target, bool trGrade, bool waitForLanding) {
  constexpr float kStarSeconds = 1.4f;
  constexpr float kLanding = 0.4f;
  if (!target) co_return;
  Handle<ShootingStar> star;
  if (evolveStar) {
    star = Instantiate(evolveStar, target->Parent());
    ClientUtil::InitTransform(star);
    star->GetNode()->SetLocalPosition(target->LocalPosition());
    if (trGrade && star->star) {
      if (const Handle<Sprite> sprite = star->star->GetInChildren<Sprite>()) sprite->SetSprite("grade_icon3");
    }
    star->GetNode()->SetActive(true);
  }
  if (trGrade) {
    if (const Handle<Sprite> sprite = target->Get<Sprite>()) sprite->SetSprite("grade_icon3");
  }
  target->SetLocalScale(0.f);
  if (star) {
    star->Go(trGrade);
    DestroyAfter(star->GetNode(), kStarSeconds);
  }
  const auto land = [menu = Handle<CardMenu>(this), target] {
    if (menu) menu->Send(EPopupMsg::ShakeCamera, {0.01f});
    if (target) target->SetLocalScale(1.f);
  };
  if (waitForLanding) {
    co_await Seconds(kLanding);
    land();
    co_return;
  }
  After(kLanding, land);
  co_await Seconds(kStarSeconds);
}

// At each level the bar reaches: a burst on the card, and the shown grade follows the level caps it passes.
Callback CardMenu::TicketLevelUp(bool evolveTicket) {
  return BindWeak([this, evolveTicket] {
    const Handle<MenuCardViewer> viewer = GetSelectedCardViewer();
    if (!viewer) return;
    const Handle<Node> burst =
        Instantiate(eff_levelup, viewer->color ? viewer->color->GetNode()->Parent() : viewer->GetNode());
    ClientUtil::InitTransform(burst);
    burst->SetActive(true);
    DestroyAfter(burst, 2);
    const Ref<CardInfo> shown = infoBox->ci;
    const List<int>& caps = shown->GetMasterCard()->LvLimit;
    int& grade = evolveTicket ? shown->TrGrade : shown->Grade;
    const int level = evolveTicket ? shown->TrLevel : shown->Level;
    if (grade >= caps.Count() || level != caps[grade]) return;
    grade += 1;
    viewer->Apply(shown, GetTrSkillIdx(shown->ID), cardList ? *cardList : List<int>{});
    infoBox->Apply(shown, GetTrSkillIdx(shown->ID));
    if (viewer->grade) StartRoutine(GradeStarStep(viewer->grade->GetNode()->Children().GetOr(0), evolveTicket, false));
  });
}

// The start shared by both tickets' presentations; false when the answer was for another card than the one shown.
bool CardMenu::BeginTicketPresentation(const Dict& data, bool evolveTicket, Ref<CardInfo>& before,
                                       Ref<CardInfo>& after) {
  if (const auto viewer = GetSelectedCardViewer()) viewer->SetSort("Top", ScenePopupController::kUnchanged);
  blocker->SetActive(true);
  EffectOff();
  const Ref<CardInfo> shown = SelectedCard();
  before = cardBeforeUpgrade && shown && cardBeforeUpgrade->ID == shown->ID ? cardBeforeUpgrade
           : shown                                                          ? Util::DeepCopy(shown)
                                                                            : nullptr;
  cardBeforeUpgrade = nullptr;
  after = Util::RecordFrom<CardInfo>(data["UserCardInfo"]);
  after->UpdateBasicInfo(GetTrSkillIdx(after->ID), false);
  user->ApplyUpdatedCard(after);
  Send(EPopupMsg::NewUserInfoReceived, {user});
  Send(EPopupMsg::CardInfoUpdated, {after});
  if (!evolveTicket || data.Contains("TrSkillPool"))
    transcendenceMenu->skillPool = TranscendenceMenu::ParseTrSkillList(data.GetOr("TrSkillPool"));
  if (!before || before->ID != after->ID) return false;
  cardManageBox->DisableButtons(0);
  Send(EPopupMsg::FFMode, {true, 2.0f});
  OnStartEnchant(true);
  cardManageBox->MovePage(CardManageBoxSpinner::PageType::CardDetail);
  return true;
}

Routine CardMenu::ShowTicketRewards(Dict data) {
  if (!data.Contains("Rewards")) co_return;
  co_await ClientUtil::ShowRewardPopup(this, data["Rewards"].As<List<Value>>(), {}, {},
                                       BindWeak([this] { Send(EPopupMsg::NewUserInfoReceived); }));
}

// Transcended at once: the grades the card had reached light up, its experience runs through the levels it gains, and
// the transcendence star lands on the last grade icon; then the page for the candidates.
Routine CardMenu::OnUseTRTicketComplete(Dict data) {
  Ref<CardInfo> before, after;
  if (!BeginTicketPresentation(data, false, before, after)) co_return;
  const Handle<MenuCardViewer> viewer = GetSelectedCardViewer();
  // The answer has already changed the player's own card: the steps start from it as it was.
  const Ref<CardInfo> shown = before;
  const auto colour = [viewer] { return viewer->color ? viewer->color->GetNode() : viewer->GetNode(); };
  ShowEffect(eff_enchanting, createdEnchanting, colour());
  const List<int>& caps = after->GetMasterCard()->LvLimit;
  for (int g = shown->Grade; g < caps.Count(); ++g) {
    if (shown->Level < caps[g]) break;
    shown->Grade += 1;
    viewer->Apply(shown, GetTrSkillIdx(shown->ID), cardList ? *cardList : List<int>{});
    infoBox->Apply(shown, GetTrSkillIdx(shown->ID));
    if (viewer->grade) co_await GradeStarStep(viewer->grade->GetNode()->Children().GetOr(0), false, false);
    if (sceneClosed || !viewer) co_return;
  }
  const Ref<CardInfo> untranscended = Util::DeepCopy(after);
  untranscended->IsTr = false;
  co_await infoBox->UpdateExpBar(untranscended, TicketLevelUp(false));
  co_await Seconds(0.4f);
  if (sceneClosed || !viewer) co_return;
  ShowIfBound(createdEnchanting, false);
  OnStartEnchant(true);
  shown->TrGrade = 0;
  infoBox->Apply(shown, GetTrSkillIdx(shown->ID));
  viewer->Apply(after, GetTrSkillIdx(after->ID), cardList ? *cardList : List<int>{});
  if (viewer->grade) {
    const List<Handle<Node>> icons = viewer->grade->GetNode()->Children();
    co_await GradeStarStep(icons.GetOr(icons.Count() - 1 - after->TrGrade), true, true);
  }
  co_await Seconds(1.1f);
  if (sceneClosed || !viewer) co_return;
  ShowEffect(eff_finish, createdFinish, viewer->GetNode());
  co_await Seconds(1.2f);
  if (sceneClosed || !viewer) co_return;
  viewer->PlayAnimation("skill");
  co_await Seconds(0.3f);
  if (sceneClosed) co_return;
  UpdateSelectedCard(after);
  OnEndEnchant(true);
  co_await ShowTicketRewards(data);
  if (sceneClosed) co_return;
  cardManageBox->EnableButtons(0);
  ShowTranscendenceMenu(true);
}

// A transcendence grade up: a card still on its way is transcended first, its grades light up, its experience runs,
// and the page opens; the page ends the enchanting state after its own presentation.
Routine CardMenu::OnUseTREvolveTicketComplete(Dict data) {
  Ref<CardInfo> before, after;
  if (!BeginTicketPresentation(data, true, before, after)) co_return;
  const Handle<MenuCardViewer> viewer = GetSelectedCardViewer();
  const Ref<CardInfo> shown = before;  // as it was, as above
  if (!shown->IsTr) {
    co_await NextFrame();
    if (sceneClosed || !viewer) co_return;
    if (transcendenceMenu->cardEffect) {
      const Handle<Node> effect = Instantiate(transcendenceMenu->cardEffect, viewer->GetNode());
      ClientUtil::InitTransform(effect);
      effect->SetActive(true);
    }
    co_await Seconds(transcendenceMenu->waitForCardEff);
    if (sceneClosed || !viewer) co_return;
    shown->IsTr = true;
    viewer->Apply(shown, GetTrSkillIdx(shown->ID), cardList ? *cardList : List<int>{});
    infoBox->Apply(shown, GetTrSkillIdx(shown->ID));
  }
  ShowEffect(eff_enchanting, createdEnchanting, viewer->color ? viewer->color->GetNode() : viewer->GetNode());
  const List<int>& caps = shown->GetMasterCard()->LvLimit;
  for (int g = shown->TrGrade; g < caps.Count(); ++g) {
    if (shown->TrLevel < caps[g]) break;
    shown->TrGrade += 1;
    viewer->Apply(shown, GetTrSkillIdx(shown->ID), cardList ? *cardList : List<int>{});
    infoBox->Apply(shown, GetTrSkillIdx(shown->ID));
    if (viewer->grade) co_await GradeStarStep(viewer->grade->GetNode()->Children().GetOr(0), true, false);
    if (sceneClosed || !viewer) co_return;
  }
  co_await infoBox->UpdateExpBar(after, TicketLevelUp(true));
  co_await Seconds(0.4f);
  if (sceneClosed) co_return;
  ShowIfBound(createdEnchanting, false);
  UpdateSelectedCard(after);
  co_await ShowTicketRewards(data);
  if (sceneClosed) co_return;
  cardManageBox->EnableButtons(0);
  ShowTranscendenceMenu(true);
  co_await ShowRemovedTargetSkill(data);
}

// The targets of the automatic re-draw that the new grade no longer allows, once each, in an OK box.
Routine CardMenu::ShowRemovedTargetSkill(Dict data) {
  if (!data.Contains("RemovedTargetTRSkillIDs")) co_return;
  List<int> ids;
  for (const Value& entry : data["RemovedTargetTRSkillIDs"].AsList()) {
    const std::optional<int> id =
        entry.IsText() ? Text::TryParseInt(entry.AsText()) : std::optional<int>(entry.To<int>());
    if (id && !ids.Contains(*id)) ids.Add(*id);
  }
  if (ids.Empty()) co_return;
  std::string text = GetLocalStr("DESC_REMOVED_TARGET_SKILL");
  for (const int id : ids) {
    const Ref<MasterTR> option = MasterTable::Instance().MasterTR.GetOr(id);
    if (!option) continue;
    const Ref<MasterSkill> skill = option->GetMasterSkill();
    const int level = skill ? std::min(skill->MaxLv, option->GetSkillLv()) : option->GetSkillLv();
    text += "\n" + Format("Lv.{0} {1}", level, option->GetName());
  }
  const auto closed = std::make_shared<bool>(false);
  ClientUtil::ShowPopupBox(text, this, [closed] { *closed = true; });
  co_await Until([closed] { return *closed; });
}

void CardMenu::TranscendenceOff() {
  const Ref<CardInfo> card = SelectedCard();
  if (!card) return;
  if (LobbyConnection::Searching()) return Toast(GetLocalStr("IN_PVP_SEARCHING"));
  ClientUtil::ShowYesNoPopupBox(
      GetLocalStr("POPUP_TR_OFF"), this, BindWeak([this, card] {
        const bool hasWild = card->TrSkill && card->TrSkill->ID >= 0 && card->TrSkill->IsWildSkill();
        const std::string objectId = card->objectId;
        const Callback off = BindWeak([this, objectId, hasWild] {
          user->CallCloudFunction("TranscendenceOff", {{"CardObjectID", objectId}},
                                  BindWeak([this, objectId, hasWild](const CloudResult& result) {
                                    if (!result.Succeeded() || !result.reply.Contains("UpdatedCard")) return;
                                    const Ref<CardInfo> own = user->allCards.Find(
                                        [&](const auto& each) { return each->objectId == objectId; });
                                    if (!own) return;
                                    Util::CopySameNameValues(result.reply["UpdatedCard"], own);
                                    own->UpdateBasicInfo(GetTrSkillIdx(own->ID), false);
                                    UpdateSelectedCard(own);
                                    Send(EPopupMsg::CardInfoUpdated, {own});
                                    if (!hasWild) return;
                                    if (const Ref<BattleSetting> deck = StoredDeck(); deck && father)
                                      SendToFather(EPopupMsg::CardListUpdated, {deck->CardList, deck->MythCard});
                                    Close();
                                  }));
        });
        if (!hasWild) return off();
        // A hero that loses its wild skill may no longer fit its place: the edited deck is saved first.
        const int cardId = card->ID;
        Send(EPopupMsg::SaveDeckList, {Value(Callback(BindWeak([this, off, cardId] {
               CheckInvalidDeck(user->GetCardInfo(cardId), off, "LABEL_TR_OFF_WILD_CARD3");
             })))});
      }));
}

void CardMenu::CheckInvalidDeck(Ref<CardInfo> cardInfo, Callback changeTRSkillAction,
                                const std::string& invalidLocalKey) {
  if (!cardInfo) return;
  const int trIdx = GetTrSkillIdx(cardInfo->ID);
  const Ref<TrSkill> trSkill = cardInfo->GetTrSkill(trIdx);
  const std::string trSkillName = trSkill ? trSkill->GetNameWithTierColor() : "";
  // The hero is judged in the form it is about to take: its own element and job, without the wild skill.
  cardInfo->IsTr = false;
  cardInfo->UpdateBasicInfo(trIdx, false);
  std::string presets;
  for (int i = 0; i < user->BattleSetting.Count(); ++i) {
    const Ref<BattleSetting>& deck = user->BattleSetting[i];
    if (!deck) continue;
    const int slot = deck->CardList.IndexOf(cardInfo->ID);
    if (slot < 0 || !cardInfo->CheckInvalidCardIndex(slot)) continue;
    presets += GetLocalStr("LABEL_DECK_PRESET_WITH_NAME", false, i + 1, deck->GetDeckName()) + "\n";
  }
  if (presets.empty()) return changeTRSkillAction();
  while (!presets.empty() && presets.back() == '\n') presets.pop_back();
  const Ref<MasterCard> master = cardInfo->GetMasterCard();
  ClientUtil::ShowYesNoPopupBox(
      GetLocalStr(invalidLocalKey, false, master ? master->GetName() : "", presets, trSkillName), this,
      std::move(changeTRSkillAction), BindWeak([cardInfo, trIdx] {
        cardInfo->IsTr = true;
        cardInfo->UpdateBasicInfo(trIdx, false);
      }));
}

// Readies the card for transcendence at the server's price: the server draws its first candidates.
void CardMenu::TranscendenceReady() {
  const Ref<CardInfo> card = SelectedCard();
  if (!card) return;
  const int price = TranscendenceMenu::GetTrPrice(card->tier());
  ClientUtil::ShowYesNoPopupBox(
      GetLocalStr("POPUP_TR_READY", false, price), this, BindWeak([this, card, price] {
        if (!user->OnUsing("Cash", price, {.listener = Ref<Object>(this)})) return;
        const std::string objectId = card->objectId;
        GameServerClient::Instance().CallCloudFunc(
            "TranscendenceReady", BindWeak([this, objectId](bool success, Dict& reply) {
              if (!success || !reply.Contains("UpdatedCard")) return;
              const Ref<CardInfo> own =
                  user->allCards.Find([&](const auto& each) { return each->objectId == objectId; });
              if (!own) return;
              Util::CopySameNameValues(reply["UpdatedCard"], own);
              own->UpdateBasicInfo(GetTrSkillIdx(own->ID), false);
              UpdateSelectedCard(own);
              transcendenceMenu->skillPool = TranscendenceMenu::ParseTrSkillList(reply.GetOr("TrSkillPool"));
              ShowTranscendenceMenu(false);
              Send(EPopupMsg::CardInfoUpdated, {own});
              Send(EPopupMsg::NewUserInfoReceived);
            }),
            {{"CardObjectID", objectId}});
      }));
}
void CardMenu::NeedEnchant() { Toast(GetLocalStr("LABEL_CARD_LEVEL_LIMITED")); }
void CardMenu::NeedEvolve() { Toast(GetLocalStr("LABEL_CARD_GRADE_LIMITED")); }

void CardMenu::OnStartEnchant(bool applyFFMode) {
  enchanting = true;
  enchantingBlocker->SetActive(true);
  if (applyFFMode) Send(EPopupMsg::FFMode, {true});
}

void CardMenu::OnEndEnchant(bool applyFFMode) {
  enchanting = false;
  enchantingBlocker->SetActive(false);
  enchantMenu->ResetExpUseCount();
  if (applyFFMode) Send(EPopupMsg::FFMode, {false});
}

// The presentation after the server agreed.
Routine CardMenu::OnUpgradeComplete(Dict data, std::string type) {
  EffectOff();
  const Ref<CardInfo> shown = SelectedCard();
  Ref<CardInfo> before = cardBeforeUpgrade && shown && cardBeforeUpgrade->ID == shown->ID ? cardBeforeUpgrade
                         : shown                                                          ? Util::DeepCopy(shown)
                                                                                          : nullptr;
  cardBeforeUpgrade = nullptr;
  const Ref<CardInfo> after = Util::RecordFrom<CardInfo>(data["UserCardInfo"]);
  after->UpdateBasicInfo(GetTrSkillIdx(after->ID), false);
  user->ApplyUpdatedCard(after);
  Send(EPopupMsg::CardInfoUpdated, {after});
  if (type == "Evolve" && data.Contains("TrSkillPool"))
    transcendenceMenu->skillPool = TranscendenceMenu::ParseTrSkillList(data["TrSkillPool"]);

  if (before && before->ID == after->ID) {
    OnStartEnchant(true);
    if (type == "Enchant") {
      enchantMenu->OnClose();
      RaiseCounter("TutorialDone_EnchantCard");
      upgradeCardID = before->ID;
      co_await ShowEnchantEffect(before, after);
    } else if (type == "Evolve") {
      evolveMenu->OnClose();
      ReturnTrPieces();
      RaiseCounter("TutorialDone_EvolveCard");
      upgradeCardID = before->ID;
      co_await ShowEvolveEffect(before, after, before->Grade >= before->GetMasterCard()->LvLimit.Count());
      if (sceneClosed) co_return;
      UpdateSelectedCard(after);
      OnEndEnchant(true);
      Send(EPopupMsg::NewUserInfoReceived, {user});
      co_return;
    } else if (type == "SkillUp") {
      RaiseCounter("TutorialDone_EnchantCardSkill");
    }
    if (sceneClosed) co_return;
    UpdateSelectedCard(after);
    OnEndEnchant(true);
  }
  Send(EPopupMsg::NewUserInfoReceived, {user});
  if (data.Contains("ReturnCardExpItems")) {
    const List<Value> returned = data["ReturnCardExpItems"].As<List<Value>>();
    Handle<CardMenu> self = this;
    StartRoutine(ClientUtil::ShowRewardPopup(this, returned, {}, {}, [self] {
      if (self) self->Send(EPopupMsg::NewUserInfoReceived);
    }));
  }
  co_await ShowRemovedTargetSkill(data);
}

Routine CardMenu::ShowEnchantEffect(Ref<CardInfo> before, Ref<CardInfo> after) {
  const Handle<MenuCardViewer> viewer = GetSelectedCardViewer();
  if (!viewer) co_return;
  ShowEffect(eff_enchanting, createdEnchanting, viewer->color ? viewer->color->GetNode() : viewer->GetNode());
  Handle<CardMenu> self = this;
  co_await enchantMenu->FeedExp(before, after, [self, viewer] {
    if (!self || !viewer) return;
    const Handle<Node> burst = Instantiate(self->eff_levelup, viewer->GetNode());
    ClientUtil::InitTransform(burst);
    burst->SetActive(true);
    DestroyAfter(burst, 2);
    self->StartRoutine(self->infoBox->ShowLevelUpEffect());
  });
  if (sceneClosed) co_return;
  ShowIfBound(createdEnchanting, false);
  ShowEffect(eff_finish, createdFinish, selectedItem->GetNode());
  upgradeResult->Show("ENCHANT_RESULT_TITLE", before, after, BindWeak([this] { ShowCardDetail(); }));
  co_await Seconds(1.2f);
  if (viewer) viewer->PlayAnimation("skill");
}

// The new star flies onto its place, the card is drawn anew, and an ordinary grade shows what it gained.
Routine CardMenu::ShowEvolveEffect(Ref<CardInfo> before, Ref<CardInfo> after, bool isTr) {
  const Handle<MenuCardViewer> viewer = GetSelectedCardViewer();
  if (!viewer) co_return;
  if (viewer->grade) {
    MenuCardViewer::SetCardGrade(after, viewer->grade);
    const List<Handle<Node>> icons = viewer->grade->GetNode()->Children();
    const int at = isTr ? icons.Count() - 1 - after->TrGrade : std::min(after->Grade, icons.Count() - 1);
    if (icons.HasIndex(at)) co_await GradeStarStep(icons[at], isTr, true);
  }
  co_await Seconds(1.1f);
  if (sceneClosed || !viewer) co_return;
  ShowEffect(eff_finish, createdFinish, viewer->GetNode());
  if (!isTr) {
    const bool candidates = !after->TrSkillCandidates.Empty();
    upgradeResult->Show("EVOLVE_RESULT_TITLE", before, after,
                        BindWeak([this, candidates] { candidates ? ShowTranscendenceMenu(true) : ShowCardDetail(); }));
  }
  co_await Seconds(0.2f);
  if (!viewer) co_return;
  viewer->Apply(after, GetTrSkillIdx(after->ID), {});
  co_await Seconds(1.f);
  if (!viewer) co_return;
  viewer->PlayAnimation("skill");
  if (isTr && !after->TrSkillCandidates.Empty()) {
    co_await Seconds(0.3f);
    ShowTranscendenceMenu(true);
  } else if (isTr) {
    ShowCardDetail();
  }
}

void CardMenu::CloseUpgradeResult() {
  ShowCardDetail();
  upgradeResult->Hide();
}

void CardMenu::BreakThrow() {
  if (!selectedItem) return;
  const Ref<CardInfo> card = SelectedCard();
  const int slot = selectedItem->cardViewer->GetTrSkillIdx();
  ClientUtil::LoadScene<CardBTMenu>(
      "CardBTMenu", BindWeak([this, card, slot](Handle<CardBTMenu> screen) { screen->Open(user, card, slot, {}); }),
      this);
}

// Transcendence slots.

void TRSlotItem::Apply(const Ref<CardInfo>& card, std::function<void(int, int)> clicked,
                       std::function<int(int)> slotInUse) {
  cardID = card->ID;
  onClicked = std::move(clicked);
  const bool locked = card->TrSlotIsLocked(slotIdx);
  const Ref<TrSkill> skill = card->GetTrSkill(slotIdx);
  GetNode()->SetActive(slotIdx < std::max(1, MasterTable::Const()->TRSkillSlotPrice.Count()));
  ShowIfBound(lockedIcon, locked);
  if (icon) {
    icon->GetNode()->SetActive(!locked && skill);
    if (!locked && skill) ClientUtil::SetTexture(icon, "SkillIcon", skill->GetMasterSkill()->IconFullName);
  }
  ShowIfBound(usedMark, slotInUse(cardID) == slotIdx);
}

void TRSlotItem::OnClick() {
  if (onClicked) onClicked(cardID, slotIdx);
}

void CardMenu::UpdateTrSkillSlot(const Ref<CardInfo>& ci) {
  trSkillSlotRoot->SetActive(false);
  if (!ci || !user->allCards.Any([&](const auto& own) { return own->objectId == ci->objectId; }) || !ci->IsTr) return;
  Handle<Node> anchor;
  for (const auto& box : skillMenu->skillBoxes) {
    if (box->GetNode()->IsActive()) anchor = box->GetNode();
  }
  if (skillMenu->trDescBtn && skillMenu->trDescBtn->IsActive()) anchor = skillMenu->trDescBtn;
  if (!anchor) return;
  trSkillSlotRoot->SetActive(true);
  trSkillSlotRoot->SetParent(anchor);
  ClientUtil::InitTransform(trSkillSlotRoot);
  for (const auto& slot : trSkillSlotItems) {
    slot->Apply(ci, BindWeak(&CardMenu::TrSlotClicked),
                [menu = Handle<CardMenu>(this)](int id) { return menu ? menu->GetTrSkillIdx(id) : 0; });
  }
  if (IsOwned(ci)) {
    repCardUsing->SetActive(IsRepresentative(ci));
    repCardBtn->SetActive(!IsRepresentative(ci));
  }
}

bool CardMenu::FitsDeckSlot(const Ref<CardInfo>& card, int trSlot, int deckSlot) {
  const Ref<MasterCard> mc = card->GetMasterCard();
  CardAttribute atb = ParseEnum<CardAttribute>(mc->Element);
  Job job = ParseEnum<Job>(mc->Job);
  if (const Ref<TrSkill> skill = card->GetTrSkill(trSlot)) {
    const Ref<MasterSkill> granted = skill->GetMasterSkill();
    if (granted && granted->IsAtbWildSkill()) atb = CardAttribute::Wild;
    if (granted && granted->IsJobWildSkill()) job = Job::Wild;
  }
  const CardAttribute slotAtb{deckSlot / JOB_COUNT};
  const Job slotJob{deckSlot % JOB_COUNT};
  if (atb != CardAttribute::Wild && atb != slotAtb) return false;
  const std::string category = EnumName(CardInfo::GetJobCategory(slotJob));
  return job == Job::Wild || job == slotJob || EnumName(job) == category;
}

void CardMenu::TrSlotClicked(int cid, int idx) {
  const Ref<CardInfo> card = SelectedCard();
  if (!card) return;
  if (card->TrSlotIsLocked(idx)) {
    int position = card->TRSkillSlotStates.IndexOf(CardInfoBase::LOCKED_TR_SLOT);
    if (position < 0 && card->TRSkillSlotStates.Empty()) position = 1;
    const List<int>& prices = MasterTable::Const()->TRSkillSlotPrice;
    if (!prices.HasIndex(position)) return;
    const int price = prices[position];
    ClientUtil::ShowYesNoPopupBox(GetLocalStr("PopupDesc_Unlock_TrSkillSlot", false, price), this,
                                  BindWeak([this, card, idx, price] {
                                    if (user->OnUsing("Cash", price, {.listener = Ref<Object>(this)}))
                                      UnlockTrSkillSlot(card, idx);
                                  }));
    return;
  }
  if (cardIndex >= 0 && !FitsDeckSlot(card, idx, cardIndex)) {
    const Ref<MasterCard> mc = card->GetMasterCard();
    const auto atb = ParseEnum<CardAttribute>(mc->Element);
    const auto job = ParseEnum<Job>(mc->Job);
    const std::string atbText = atb == CardAttribute::Wild ? GetLocalStr("LABEL_AtbWild") : GetLocalStr(EnumName(atb));
    const std::string jobText =
        job == Job::Wild ? GetLocalStr("LABEL_JobWild") : GetLocalStr("CODE_JOB" + ToText(static_cast<int>(job) + 1));
    return Toast(GetLocalStr("CantChangeTrSlotIdxByMismatchAtbJob") + "\n" +
                 GetLocalStr("Origin_Atb_Job", false, atbText, jobText));
  }
  const std::string key = ToText(card->ID);
  if (const Value* current = trSkillSlotStates->Find(key); current && current->As<int>() == idx) return;
  trSkillSlotStates->Set(key, idx);
  card->UpdateBasicInfo(idx, false);
  skillMenu->UpdateSelectedCardInfo(card, idx, IsOwned(card));
  selectedItem->cardViewer->Apply(card, idx, cardList ? *cardList : List<int>{});
  if (cardManageBox->GetCurPage() == CardManageBoxSpinner::PageType::Transcendence) {
    transcendenceMenu->OnTrSkillIdxChanged(idx);
  }
  UpdateTrSkillSlot(card);
  if (cardList) {
    SendDeckPreview(card->ID);
    infoBox->Apply(card, idx);
  }
  (void)cid;  // the slot acts on the centred card, whichever row sent it
}

void CardMenu::UnlockTrSkillSlot(const Ref<CardInfo>& ci, int slotIdx) {
  if (slotIdx <= 0 || !ci->TrSlotIsLocked(slotIdx)) {
    if (ci == SelectedCard()) {
      selectedItem->cardViewer->Apply(ci, slotIdx, cardList ? *cardList : List<int>{});
      UpdateTrSkillSlot(ci);
    }
    return;
  }
  Send(EPopupMsg::WaitBoxOn);
  CardGrowthCalls::UnlockTrSkillSlot(
      user, ci, Bind([this](const CloudResult& result, const Ref<CardInfo>& updated) {
        Send(EPopupMsg::WaitBoxOff);
        if (!updated) return Toast(CardGrowthCalls::RefusalText(result));
        updated->UpdateBasicInfo(GetTrSkillIdx(updated->ID), false);
        Send(EPopupMsg::CardInfoUpdated, {updated});
        if (sceneClosed) return;
        if (const auto shown = SelectedCard(); shown && shown->ID == updated->ID) {
          selectedItem->Apply(updated);
          UpdateTrSkillSlot(updated);
        }
        Toast(GetLocalStr("Toast_Unlock_TrSlot"));
        Send(EPopupMsg::NewUserInfoReceived);
        if (cardManageBox->GetCurPage() == CardManageBoxSpinner::PageType::Transcendence) {
          transcendenceMenu->OnTrSlotUnlocked(updated);
        }
      }));
}

// Previews.

void AfterTrBtnController::Apply(const Ref<UserInfo>& user, bool atTopLevel, const Ref<CardInfo>& ci) {
  (void)user;  // what the buttons offer depends on the card alone
  GetNode()->SetActive(ci->IsTr);
  if (!ci->IsTr) return;
  const bool real = ci->ID != -2;
  if (evolveBtn) {
    evolveBtn->GetNode()->SetActive(atTopLevel && real);
    constexpr int kTopTrGrade = 5;
    evolveBtn->SetInteractable(ci->grade() != kTopTrGrade);
  }
  if (enchantBtn) enchantBtn->GetNode()->SetActive(!atTopLevel && real);
}

void CardMenu::UseTRTicketDisable() {
  const Ref<CardInfo> card = SelectedCard();
  if (!card) return;
  if (card->IsTr || card->TrGrade >= 0) return Toast(GetLocalStr("ALREADY_TR"));
  if (!card->GetMasterCard()->TRable) Toast(GetLocalStr("CanNotTR"));
}

bool CardMenu::CanOnTRPreviewBtn(const Ref<CardInfo>& ci) const {
  return showTRPreviewBtn && ci && !ci->IsTr && ci->GetMasterCard() && ci->GetMasterCard()->TRable;
}

void CardMenu::SetShowTRPreviewBtn(bool canShow) {
  showTRPreviewBtn = canShow;
  ShowIfBound(previewTRCardBtn, CanOnTRPreviewBtn(SelectedCard()));
}

// While the button is held: the card's transcended figure and grades, and the numbers of a transcended card at its
// highest level and grade.
void CardMenu::PreviewTRCard() {
  const Ref<CardInfo> card = SelectedCard();
  const Handle<MenuCardViewer> viewer = GetSelectedCardViewer();
  if (!card || !viewer) return;
  viewer->SetCharAni(CardInfo::GetCardImageString(card->GetMasterCard(), true, card->SkinID));
  if (viewer->grade) MenuCardViewer::SetCardGrade(card->Grade, card->Grade, true, viewer->grade);
  infoBox->Apply(CardInfo::CreateMockCardInfo(-1, card->MasterCardID, -1, -1, true, true, 0, -1, true), 0);
  if (card->GetIllustrationInfo()) ShowIfBound(illustrationRoot, false);
  if (trCardPreviewBtnImg) trCardPreviewBtnImg->SetColor(ViewColor::kGrey);
}

void CardMenu::CancelPreviewTRCard() {
  const Ref<CardInfo> card = SelectedCard();
  const Handle<MenuCardViewer> viewer = GetSelectedCardViewer();
  if (!card || !viewer) return;
  const int slot = GetTrSkillIdx(card->ID);
  viewer->Apply(card, slot, cardList ? *cardList : List<int>{});
  infoBox->Apply(card, slot);
  if (card->GetIllustrationInfo()) ShowIllustration(card);
  if (trCardPreviewBtnImg) trCardPreviewBtnImg->SetColor(ViewColor::kWhite);
}

// The card as its skill turns it in battle: the selected card itself takes the other form's hero and skills until
// ShowOriginalCard puts its own back.
void CardMenu::ShowTransformCard() {
  const Ref<CardInfo> card = SelectedCard();
  if (transformCardShowing || !card) return;
  const int transformID = card->GetTransformableMasterCardId();
  if (transformID == -1) return;
  const Ref<MasterCard> form = MasterTable::Instance().MasterCard.GetOr(transformID);
  if (!form) return;
  if (card->GetIllustrationInfo()) ShowIfBound(illustrationRoot, false);
  originalCardMasterId = card->MasterCardID;
  oriSkillID1 = card->skillIDs.GetOr(0, 0);
  oriSkillID2 = card->skillIDs.GetOr(1, 0);
  oriSkillID3 = card->skillIDs.GetOr(2, 0);
  if (transformcardBtnImg) transformcardBtnImg->SetColor(ViewColor::kGrey);
  card->MasterCardID = transformID;
  card->skillIDs = {form->Skill1, form->Skill2, form->Skill3};
  const int slot = GetTrSkillIdx(card->ID);
  selectedItem->cardViewer->Apply(card, slot, cardList ? *cardList : List<int>{});
  infoBox->Apply(card, slot);
  skillMenu->UpdateSelectedCardInfo(card, slot, false);
  transformCardShowing = true;
}

void CardMenu::ShowOriginalCard() {
  if (!transformCardShowing) return;
  transformCardShowing = false;
  const Ref<CardInfo> card = SelectedCard();
  if (!card) return;
  card->MasterCardID = originalCardMasterId;
  card->skillIDs = {oriSkillID1, oriSkillID2, oriSkillID3};
  if (transformcardBtnImg) transformcardBtnImg->SetColor(ViewColor::kWhite);
  const int slot = GetTrSkillIdx(card->ID);
  selectedItem->cardViewer->Apply(card, slot, cardList ? *cardList : List<int>{});
  infoBox->Apply(card, slot);
  skillMenu->UpdateSelectedCardInfo(card, slot, IsOwned(card));
  if (card->GetIllustrationInfo()) ShowIllustration(card);
}
