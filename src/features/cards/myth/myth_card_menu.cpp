/*
 * Runs the myth hero screen, where a row of heroes is browsed and one of them can be chosen for a
 * deck. Two Open overloads gather the cards and hand them to the third, which fills the row; after
 * that OnCenterChanged follows the scrolling, moves selectedItem and refreshes the panels.
 * startingCardID holds the choice being tried, while the deck's MythCard holds the saved one.
 * SetStartingMember changes only the choice, RollbackStartingMember takes it back from the deck,
 * and Save writes the server's answer to both. A battleSettingIndex of -1 means that no deck is
 * involved, and the deck previews are then left out.
 */
#include "features/cards/myth/myth_card_menu.h"

#include "battle/model/card_info.h"
#include "core/bit_set.h"
#include "core/record_copy.h"
#include "core/server_clock.h"
#include "core/services/textures.h"
#include "data/master/const_value.h"
#include "data/master/master_card.h"
#include "data/master/master_card_skin.h"
#include "data/master/master_table.h"
#include "data/player/battle_setting.h"
#include "data/player/noti_data.h"
#include "data/player/owned_items.h"
#include "data/player/player_host.h"
#include "data/player/refusal_text.h"
#include "data/player/user_info.h"
#include "features/cards/growth/card_bt_menu.h"
#include "features/cards/growth/evolve_menu.h"
#include "features/runes/rune_screens.h"
#include "platform/scene/scene.h"
#include "platform/scene/tween.h"
#include "ui/framework/boxes/show_box.h"
#include "ui/framework/counters/count.h"
#include "ui/framework/rewards/tooltip.h"
#include "ui/framework/screen.h"
#include "ui/widgets/cards/menu_card_viewer.h"
#include "ui/widgets/optional_widgets.h"

using ClientUtil::GetLocalStr;

namespace {

constexpr float kBackdropAlpha = 0.7f;
// An owned card with this ID gets neither the enchant nor the evolve group in UpdateBtns, whatever
// its level.
constexpr int kPreviewCard = -2;

}  // namespace

// Rows.

void UIListItemMythCard::Apply(const Ref<CardInfo>& card) {
  UIPopupListItem::Apply(card);
  cardViewer->Apply(card, 0, {});
}

void UIListItemMythCard::SetSortingOrder(int order) { cardViewer->SetSortingOrder(order); }

// The stand animation is started before the pause, so a row that is held still rests in that
// animation. Only the starting hero's row goes on moving here; OnCenterChanged later resumes and
// pauses rows as they reach and leave the centre.
void UIListItemMythCard::OnStart() {
  cardViewer->PlayAnimation("stand");
  if (cardMenu && data && data->ID == cardMenu->startingCardID) {
    cardViewer->ResumeAnimation();
  } else {
    cardViewer->PauseAnimation();
  }
}

// The match is by objectId, so the mark belongs to one particular card and not to every card with
// the same ID. Without a user or notification data the mark is hidden.
void UIListItemMythCard::UpdateNewNoti(const Ref<UserInfo>& user) {
  const bool fresh = user && user->NotiData && data &&
                     user->NotiData->NewCards.Any([&](const auto& card) { return card->objectId == data->objectId; });
  ShowIfBound(newblink, fresh);
}

// A tap on a side row scrolls it to the centre; on the row already there it does nothing.
void UIListItemMythCard::OnTap() {
  if (cardMenu && cardMenu->selectedItem != this) cardMenu->SetCenter(cardViewer);
}

// Remembers whether the press began on the centred row, because the centre may have changed by the
// time the finger is lifted.
void UIListItemMythCard::OnPressView() {
  holdsView_ = cardMenu && cardMenu->selectedItem == this;
  if (holdsView_) cardMenu->OnPressCardViewer();
}

void UIListItemMythCard::OnReleaseView() {
  // The flag is cleared as it is read, so each press that was passed on gets at most one release,
  // and a release without such a press is dropped.
  if (std::exchange(holdsView_, false) && cardMenu) cardMenu->OnReleaseCardViewer();
}

