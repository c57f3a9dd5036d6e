/*
 * Deals the picked cards face down, turns them up one by one, lets the player mark those to change
 * and reports the choice to its owner. Init comes first: it stores the owner, the player, the
 * price and clones of the deck's cards, from which CreateCardView builds the views. The overloads
 * of Peek and Mulligan that take a source gather its card back, starting cards and multiplier for
 * the shared versions. list, field, xs and the numbers in discarded all go by the same slot index.
 * Nothing is paid or exchanged here: the owner answers ThreeCardPickerClaim and later calls
 * Mulligan with the final cards.
 */
#include "battle/view/results/three_card_picker.h"

#include "battle/engine/game_master.h"
#include "battle/engine/three_card_pick.h"
#include "battle/model/battle_snapshot.h"
#include "battle/model/battle_user.h"
#include "battle/model/card_info.h"
#include "core/math_util.h"
#include "data/client/outside/ad_manager.h"
#include "data/master/master_card_combination.h"
#include "data/master/master_table.h"
#include "data/player/battle_setting.h"
#include "data/player/expedition_records.h"
#include "data/player/user_info.h"
#include "platform/render/drawable.h"
#include "platform/scene/spring.h"
#include "platform/scene/tween.h"
#include "platform/scene/tweener.h"
#include "ui/framework/counters/count.h"
#include "ui/framework/screen.h"
#include "ui/widgets/cards/menu_card_viewer.h"

using ClientUtil::GetLocalStr;

namespace {

constexpr int kDeckCards = 27;  // three attributes of nine jobs
constexpr float kHideSeconds = 0.5f;
constexpr int kCardOrder = 10;  // above the picker's panel, and below its marks

}  // namespace

// The template serves only to be copied; CreateCardView switches each copy on.
void ThreeCardPicker::OnCreate() { cardTemplate->SetActive(false); }

void ThreeCardPicker::Init(PopupListener owner, const Ref<UserInfo>& player, const std::string& currencyName, int price,
                           const List<int>& cardIDs, const Dict& trSkillSlotStates, const std::string& sortingLayer) {
  father = std::move(owner);
  user = player;
  currency = currencyName;
  amount = price;
  TrSkillSlotStates = trSkillSlotStates;
  sortingLayerName = sortingLayer;
  currencyIcon->SetSprite(currency);
  currencyAmount->SetText(ToText(amount));
  oldCardInfos.Reserve(kDeckCards);
  for (const int id : cardIDs) {
    // An id the player does not own gets no record, and CreateCardView would throw for it in Peek.
    const Ref<CardInfo> own = user->allCards.Find([id](const Ref<CardInfo>& card) { return card->ID == id; });
    if (own) oldCardInfos.Add(own->Clone().Cast<CardInfo>());
  }
}

// The running battle's multiplier goes through GetLimitedBaseMultiplier first, while the other
// sources give theirs by GetBaseMultiplier. The starting cards come from the battle's origin, not
// from its current status.
Routine ThreeCardPicker::Peek(List<Ref<CardInfo>> cards, bool inputable, Ref<GameMaster> source) {
  co_await Peek(cards, source->battleStatus->User->CardBackID, ThreeCardPickRules::StartingCards(*source->battleOrigin),
                GetLimitedBaseMultiplier(source->battleStatus->User->BaseMultiplier), inputable);
}

Routine ThreeCardPicker::Peek(List<Ref<CardInfo>> cards, bool inputable, Ref<ExpeditionInfo> source) {
  co_await Peek(cards, source->BattleSetting->CardBackID, source->BattleSetting->CardList, source->GetBaseMultiplier(),
                inputable);
}

Routine ThreeCardPicker::Peek(List<Ref<CardInfo>> cards, bool inputable, Ref<FreeExpeditionInfo> source) {
  co_await Peek(cards, source->BattleSetting->CardBackID, source->BattleSetting->CardList, source->GetBaseMultiplier(),
                inputable);
}

Routine ThreeCardPicker::Peek(List<Ref<CardInfo>> cards, bool inputable, Ref<SkipInfo> source) {
  co_await Peek(cards, source->BattleSetting->CardBackID, source->BattleSetting->CardList, source->GetBaseMultiplier(),
                inputable);
}

// Takes its values from the same places as Peek does for this source, so the multipliers before
// and after the change rest on the same base.
Routine ThreeCardPicker::Mulligan(List<Ref<CardInfo>> cards, Ref<GameMaster> source) {
  co_await Mulligan(cards, source->battleStatus->User->CardBackID,
                    ThreeCardPickRules::StartingCards(*source->battleOrigin),
                    GetLimitedBaseMultiplier(source->battleStatus->User->BaseMultiplier));
}

