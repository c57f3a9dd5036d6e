// The myth menu's growth: its enchant and evolve pages, the breakthrough, and the presentation of an upgrade.

#include "features/cards/myth/myth_card_menu.h"

#include "battle/model/card_info.h"
#include "core/record_copy.h"
#include "core/services/node_util.h"
#include "data/master/const_value.h"
#include "data/master/general_reward.h"
#include "data/master/master_card.h"
#include "data/master/master_card_skin.h"
#include "data/master/master_table.h"
#include "data/master/reward_text.h"
#include "data/player/battle_setting.h"
#include "data/player/noti_data.h"
#include "data/player/user_info.h"
#include "features/cards/growth/card_bt_menu.h"
#include "features/cards/growth/enchanting_hold.h"
#include "features/cards/growth/evolve_menu.h"
#include "features/cards/growth/growth_show.h"
#include "features/runes/rune_screens.h"
#include "platform/scene/tween.h"
#include "platform/widgets/panel.h"
#include "ui/framework/boxes/show_box.h"
#include "ui/framework/counters/count.h"
#include "ui/framework/rewards/tooltip.h"
#include "ui/widgets/cards/menu_card_viewer.h"
#include "ui/widgets/cards/shooting_star.h"
#include "ui/widgets/optional_widgets.h"
namespace {

constexpr float kEnchantScale = 0.75f;
// Added to the sorting order of the viewer's own panel: a panel at 20 gives 120, and a viewer
// without a panel gives 100.
constexpr int kEnchantRaise = 100;

}  // namespace

void MythCardMenu::ShowEnchantMenu() {
  const Handle<MenuCardViewer> viewer = GetSelectedCardViewer();
  if (!viewer) return;
  // Above the enchant panel, which opens on the screen's own order.
  viewer->SetSort("Top", (viewer->panel ? viewer->panel->sortingOrder : 0) + kEnchantRaise);
  ShowIfBound(selectedItem->newblink, false);
  enchantMenu->Open(this);
  enchantMenu->Apply(viewer, user);
  Tween::Scale(viewer->GetNode(), kEnchantScale, 0.5f).Eased(Ease::OutSine);
}

using ClientUtil::GetLocalStr;

// The blocker goes up only when OpenEvolvePage reports success, so a card that can't open the page
// leaves the menu usable. ShowCardDetail takes the blocker down again.
void MythCardMenu::ShowEvolveMenu() {
  const Ref<CardInfo> card = SelectedCard();
  if (!card || !OpenEvolvePage(card, GetSelectedCardViewer(), selectedItem->newblink, evolveMenu, user)) return;
  blocker->SetActive(true);
}

// The way back from the growth pages, also run when the evolution's result is confirmed. The
// current page has to be read before MovePage changes it, or the evolve menu would not be told to
// close.
void MythCardMenu::ShowCardDetail() {
  if (cardManageBox->GetCurPage() == CardManageBoxSpinner::PageType::Evolve) evolveMenu->OnClose();
  blocker->SetActive(false);
  // The cover is the enchanting state's: a presentation that plays on behind the details keeps it until it ends.
  enchantingBlocker->SetActive(enchanting);
  if (const auto viewer = GetSelectedCardViewer()) viewer->SetSort("Default", ScenePopupController::kUnchanged);
  if (const auto card = SelectedCard()) infoBox->Apply(card, 0);
  cardManageBox->MovePage(CardManageBoxSpinner::PageType::CardDetail);
  if (const auto card = SelectedCard()) UpdateBtns(card);
  EffectOff();
}

void MythCardMenu::NeedEnchant() { ToastGrowthLimit("LABEL_CARD_LEVEL_LIMITED"); }

void MythCardMenu::NeedEvolve() { ToastGrowthLimit("LABEL_CARD_GRADE_LIMITED"); }

void MythCardMenu::ToastGrowthLimit(const std::string& key) {
  const Ref<CardInfo> card = SelectedCard();
  if (!user || !card) return;
  const Ref<MasterCard> mc = card->GetMasterCard();
  // A card with nothing left to grow gets no toast: IsTr is set, its grade has reached the number
  // of LvLimit entries and its level is at MaxLv. All three must hold, so a card at MaxLv with a
  // grade still to gain is told its limit.
  if (card->IsTr && card->grade() >= mc->LvLimit.Count() && card->Level >= mc->MaxLv) return;
  if (IsOwned(card)) Toast(GetLocalStr(key));
}

// The card is captured at the tap, so a selection that changes while the scene loads doesn't
// change which card the screen opens for.
void MythCardMenu::BreakThrow() {
  const Ref<CardInfo> card = SelectedCard();
  if (!card) return;
  ClientUtil::LoadScene<CardBTMenu>(
      "CardBTMenu", BindWeak([this, card](Handle<CardBTMenu> screen) { screen->Open(user, card, 0, {}); }), this);
}

void MythCardMenu::OnCardSkinBtnClicked() { OpenSkinPopup(user, GetSelectedCardViewer()); }

void MythCardMenu::EffectOff() {
  ShowIfBound(created_eff_enchanting, false);
  ShowIfBound(created_eff_finish, false);
}

void MythCardMenu::CloseUpgradeResult() { upgradeResult->Hide(); }

// With the enchant page open, the OK becomes a request to close that page and this method leaves
// the result box alone; otherwise only the result box is hidden.
void MythCardMenu::OnResultOk() {
  if (enchantMenu && enchantMenu->IsOpen()) return enchantMenu->ReqClose();
  CloseUpgradeResult();
}