// The screen.

List<int> MythCardMenu::SortingOrders(int count, int centre) {
  List<int> orders;
  // The distance from the centre to the farther end is the top order, which keeps the outermost
  // row at 0 or above. With 5 rows and centre 1 it is 3, and the orders are 200, 300, 200, 100, 0.
  const int far = std::max(centre, count - 1 - centre);
  for (int i = 0; i < count; ++i) orders.Add((far - std::abs(centre - i)) * 100);
  return orders;
}

// Null without a user, with a negative index or when the index has no deck; callers test for it.
Ref<BattleSetting> MythCardMenu::Deck() const {
  return user && battleSettingIndex >= 0 ? user->BattleSetting.GetOr(battleSettingIndex) : nullptr;
}

List<Handle<UIListItemMythCard>> MythCardMenu::Rows() const { return cardPopList->GetAllItems<UIListItemMythCard>(); }

Ref<CardInfo> MythCardMenu::SelectedCard() const { return selectedItem ? selectedItem->GetData() : nullptr; }

Handle<MenuCardViewer> MythCardMenu::GetSelectedCardViewer() const {
  return selectedItem ? selectedItem->cardViewer : Handle<MenuCardViewer>();
}

void MythCardMenu::SetCenter(const Handle<MenuCardViewer>& target) {
  if (const auto row = Rows().Find([&](const auto& each) { return each->cardViewer == target; }))
    cardPopList->SetCenter(row);
}

// Compares the objects themselves, not their IDs: a copy of a hero the player has still counts as
// not owned.
bool MythCardMenu::IsOwned(const Ref<CardInfo>& card) const {
  return user && card && user->allCards.Any([&](const Ref<CardInfo>& own) { return own.Get() == card.Get(); });
}

// The deck record goes out unchanged with the tried card's ID beside it, so a preview doesn't
// alter the saved choice. The three empty values keep the ID in sixth place. Without a deck
// nothing is sent.
void MythCardMenu::SendDeckPreview(int cardID) {
  if (const Ref<BattleSetting> deck = Deck()) {
    SendToFather(EPopupMsg::TopBarUserStat, {"Preview", deck, Value(), Value(), Value(), cardID});
  }
}

void MythCardMenu::Open(const Ref<UserInfo>& player, int deckIndex, int startingCard, const NodeLike& targetObj,
                        const Handle<Camera>& targetObjCam, float overridePopScale) {
  user = player;
  battleSettingIndex = deckIndex;
  startingCardID = startingCard;
  const List<Ref<CardInfo>> cards =
      user->allCards.Where([](const Ref<CardInfo>& card) { return card->tier() == MYTH_TIER; });
  // Leaves before any row is made; past this point cards[0] exists.
  if (cards.Empty()) return;
  Ref<CardInfo> focus = cards.Find([&](const auto& card) { return card->ID == startingCardID; });
  if (!focus) focus = cards[0];
  // A hero still marked as new takes the focus from the starting one. Only the focus moves:
  // startingCardID keeps the deck's choice.
  if (user->NotiData) {
    if (const Ref<CardInfo> fresh = cards.Find([&](const auto& card) {
          return user->NotiData->NewCards.Any([&](const auto& seen) { return seen->objectId == card->objectId; });
        }))
      focus = fresh;
  }
  Open(cards, focus, targetObj, targetObjCam, overridePopScale);
}

// Sets neither battleSettingIndex nor startingCardID, so on a screen where both are still -1 the
// deck previews and the starting member controls stay off.
void MythCardMenu::Open(const Ref<UserInfo>& player, const Ref<CardInfo>& card, const NodeLike& targetObj,
                        const Handle<Camera>& targetObjCam, float overridePopScale) {
  user = player;
  Open(List<Ref<CardInfo>>{card}, card, targetObj, targetObjCam, overridePopScale);
}