Routine ThreeCardPicker::Mulligan(List<Ref<CardInfo>> cards, Ref<ExpeditionInfo> source) {
  co_await Mulligan(cards, source->BattleSetting->CardBackID, source->BattleSetting->CardList,
                    source->GetBaseMultiplier());
}

Routine ThreeCardPicker::Mulligan(List<Ref<CardInfo>> cards, Ref<FreeExpeditionInfo> source) {
  co_await Mulligan(cards, source->BattleSetting->CardBackID, source->BattleSetting->CardList,
                    source->GetBaseMultiplier());
}

Routine ThreeCardPicker::Mulligan(List<Ref<CardInfo>> cards, Ref<SkipInfo> source) {
  co_await Mulligan(cards, source->BattleSetting->CardBackID, source->BattleSetting->CardList,
                    source->GetBaseMultiplier());
}

// Makes a view that lies face down at the origin and takes no input. The card must have a record
// in oldCardInfos, or this throws; Mulligan adds the record first for that reason.
Handle<MenuCardViewer> ThreeCardPicker::CreateCardView(int cardID, int cardBackID, const List<int>& startingCards) {
  const Ref<CardInfo> card = oldCardInfos.Find([cardID](const Ref<CardInfo>& c) { return c->ID == cardID; });
  if (!card) throw KeyError(Format("The card {0} is not among the deck's", cardID));
  const Handle<Node> node = Instantiate(cardTemplate, origin);
  node->SetActive(true);
  node->SetLocalEuler({0, 180, 0});
  node->SetLocalScale(Vec3{1, 1, 1});
  const Handle<MenuCardViewer> view = node->Get<MenuCardViewer>();
  view->SetCardInputable(false);
  view->SetCardBack(cardBackID);
  const std::string key = ToText(cardID);
  // The states are keyed by the card's id as text, so card 12 is looked up as "12". A card without
  // an entry gets 0.
  view->Apply(card, TrSkillSlotStates.Contains(key) ? TrSkillSlotStates[key].To<int>() : 0, startingCards);
  SortInFront(view);
  view->ImmidateFlip(false);
  if (const auto button = node->GetInChildren<Button>(Search::WithInactive)) {
    button->SetInteractable(false);
    // Bound to the view and not to a slot, as the slot is not known yet; HandleCallback looks it
    // up at each tap. The button stays disabled until Peek has turned the card up.
    button->onClick.Set([this, view] { HandleCallback(view); });
  }
  return view;
}

void ThreeCardPicker::SortInFront(const Handle<MenuCardViewer>& view) {
  view->SetSort(sortingLayerName, kCardOrder);
  // The order is the screen's own: a result brought in front of others has its panels moved up, and a card kept at
  // the bare order would lie behind its own screen's backdrop, unseen and untouchable.
  const Handle<Panel> around = origin->GetInParents<Panel>();
  if (!around) return;
  const int aroundRank = SortingLayerRank(around->sortingLayer);
  const int ownRank = SortingLayerRank(sortingLayerName);
  // A panel on a higher layer, or on the same layer with an order above 0, takes the card along:
  // order 50 puts the card at 60. Otherwise the card keeps its own layer and order 10.
  if (aroundRank > ownRank || (aroundRank == ownRank && around->sortingOrder > 0)) {
    view->SetSort(around->sortingLayer, around->sortingOrder + kCardOrder);
  }
}

// slot has to be an index of field. The card becomes the slot's child before the move starts.
void ThreeCardPicker::MoveToSlot(const Handle<MenuCardViewer>& view, int slot) {
  const Handle<Node> card = view->GetNode();
  card->SetParent(field[slot]);
  card->SetActive(false);
  card->SetActive(true);
  Spring::Move(card, {}, 15);
  Tween::Scale(card, 1, 0.2f);
  PlayMoveSound();
}

void ThreeCardPicker::PlayMoveSound() {
  if (cardMoveSnd) SoundManager::Instance()->PlaySfx(cardMoveSnd);
}

