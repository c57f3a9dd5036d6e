// The card menu's growth: the enchant, evolve and transcendence pages and their presentation, and the breakthrough
// screen.

#include "battle/model/card_info.h"
#include "core/record_copy.h"
#include "data/master/master_card.h"
#include "data/master/master_tr.h"
#include "data/player/battle_setting.h"
#include "data/player/user_info.h"
#include "features/cards/card_menu/card_menu.h"
#include "features/cards/growth/card_bt_menu.h"
#include "features/cards/growth/card_growth_calls.h"
#include "features/cards/growth/enchant_menu.h"
#include "features/cards/growth/enchanting_hold.h"
#include "features/cards/growth/evolve_menu.h"
#include "features/cards/growth/growth_show.h"
#include "features/cards/growth/tr_info_popups.h"
#include "features/cards/growth/transcendence_menu.h"
#include "platform/device/preferences.h"
#include "ui/framework/screen.h"
#include "ui/widgets/cards/menu_card_viewer.h"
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
  // The page stands over the card's buttons, which would show beside and above it.
  ShowIfBound(cardButtons, false);
}

void CardMenu::ShowEvolveMenu() {
  const Ref<CardInfo> card = SelectedCard();
  if (!card || !OpenEvolvePage(card, GetSelectedCardViewer(), selectedItem->newblink, evolveMenu, user)) return;
  LendTrPiecesToEvolvePage();
  blocker->SetActive(true);
  ShowIfBound(cardButtons, false);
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

void CardMenu::NeedEnchant() { Toast(GetLocalStr("LABEL_CARD_LEVEL_LIMITED")); }
void CardMenu::NeedEvolve() { Toast(GetLocalStr("LABEL_CARD_GRADE_LIMITED")); }

void CardMenu::OnEndEnchant(bool applyFFMode) {
  if (enchantHolds.Last()) enchantMenu->ResetExpUseCount();
  CardMenuBase::OnEndEnchant(applyFFMode);
}

// The presentation after the server agreed.
Routine CardMenu::OnUpgradeComplete(Dict data, std::string type) {
  EffectOff();
  const Ref<CardInfo> before = GrowthShow::CardBefore(cardBeforeUpgrade, SelectedCard());
  const Ref<CardInfo> after = Util::RecordFrom<CardInfo>(data["UserCardInfo"]);
  after->UpdateBasicInfo(GetTrSkillIdx(after->ID), false);
  user->ApplyUpdatedCard(after);
  Send(EPopupMsg::CardInfoUpdated, {after});
  if (type == "Evolve" && data.Contains("TrSkillPool"))
    transcendenceMenu->skillPool = TranscendenceMenu::ParseTrSkillList(data["TrSkillPool"]);

  if (before && before->ID == after->ID) {
    EnchantingHold<CardMenu> hold(*this, true);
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
    } else if (type == "SkillUp") {
      RaiseCounter("TutorialDone_EnchantCardSkill");
    }
    if (sceneClosed) co_return;
    UpdateSelectedCard(after);
    // The page under the result's box reads the card as it now stands: what it can still take is the enchanted
    // card's, not the figure the page had counted for it before.
    if (type == "Enchant") enchantMenu->Apply(after, user);
    hold.Release();
  }
  Send(EPopupMsg::NewUserInfoReceived, {user});
  GrowthShow::ReturnedExpItems(*this, data);
  co_await ShowRemovedTargetSkill(data);
}

Routine CardMenu::ShowEnchantEffect(Ref<CardInfo> before, Ref<CardInfo> after) {
  const Handle<MenuCardViewer> viewer = GetSelectedCardViewer();
  if (!viewer) co_return;
  ShowEffect(eff_enchanting, createdEnchanting, viewer->color ? viewer->color->GetNode() : viewer->GetNode());
  Handle<CardMenu> self = this;
  co_await enchantMenu->FeedExp(before, after, [self, viewer] {
    if (!self || !viewer) return;
    const Handle<Node> colour = viewer->color ? viewer->color->GetNode()->Parent() : Handle<Node>();
    GrowthShow::Burst(self->eff_levelup, colour ? colour : viewer->GetNode(), 2);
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
    const int at = isTr ? icons.Count() - 1 - after->TrGrade : 0;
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
  // The server's record of the evolved hero holds its own stats alone. The row takes it, and it is counted first as the
  // list counts its cards, with its family's share (and on a deck's place what the deck gives it): the face drawn for
  // it reads from its first frame the figure that the details read once the presentation has played.
  if (selectedItem && selectedItem->GetData()->ID == after->ID) selectedItem->data = after;
  if (cardList) {
    CountRowsAsPlaced();
  } else {
    after->CalcTeamBonus(user);
  }
  viewer->Apply(after, GetTrSkillIdx(after->ID), {});
  // A result the player has already closed went back to details that read the hero before the evolve: they read the
  // evolved hero with its face, not a second later when the presentation ends.
  if (!upgradeResult->GetNode()->IsActive() &&
      cardManageBox->GetCurPage() == CardManageBoxSpinner::PageType::CardDetail) {
    infoBox->Apply(after, GetTrSkillIdx(after->ID));
  }
  co_await Seconds(1.f);
  if (!viewer) co_return;
  viewer->PlayAnimation("skill");
  if (isTr && !after->TrSkillCandidates.Empty()) {
    co_await Seconds(0.3f);
    ShowTranscendenceMenu(true);
  } else if (isTr) {
    ShowCardDetail();
    Send(EPopupMsg::ShowConditionalPackagePopup, {"TrStarCount", user->TrStarCount, Ref<Object>(this)});
    Send(EPopupMsg::ShowConditionalPackagePopup, {"TrEvolve", "None", Ref<Object>(this)});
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