void MythCardMenu::Open(const List<Ref<CardInfo>>& cards, const Ref<CardInfo>& focus, const NodeLike& targetObj,
                        const Handle<Camera>& targetObjCam, float overridePopScale) {
  // A focus that isn't among the cards falls back to the first row.
  const int centre = std::max(0, cards.FindIndex([&](const auto& card) { return card->ID == focus->ID; }));
  infoBox->Apply(focus, 0);
  cardPopList->Apply(cards, centre, BindWeak(&MythCardMenu::OnCenterChanged),
                     BindWeak([this] { Request(New<CameraBlurRequest>(true)); }), BindWeak([this] {
                       // OnCenterChanged shows the info box again. The preview returns to the
                       // starting choice, since the last one sent may have been for a hero that
                       // was only looked at.
                       infoBox->GetNode()->SetActive(false);
                       if (battleSettingIndex != -1) SendDeckPreview(startingCardID);
                     }),
                     targetObj, targetObjCam, overridePopScale);
  cardMap.Clear();
  const List<Handle<UIListItemMythCard>> rows = Rows();
  for (int i = 0; i < rows.Count(); ++i) {
    rows[i]->GetNode()->SetName(Format("CardMenuCard{0}", i));
    // Until this is set, taps and presses on the row are ignored.
    rows[i]->cardMenu = this;
    // RollbackStartingMember finds the saved hero's view through this map.
    cardMap.Set(rows[i]->GetData()->ID, rows[i]->cardViewer);
    // Close uses this row as its target until SetStartingMember picks another.
    if (rows[i]->GetData()->ID == focus->ID) usingItem = rows[i];
  }
  UpdateBtns(focus);
  // Cards opened without a player have no deck marks or new marks to work out.
  if (user) {
    UpdateStartingMemberMark();
    for (const auto& row : rows) row->UpdateNewNoti(user);
  }
  selectedItem = rows.GetOr(centre);
  if (bgTween) bgTween->GetNode()->SetActive(false);
  blocker->SetActive(false);
}

void MythCardMenu::ShowBackground() {
  if (!bgTween) return;
  bgTween->to = kBackdropAlpha;
  bgTween->GetNode()->SetActive(true);
}

// Runs when another row reaches the middle. The steps below read selectedItem, directly or through
// the methods they call, so it is moved before the panels are refreshed.
void MythCardMenu::OnCenterChanged(Handle<UIListItemBase> oldItem, Handle<UIListItemBase> newItem) {
  const auto before = oldItem.As<UIListItemMythCard>();
  const auto now = newItem.As<UIListItemMythCard>();
  if (!now) return;
  if (before) {
    before->cardViewer->PauseAnimation();
    ShowIfBound(before->newblink, false);
  }
  selectedItem = now;
  now->cardViewer->ResumeAnimation();
  const List<Handle<UIListItemMythCard>> rows = Rows();
  const List<int> orders = SortingOrders(rows.Count(), std::max(0, rows.IndexOf(now)));
  for (int i = 0; i < rows.Count(); ++i) rows[i]->SetSortingOrder(orders[i]);
  const Ref<CardInfo> card = now->GetData();
  skillMenu->UpdateSelectedCardInfo(card, 0, IsOwned(card));
  // The mark is hidden only when its row leaves the centre, so it is still active on arrival and
  // the opener hears that the card was seen. Coming back later finds it hidden and sends nothing.
  if (now->newblink && now->newblink->IsActive() && father) SendToFather(EPopupMsg::NewCardTouched, {card->objectId});
  // With no earlier row this is the first centring, for which Open updates the buttons itself.
  if (before) UpdateBtns(card);
  if (battleSettingIndex != -1) {
    // The preview goes first because the face, and infoBox further down, read the figures that it
    // brings up to date on the card's record.
    SendDeckPreview(card->ID);
    ShowDeckCount(now);
    // The hero that left the centre is out of the counted deck again, and its face reads its own record once more.
    if (before && before != now) ShowDeckCount(before);
  }
  infoBox->GetNode()->SetActive(true);
  infoBox->Apply(card, 0);
  if (illustrationFullRoot && illustrationFullRoot->IsActive()) OnReleaseFullIllustration();
  ShowIfBound(illustrationRoot, false);
  // The condition handed over is true while the list is still opening, which holds the
  // illustration back until then.
  ShowIllustrationWhenSettled([this] { return cardPopList->IsOpening(); });
}