// The presentation of an upgrade that the server agreed to: the new card takes the old one's place first, then the
// screen, locked and running fast while held, plays the enchant or the evolution and shows a newly earned title.
Routine MythCardMenu::OnUpgradeComplete(Dict reply, std::string type) {
  EffectOff();
  // Fetched before ApplyUpdatedCard below, so that the result box can set the old values against
  // the new ones.
  const Ref<CardInfo> before = GrowthShow::CardBefore(cardBeforeUpgrade, SelectedCard());
  const Ref<CardInfo> after = Util::RecordFrom<CardInfo>(reply["UserCardInfo"]);
  after->UpdateBasicInfo(0, false);
  user->ApplyUpdatedCard(after);
  // From here on the user's own record is used, not the one parsed from the reply, so the
  // messages, the viewer and the result box all refer to the card that the user data holds.
  const Ref<CardInfo> own = user->GetCardInfo(after->ID);
  Send(EPopupMsg::NewUserInfoReceived, {user});
  Send(EPopupMsg::CardInfoUpdated, {own});
  // The user data and the listeners are already up to date here. Only the presentation is dropped
  // when the card before the upgrade is unknown or is a different card.
  if (!before || before->ID != after->ID) co_return;

  // A local of the coroutine, so it lives across the waits below and its scope also ends at each
  // early co_return. The normal path releases it explicitly once the title has been shown.
  EnchantingHold<MythCardMenu> hold(*this, true);
  if (type == "Enchant") {
    co_await ShowEnchantEffect(before, own);
  } else if (type == "Evolve") {
    evolveMenu->OnClose();
    co_await ShowEvolveEffect(before, own);
  }
  // The menu can close during any of the waits, so sceneClosed is tested again after them before
  // the screen is touched.
  if (sceneClosed) co_return;
  UpdateSelectedCard(own);
  const Value titles = reply.GetOr("NewTitles");
  if (titles.IsList() && !titles.AsList().Empty()) {
    // Only the first title of the list is shown, even if the reply brings several.
    const int title = Text::ParseInt(titles.AsList()[0].ToString());
    co_await ClientUtil::ShowRewardPopup(this, New<GeneralReward>("UserTitle", title), own->GetMasterCard()->Name, "");
    if (sceneClosed) co_return;
  }
  hold.Release();
}

// Waits for the enchant page's opening part, then for the exp to be fed, and ends with the result
// box and the skill animation. The viewer is fetched after the first wait, so it is the one
// selected by then.
Routine MythCardMenu::ShowEnchantEffect(Ref<CardInfo> before, Ref<CardInfo> after) {
  co_await enchantMenu->StartEnchant();
  const Handle<MenuCardViewer> viewer = GetSelectedCardViewer();
  if (sceneClosed || !viewer) co_return;
  if (eff_enchanting)
    ShowEffect(eff_enchanting, created_eff_enchanting, viewer->color ? viewer->color->GetNode() : viewer->GetNode());
  // The callback runs while the exp is being fed, when the menu or the viewer may already be gone.
  // It therefore holds handles and tests both each time.
  const Handle<MythCardMenu> self = this;
  co_await enchantMenu->FeedExp(before, after, [self, viewer] {
    if (!self || !viewer || !self->eff_levelup) return;
    GrowthShow::Burst(self->eff_levelup, viewer->color ? viewer->color->GetNode()->Parent() : viewer->GetNode(), 2);
    self->StartRoutine(self->infoBox->ShowLevelUpEffect());
  });
  if (sceneClosed) co_return;
  ShowIfBound(created_eff_enchanting, false);
  if (eff_finish && selectedItem) ShowEffect(eff_finish, created_eff_finish, selectedItem->GetNode());
  upgradeResult->Show("ENCHANT_RESULT_TITLE", before, after);
  co_await Seconds(1.2f);
  if (viewer) viewer->PlayAnimation("skill");
}

// Runs on fixed times from its start: the camera shakes and the new grade star appears at 0.4 s,
// the result opens at 0.4 + 1.1 = 1.5 s and the skill animation plays at 2.7 s. The flying star is
// destroyed at 1.4 s, just ahead of the result.
Routine MythCardMenu::ShowEvolveEffect(Ref<CardInfo> before, Ref<CardInfo> after) {
  const Handle<MenuCardViewer> viewer = GetSelectedCardViewer();
  if (!viewer) co_return;
  viewer->Apply(after, 0, {});
  // Null when the viewer has no grade or the grade has no children. The flight is then skipped,
  // but the shake, the waits and the result still happen.
  const Handle<Node> target =
      viewer->grade && viewer->grade->GetNode()->ChildCount() > 0 ? viewer->grade->GetNode()->Child(0) : nullptr;
  if (target && evolveStar) {
    // Created beside the target, under the same parent, so that the target's local position can be
    // copied as it is.
    const Handle<Node> star = Instantiate(evolveStar, target->Parent());
    ClientUtil::InitTransform(star);
    star->SetLocalPosition(target->LocalPosition());
    star->SetActive(true);
    // Shrunk to nothing while the flying star is on its way; the step after the first wait brings
    // it back to full size.
    target->SetLocalScale(0.f);
    if (const Handle<ShootingStar> flight = star->Get<ShootingStar>()) flight->Go(false);
    DestroyAfter(star, 1.4f);
  }
  co_await Seconds(0.4f);
  Send(EPopupMsg::ShakeCamera, {0.01f});
  if (target) target->SetLocalScale(1.f);
  co_await Seconds(1.1f);
  if (sceneClosed || !viewer) co_return;
  if (eff_finish) ShowEffect(eff_finish, created_eff_finish, viewer->GetNode());
  // Confirming the evolution leads back to the details, while the enchant result above passes no
  // callback because its page stays open for more.
  upgradeResult->Show("EVOLVE_RESULT_TITLE", before, after, BindWeak([this] { ShowCardDetail(); }));
  co_await Seconds(1.2f);
  if (viewer) viewer->PlayAnimation("skill");
}