Routine ThreeCardPicker::Peek(List<Ref<CardInfo>> cards, int cardBackID, List<int> startingCards,
                              List<double> baseMultiplier, bool inputable) {
  // All views exist before the first is dealt. The counter in the name runs on over calls, so a
  // later card does not repeat an earlier name.
  for (const Ref<CardInfo>& card : cards) {
    const Handle<MenuCardViewer> view = CreateCardView(card->ID, cardBackID, startingCards);
    view->GetNode()->SetName(Format("ThreeCardPicker_Card{0}", ++created_));
    list.Add(view);
  }
  co_await Seconds(0.1f);
  for (int i = 0; i < list.Count() && i < field.Count(); ++i) {
    MoveToSlot(list[i], i);
    // Each card waits a little longer than the last before it turns: 0.35, 0.45, then 0.55
    // seconds.
    co_await Seconds(0.35f + 0.1f * static_cast<float>(i));
    list[i]->StartFlip(true, 0);
    list[i]->PlayAnimation("stand");
    if (inputable) {
      if (const auto button = list[i]->GetInChildren<Button>(Search::WithInactive)) button->SetInteractable(true);
    }
    // A random factor on each duration keeps the cards from moving in step. The tweens are
    // gathered so that they can be started together below and stopped in Mulligan.
    for (const Handle<Tweener>& tween : list[i]->frontSide->GetAll<Tweener>()) {
      tween->duration *= static_cast<float>(0.9 + 0.2 * Util::RandomUnit());
      cardTweeners.Add(tween);
    }
  }
  co_await Seconds(0.35f);
  RollMultiplier(GetMultiplier(baseMultiplier, cards, startingCards));
  // Where changing cards is not open to the player, the claim goes out at once; with nothing
  // marked it is a free one.
  if (user->CheckOpen("ThreeCardPickerMulligan")) {
    for (const Handle<Tweener>& tween : cardTweeners) tween->SetEnabled(true);
    claimBtn->SetActive(true);
    UpdateButtons();
  } else {
    OnClaim();
  }
}

Routine ThreeCardPicker::Mulligan(List<Ref<CardInfo>> cards, int cardBackID, List<int> startingCards,
                                  List<double> baseMultiplier) {
  claimBtn->SetActive(false);
  // Without a Peek before it there are no views, so three empty slots stand in and every card is
  // dealt as new.
  if (list.Empty()) list = List<Handle<MenuCardViewer>>::Filled(3, {});
  // Stopping a tween halfway would leave its node tilted, so the rotation is reset as well.
  for (const Handle<Tweener>& tween : cardTweeners) {
    tween->SetEnabled(false);
    tween->GetNode()->SetLocalRotation(Quat{});
  }
  for (int i = 0; i < cards.Count(); ++i) {
    // A slot whose card is unchanged is left as it lies. With 4, 9, 15 on the table and 4, 20, 15
    // coming in, only slot 1 is dealt again.
    if (list.HasIndex(i) && list[i] && list[i]->ci && list[i]->ci->ID == cards[i]->ID) continue;
    if (xs.HasIndex(i)) xs[i]->SetActive(false);
    if (list.HasIndex(i) && list[i]) {
      const Handle<Node> old = list[i]->GetNode();
      old->SetParent(origin);
      Spring::Move(old, {}, 5.5f);
    }
    // The pick's own record of the card: the server's may have changed it since.
    if (!oldCardInfos.Any([&](const Ref<CardInfo>& c) { return c->ID == cards[i]->ID; })) {
      // The new card may be outside the list given to Init, and without a record CreateCardView
      // would throw.
      oldCardInfos.Add(cards[i]->Clone().Cast<CardInfo>());
    }
    const Handle<MenuCardViewer> view = CreateCardView(cards[i]->ID, cardBackID, startingCards);
    while (list.Count() <= i) list.Add({});
    // Takes the old view out of list, so a tap on it finds no slot in HandleCallback and does
    // nothing.
    list[i] = view;
    co_await Seconds(0.35f);
    MoveToSlot(view, i);
    co_await Seconds(0.35f);
    PlayMoveSound();
    view->StartFlip(true, 0);
    view->PlayAnimation("stand");
  }
  co_await Seconds(0.35f);
  lastMultiplier = GetMultiplier(baseMultiplier, cards, startingCards);
  RollMultiplier(lastMultiplier);
}

void ThreeCardPicker::RollMultiplier(float value) {
  multiplier->SetActive(true);  // hidden while the first cards are dealt, so that no bare 0 stands under them
  multiplier->SetPrefix("X ");
  // The second value never goes below 1: a multiplier of 0.5 passes 1, and one of 2.4 passes 2.4.
  multiplier->SetGauge(value, std::max(value, 1.0f));
}

// Turns the mark of one card on or off: a first tap on slot 2 adds 2 to discarded, a second takes
// it out. The check before adding keeps a slot from being listed twice.
void ThreeCardPicker::HandleCallback(const Handle<MenuCardViewer>& view) {
  const int position = list.IndexOf(view);
  if (position < 0) return;
  const bool marked = !discarded.Contains(position);
  if (marked) {
    discarded.Add(position);
  } else {
    discarded.Remove(position);
  }
  if (xs.HasIndex(position)) xs[position]->SetActive(marked);
  if (marked) view->PlayAnimation("emotion2");
  UpdateButtons();
}