// An animated form is shown whole in both views, the full image fades out in 0.3 seconds, and a scroll eases into the
// full view. The illustration shown stays until the next one is shown: the list hides it when another hero comes to
// the middle.
void MythCardMenu::OnCreate() {
  CardMenuBase::OnCreate();
  showsFullModeParts = false;
  hidesIllustrationFirst = false;
  fadesFullImageUnderScroll = true;
  fullImageFadeOutSeconds = 0.3f;
  easesScrollIntoFullView = true;
}

Ref<IllustrationInfo> MythCardMenu::SelectedIllustration() const {
  return selectedItem && selectedItem->cardViewer ? selectedItem->cardViewer->GetIllustrationInfo() : nullptr;
}

void MythCardMenu::UpdateBtns(const Ref<CardInfo>& card) {
  if (!card) return;
  const Ref<MasterCard> mc = card->GetMasterCard();
  // Without a user there are no pieces to count, so the breakthrough button then shows only for a
  // card that already has a breakthrough level.
  const int pieces = user ? card->GetHeroPieceCnt(user) : 0;
  BTBtnRoot->SetActive(pieces >= 1 || card->BTLevel > 0);
  BTBtnLabel->SetText(GetLocalStr("LABEL_BRAKETHROUGH") + Format(" Lv. {0} / {1}", card->BTAddLevel, card->BTLevel));
  // The mark needs all three: a level left to gain, enough pieces for it and the grade at which
  // breakthrough opens.
  BTNoti->SetActive(card->BTLevel < mc->MaxBTLevel && pieces >= card->GetReqHeroPiece() &&
                    card->Grade >= MasterTable::Const()->BTOpenGrade);
  // A card that isn't owned keeps a visible but disabled enchant button and loses the other
  // controls, including the breakthrough button set above. The return also protects the code
  // below, which uses user without a test: only an owned card gets there, and IsOwned is false
  // without a user.
  if (!IsOwned(card)) {
    enchantGroup->SetActive(true);
    enchantBtn->SetInteractable(false);
    for (const Handle<Node>& node : {evolveGroup, startingMemberUsing, mythFreeEnchant, BTBtnRoot, illustrationFullBtn})
      node->SetActive(false);
    startingMemberBtn->GetNode()->SetActive(false);
    for (const auto& box : skillMenu->skillBoxes) {
      // Inactive buttons are included, so one that a skill box shows later is disabled as well.
      for (const auto& button : box->GetAllInChildren<Button>(Search::WithInactive)) button->SetInteractable(false);
    }
    return;
  }
  enchantBtn->SetInteractable(true);
  // At most one of the button and the "using" mark shows, and with startingCardID at -1 neither
  // does.
  startingMemberBtn->GetNode()->SetActive(startingCardID != -1 && startingCardID != card->ID);
  startingMemberUsing->SetActive(startingCardID != -1 && startingCardID == card->ID);
  const int maxLevel = card->maxLevel();
  // At the top level a card counts as full slightly early. If that level requires 100 experience,
  // 97 can still gain and 98 cannot, which swaps the enchant group for the evolve group.
  const bool canGain =
      card->level() < maxLevel || (card->level() == maxLevel && card->currentExp() < card->GetReqExp(maxLevel) - 2);
  enchantGroup->SetActive(canGain && card->ID != kPreviewCard);
  evolveGroup->SetActive(!canGain && card->ID != kPreviewCard);
  // Grades below the number of level limits evolve in the ordinary way. With 5 limits, grade 4 is
  // ordinary, while grade 5 can go on only if the master card is TRable and the card isn't IsTr
  // yet.
  const bool ordinary = card->grade() < mc->LvLimit.Count();
  evolveBtn->SetInteractable(ordinary || (!card->IsTr && mc->TRable));
  if (evolveBtnIcon) evolveBtnIcon->SetSprite(ordinary ? "grade_icon2" : "grade_icon3");
  ShowIfBound(evolveText, ordinary || mc->TRable);
  ShowIfBound(canNotEvolveText, !(ordinary || mc->TRable));
  const List<int> ownedSkins = Util::ConvertBitArray(user->CardSkinList);
  cardSkinBtn->SetActive(MasterTable::Instance().MasterCardSkin.Any([&](const auto& skin) {
    return skin && skin->IsSuitable(card->MasterCardID, user, ownedSkins, Util::GetServerTime());
  }));
  mythFreeEnchant->SetActive(card->IsShowFreeMythEnchantNoti());
}