// With nothing marked only the plain claim shows. With a mark, a member sees the membership
// button, and others see the ad and the spend buttons. During the tutorial the tutorial and spend
// buttons show instead, for members too.
void ThreeCardPicker::UpdateButtons() {
  const bool tutorial = AppServices::Get().IsTutorialShowing();
  const bool member = user->IsDoubleMember();
  const bool anyMarked = !discarded.Empty();
  btnJustClaim->SetActive(!anyMarked);
  btnMembership->SetActive(anyMarked && member && !tutorial);
  btnAds->SetActive(anyMarked && !member && !tutorial);
  btnTutorial->SetActive(anyMarked && tutorial);
  btnSpend->SetActive(anyMarked && (tutorial || !member));
  const std::string icon = user->GetMembershipBonusIcon("button_icon_13", "");
  if (membershipIcon1) membershipIcon1->SetSprite(icon);
  if (membershipIcon2) membershipIcon2->SetSprite(icon);
  // A balance equal to the price is enough, as in OnClaim, which checks it again.
  btnSpend->SetInteractable(user->GetCurrency(currency) >= amount);
}

void ThreeCardPicker::CancelAllDiscarded() {
  // Goes over a copy, because HandleCallback removes each position from discarded during the loop.
  for (const int position : List<int>(discarded)) HandleCallback(list[position]);
}

void ThreeCardPicker::SetCardInput(bool enabled) {
  for (const Handle<MenuCardViewer>& view : list) {
    // Slots can be empty after Mulligan has filled the list with blank handles.
    if (!view) continue;
    view->SetCardInputable(enabled);
    if (const auto button = view->GetInChildren<Button>(Search::WithInactive)) button->SetInteractable(enabled);
  }
}

void ThreeCardPicker::SendClaim(bool free, bool byAd) {
  // Receivers read these by position, so the order must stay as it is. Without an owner the claim
  // goes nowhere.
  if (father) father->OnMessage(nullptr, EPopupMsg::ThreeCardPickerClaim, {discarded, free, byAd});
}

// Sends a free claim when nothing is marked and a paid one when the balance covers the price. The
// balance is only read here, not reduced.
void ThreeCardPicker::OnClaim() {
  if (discarded.Empty()) return SendClaim(true, false);
  const int held = user->GetCurrency(currency);
  if (held < amount) {
    if (father) {
      // The toast names what is missing: a price of 30 with 12 held gives 18. The marks stay, so
      // the player can still change the choice.
      father->OnMessage(nullptr, EPopupMsg::RequireToastMsg,
                        {GetLocalStr("SHORTAGE_FRIENDPOINT", false, amount - held)});
    }
    return;
  }
  SendClaim(false, false);
}

void ThreeCardPicker::OnClaimDoubleMember() {
  // Free but not by ad, which sets it apart from the paid claim (neither) and the ad claim (both).
  SendClaim(true, false);
  if (father) father->OnMessage(nullptr, EPopupMsg::ShowAdRemovedToast, {"ChangeResultMulligan"});
}

void ThreeCardPicker::OnClaimAds() {
  // The claim is sent by the callback and not from here. It shares OnClaimTutorial because both
  // claims are free and count as by ad.
  AdManager::Instance().ShowAd("ChangeResultMulligan", BindWeak(&ThreeCardPicker::OnClaimTutorial));
}

void ThreeCardPicker::OnClaimTutorial() { SendClaim(true, true); }

// Holds only until the next UpdateButtons, which works out both buttons anew.
void ThreeCardPicker::ShowAdBtn() {
  btnMembership->SetActive(false);
  btnAds->SetActive(true);
}

// Returns at once while the picker still moves and fades, so the caller goes on meanwhile. Both
// tweens last equally long, so switching the node off when the fade ends does not cut the move
// short.
void ThreeCardPicker::Hide() {
  for (const Handle<MenuCardViewer>& view : list) {
    if (view) view->PauseAnimation();
  }
  Tween::MoveY(this, 200, kHideSeconds).Eased(Ease::OutSine);
  Tween::Alpha(this, 0, kHideSeconds).Eased(Ease::OutSine).OnComplete([this] { SetActive(false); });
}

float ThreeCardPicker::GetMultiplier(const List<double>& baseMultiplier, const List<Ref<CardInfo>>& cards,
                                     const List<int>& startingCards) {
  // Only the ids reach the rules, in the order of the cards.
  List<int> ids;
  for (const Ref<CardInfo>& card : cards) ids.Add(card->ID);
  return ThreeCardPickRules::Multiplier(baseMultiplier, ids, startingCards);
}

List<double> ThreeCardPicker::GetLimitedBaseMultiplier(const List<double>& baseMultiplier) {
  return ThreeCardPickRules::LimitedBaseMultiplier(baseMultiplier);
}