// No row carries both marks. If the deck has 5 saved and 7 is chosen, row 5 gets the saved mark
// and row 7 the new one; once 7 is saved, it has only the saved mark.
void MythCardMenu::UpdateStartingMemberMark() {
  const Ref<BattleSetting> deck = Deck();
  for (const auto& row : Rows()) {
    const int id = row->GetData()->ID;
    const bool saved = deck && deck->MythCard == id;
    ShowIfBound(row->startingMemberMark, saved);
    ShowIfBound(row->newStartingMemberMark, !saved && startingCardID == id);
  }
}

// Finds the row by ID, so the card may be a newer object than the one the row holds. A row away
// from the centre is redrawn too, but the skill panel and buttons follow only the centred one.
void MythCardMenu::UpdateSelectedCard(const Ref<CardInfo>& card) {
  const Handle<UIListItemMythCard> row =
      Rows().Find([&](const auto& each) { return each->cardViewer->ci && each->cardViewer->ci->ID == card->ID; });
  if (!row) return;
  row->Apply(card);
  if (row == selectedItem) {
    infoBox->Apply(card, 0);
    skillMenu->UpdateSelectedCardInfo(card, 0, IsOwned(card));
    UpdateBtns(card);
  }
  Send(EPopupMsg::CardInfoUpdated, {card});
  if (startingCardID != -1) {
    // The panel is filled a second time because the first pass came before this preview had the
    // deck counted with the card.
    SendDeckPreview(card->ID);
    ShowDeckCount(row);
    infoBox->Apply(card, 0);
  }
}

// The top bar counts the deck with the hero on the hero's own record, what the deck's runes and collections give it
// included, and the panel reads that record: the hero's face reads it too.
void MythCardMenu::ShowDeckCount(const Handle<UIListItemMythCard>& row) {
  if (row && row->cardViewer->marks && row->GetData()) row->cardViewer->marks->ShowStats(*row->GetData());
}

// Changes the choice on this screen and tells the opener; the deck's record and the server are
// left alone until Save.
void MythCardMenu::SetStartingMember() {
  const Ref<CardInfo> card = SelectedCard();
  if (!card || startingCardID == card->ID) return;
  // Set before the refreshes below, which compare cards against it.
  startingCardID = card->ID;
  selectedItem->cardViewer->PlayAnimation("skill");
  usingItem = selectedItem;
  if (father) SendToFather(EPopupMsg::CardListUpdated, {Value(), startingCardID});
  if (card->GetIllustrationInfo()) {
    ShowIfBound(illustrationRoot, false);
    ShowIllustration(card);
  }
  UpdateBtns(card);
  UpdateStartingMemberMark();
  UpdateSelectedCard(card);
  infoBox->UpdateName();
}

void MythCardMenu::RollbackStartingMember() {
  const Ref<BattleSetting> deck = Deck();
  // Stops when the saved card has no row here, so the lookup below finds an entry.
  if (!deck || !cardMap.Contains(deck->MythCard)) return;
  startingCardID = deck->MythCard;
  const Handle<MenuCardViewer> saved = cardMap[startingCardID];
  saved->Apply(saved->ci, 0, {});
  if (const auto viewer = GetSelectedCardViewer()) viewer->Apply(viewer->ci, 0, {});
  if (father) SendToFather(EPopupMsg::CardListUpdated, {Value(), startingCardID});
  UpdateBtns(SelectedCard());
  UpdateStartingMemberMark();
  infoBox->UpdateName();
}

// A deck implies a user, so the one test covers both.
void MythCardMenu::Save() {
  if (!Deck()) return;
  user->CallCloudFunction("SaveMythCard", {{"CardID", startingCardID}, {"BattleSettingIndex", battleSettingIndex}},
                          BindWeak([this](const CloudResult& result) {
                            // On a refusal the choice and the deck stay as they were, and only a
                            // toast is asked for.
                            if (!result.Succeeded()) {
                              if (father) SendToFather(EPopupMsg::RequireToastMsg, {RefusalText(result)});
                              return;
                            }
                            const Ref<BattleSetting> saved =
                                Util::RecordFrom<BattleSetting>(result.reply["BattleSetting"]);
                            // The deck is looked up again because the answer arrives later, when
                            // the record may have been replaced. Only its myth card is copied; the
                            // other fields stay.
                            if (const Ref<BattleSetting> deck = Deck()) deck->MythCard = saved->MythCard;
                            startingCardID = saved->MythCard;
                            // Sent after both values are stored, so that listeners reading the
                            // deck or the choice find the saved card.
                            Send(EPopupMsg::CardListUpdated, {Value(), startingCardID});
                            Send(EPopupMsg::NewUserInfoReceived);
                          }));
}

void MythCardMenu::OnWillSaveScene() {
  if (upgradeResult) upgradeResult->GetNode()->SetActive(false);
  if (enchantMenu) enchantMenu->GetNode()->SetActive(false);
}

void MythCardMenu::Close() {
  // The screen closes onto the chosen hero's row, or the row focused at opening if none was chosen
  // since, even when another hero is in the centre.
  CloseOntoRow(
      usingItem,
      [this] {
        if (bgTween) bgTween->PlayReverse();
        EffectOff();
      },
      // The pictures that only this screen showed go once its scene has gone.
      [] { Scenes::AfterUnload(ClientUtil::ReleaseUnusedPictures); });
}

void MythCardMenu::OnMessage(const Ref<IPopup>& sender, EPopupMsg msg, const List<Value>& param) {
  ScenePopupController::OnMessage(sender, msg, param);
  if (sceneClosed) return;
  // The screen's own messages get an empty name, so the name tests below match only other popups.
  const std::string name = sender && sender.Get() != this ? sender->GetName() : "";
  const Ref<CardInfo> selected = SelectedCard();
  switch (msg) {
    case EPopupMsg::Closed:
      if (name == "EnchantMenu") {
        ShowCardDetail();
        if (const auto viewer = GetSelectedCardViewer())
          Tween::Scale(viewer->GetNode(), 1.f, 0.1f).Eased(Ease::OutSine);
      } else if (name == "MythCardSelector") {
        // The whole screen is hidden while the selector is open. On its return an open evolve page
        // is filled again from the centred card.
        GetNode()->SetActive(true);
        if (selected && cardManageBox->GetCurPage() == CardManageBoxSpinner::PageType::Evolve)
          evolveMenu->Apply(selected, user);
        Send(EPopupMsg::EmersiveOff);
      }
      return;
    case EPopupMsg::Opened:
      if (name == "MythCardSelector") {
        GetNode()->SetActive(false);
        Send(EPopupMsg::EmersiveOn);
      }
      return;
    case EPopupMsg::CardListUpdated:
      if (!selected) return;
      UpdateBtns(selected);
      UpdateStartingMemberMark();
      return UpdateSelectedCard(selected);
    case EPopupMsg::CardInfoUpdated: {
      const auto card = param.GetOr(0).As<Ref<CardInfo>>();
      // UpdateSelectedCard sends this same message, so the screen's own must be ignored or it
      // could answer itself without end. A missing card, or one other than the centred hero, is
      // ignored too.
      if (sender.Get() == this || !selected || !card || card->ID != selected->ID) return;
      selectedItem->Apply(card);
      UpdateSelectedCard(card);
      if (cardManageBox->GetCurPage() == CardManageBoxSpinner::PageType::Evolve) evolveMenu->Apply(card, user);
      return;
    }
    default: return;
  }
}
