/*
 * Plays the reveal of drawn cards and ends with the offer to draw again. Init starts the ShowTime
 * routine, which waits until Apply hands over the cards, lays them out face down, waits until all
 * are turned, pays out the bonus and reward pop-ups and finishes in EndPanel. A selection's offer
 * can also be shown at once by ShowSelectionGachaResult, which stops that routine, and be thrown
 * away by DiscardAllCards. The closing group doubles as the sign that the reveal is over: taps on
 * cards and closing wait for it. The functions in CardReveal take their widgets as arguments and
 * keep no state.
 */
#include "features/gacha/card_reveal.h"
#include "battle/model/card_info.h"
#include "core/math_util.h"
#include "core/record_copy.h"
#include "core/services/textures.h"
#include "data/master/const_value.h"
#include "data/master/enchant_event.h"
#include "data/master/gacha_table.h"
#include "data/master/general_reward.h"
#include "data/master/illustration_info.h"
#include "data/master/master_achievement.h"
#include "data/master/master_card.h"
#include "data/master/record_helpers.h"
#include "data/player/event_records.h"
#include "data/player/user_info.h"
#include "features/cards/card_menu/card_menu.h"
#include "features/cards/myth/myth_card_menu.h"
#include "features/gacha/card_get_view.h"
#include "features/gacha/card_reveal_shared.h"
#include "features/gacha/summon_stage.h"
#include "platform/widgets/controls.h"
#include "platform/widgets/input.h"
#include "platform/widgets/label.h"
#include "platform/widgets/sprite.h"
#include "ui/framework/display/text_effects.h"
#include "ui/framework/rewards/tooltip.h"
#include "ui/framework/stacking_request.h"
#include "ui/widgets/cards/card_illustration.h"
#include "ui/widgets/cards/menu_card_viewer.h"
#include "ui/widgets/cards/skill_box.h"
#include "ui/widgets/optional_widgets.h"

using namespace CardReveal;
using ClientUtil::GetLocalStr;

namespace {

constexpr Color kWhite{1, 1, 1, 1};
constexpr Color kGreen{0, 1, 0, 1};
constexpr float kSelectionCloseX = -180;  // from the middle: left of the selection's buttons, which stand right of it

// The card layout and the scale of each card, by the number of cards.
struct Layout {
  // A pointer to a member of the view, so the table can name a root without having a view;
  // LayOutCards and LayoutFor apply it to their own.
  Handle<Node> CardGachaGetView::* root;
  float scale;
};
Layout LayoutOf(int count) {
  switch (count) {
    case 1: return {&CardGachaGetView::resultPosOne, 1};
    case 2: return {&CardGachaGetView::resultPosTwo, 1.17f};
    case 10: return {&CardGachaGetView::resultPosTen, 1};
    case 11: return {&CardGachaGetView::resultPosElven, 0.95f};
    case 12: return {&CardGachaGetView::resultPosTwelve, 0.95f};
    // Any count without a layout of its own uses the nine places: five cards take the first five.
    default: return {&CardGachaGetView::resultPosNine, 1};
  }
}

int HighestTier(const List<Ref<GachaCardInfo>>& cards) {
  // Starts at 0, which is also the answer for an empty list.
  int tier = 0;
  for (const Ref<GachaCardInfo>& card : cards) tier = std::max(tier, card->ci->tier());
  return tier;
}

}  // namespace

namespace CardReveal {

void ShowPrice(const Handle<Label>& label, const Handle<Sprite>& icon, const Ref<GachaShopPrice>& shop, GachaType type,
               const List<Ref<GeneralReward>>& price) {
  // The price must have at least one entry. Only the first is shown, even when there are more.
  label->SetText(Format("{0}", price[0]->RewardValue));
  // White is kept for the plain case, a single entry in the shop's usual currency. Anything else,
  // such as another currency or a price of several parts, is green.
  label->color = price.Count() == 1 && price[0]->RewardType == shop->GetGachaCurrencyType(type) ? kWhite : kGreen;
  icon->SetSprite(price[0]->RewardType);
}

// Returns the price it showed, so the caller can check the same one when the player draws again.
// An empty price hides the number and its icon and shows the summon text instead.
List<Ref<GeneralReward>> ShowAgainOffer(const AgainOffer& offer, const Ref<UserInfo>& user,
                                        const Ref<CardGachaShop>& shop, GachaType type, int drawn) {
  const List<Ref<GeneralReward>> price = user->GetGachaPrice(shop, type);
  const bool priced = !price.Empty();
  ShowIfBound(offer.price, priced);
  ShowIfBound(offer.priceIcon, priced);
  ShowIfBound(offer.summonText, !priced);
  if (!priced) {
    offer.title->SetText(type == GachaType::Single ? GetLocalStr("CARD_GACHA_SINGLE_NAME")
                                                   : FormatLocal("CODE_SUMMON_COUNT_MULTI", drawn));
  } else {
    ShowPrice(offer.price, offer.priceIcon, shop, type, price);
    offer.title->SetText(GetLocalStr(shop->GetGachaCountTitle(type)));
  }
  if (shop->ChanceType == "EventGacha") {
    const int left = user->EventGacha ? user->EventGacha->GetRemainCount(user) : 0;
    ShowIfBound(offer.eventCount, left > 0);
    // The count shows whole tens, at most 99: 35 left reads 3, and 1200 left reads 99.
    if (offer.eventCountNum) offer.eventCountNum->SetText(ToText(std::min(left / 10, 99)));
    // The button is only ever hidden here, never shown, so a caller that hid it before keeps it
    // hidden.
    if (left < 1) ShowIfBound(offer.button, false);
  } else {
    ShowIfBound(offer.eventCount, false);
  }
  return price;
}

void PlaceCloseButton(const Handle<Node>& buttons, float besideX) {
  const Handle<Node> close = buttons ? buttons->Find("close") : nullptr;
  if (!close) return;
  // Only buttons switched on count, so this must run after the others have been shown or hidden.
  // With none beside it the close button goes to the middle.
  const bool beside =
      buttons->Children().Any([&](const Handle<Node>& button) { return button != close && button->IsActive(); });
  close->SetLocalX(beside ? besideX : 0);
}

// Fills the panel from one of two sets of counters. The legend guarantee goes before the pickup
// one when a shop has both; a shop with neither hides the panel.
void ShowGuarantees(const GuaranteePanel& panel, const UserInfo& user, const CardGachaShop& shop) {
  const ConstValue& rules = *MasterTable::Const();
  const auto overlap = [&panel](int count, int goal) {
    // With a goal of 5, a count of 3 reads "3/5" and a count of 5 or more reads "MAX".
    panel.avoid->SetText(count < goal ? Format("{0}/{1}", count, goal) : "MAX");
    ShowIfBound(panel.avoidFull, count >= goal);
  };
  const auto gauge = [&panel](int count, int goal) {
    panel.count->SetText(Format("{0} / {1}", count, goal));
    // A goal of 0 would divide by zero, so the gauge then stays empty.
    panel.gauge->SetValue(goal > 0 ? static_cast<float>(count) / goal : 0, false);
  };
  const auto tooltips = [&panel](const char* guarantee, const char* avoid) {
    panel.tooltip->TOOLTIP_STRING = guarantee;
    if (panel.avoidTooltip) panel.avoidTooltip->TOOLTIP_STRING = avoid;
  };
  if (shop.LegendGuarentee) {
    tooltips("LEGEND_GUARANTEE_DESC", "NEW_LEGEND_GUARANTEE_DESC_2");
    overlap(user.LegendAvoidOverlapCount, user.TargetLegendAvoidOverlapCount);
    gauge(user.LegendGuaranteeCount, shop.LegendGuaranteeGoal());
    ShowIfBound(panel.pickupDue, false);
    ShowIfBound(panel.desc, true);
    ShowIfBound(panel.root, true);
  } else if (shop.ChanceType == "Pickup") {
    tooltips("LEGEND_GUARANTEE_PICKUP_DESC", "PICKUP_LEGEND_GUARANTEE_DESC");
    overlap(user.PickupAvoidOverlapCount, rules.MaxPickupAvoidOverlapCount);
    gauge(user.LegendGuaranteeCountForPickup, rules.LegendGuarenteeStandardForPickup);
    // Once the pickup count reaches its standard, the notice that it is due takes the place of the
    // description.
    const bool due = user.PickupGuaranteeCount >= rules.PickupGuarenteeStandard;
    ShowIfBound(panel.pickupDue, due);
    ShowIfBound(panel.desc, !due);
    ShowIfBound(panel.root, true);
  } else {
    ShowIfBound(panel.pickupDue, false);
    ShowIfBound(panel.desc, true);
    ShowIfBound(panel.root, false);
    // Without the panel the again button returns to its parent's origin.
    if (panel.againButton) panel.againButton->SetLocalPosition({0, 0, 0});
  }
}

Ref<CardInfo> HeldForm(const UserInfo& player, const Ref<CardInfo>& drawn) {
  const Ref<CardInfo> held = player.GetCardInfo(drawn->ID);
  // A card not held, or held at the same plus, needs no change, and the drawn record itself is
  // returned.
  if (!held || held->Plus == drawn->Plus) return drawn;
  // The rows still show the drawn card, so the held plus is written into a copy. The drawn card
  // keeps the plus it came with, which the reveal reads to tell new heroes.
  const Ref<CardInfo> card = Util::DeepCopy(drawn);
  card->Plus = held->Plus;
  card->ResetStat();
  card->UpdateBasicInfo(0, false);
  return card;
}

// The card is named by its master ID, so the reward carries the hero and not this copy's plus.
Value HeroReward(const CardInfo& card) { return Value(New<GeneralReward>("Card", card.MasterCardID)); }

// The lists are taken by value because the routine pauses between pop-ups: a reference could
// outlive the caller's list.
Routine ShowDrawRewards(PopupListener father, List<Value> rewards, List<Value> pieces,
                        std::optional<List<Value>> eventPieces, List<Ref<CardInfo>> newHeroes) {
  for (const Value& entry : rewards) {
    if (!entry.IsMap()) continue;
    // Of the extra rewards only entries with one of these two keys get a pop-up, each its own and
    // one after another. Other entries are passed over.
    if (entry.AsMap().Contains("MythGachaCounter") || entry.AsMap().Contains("DungeonEventToken")) {
      co_await ClientUtil::ShowRewardPopup(father, List<Value>{entry});
    }
  }
  List<Value> gained = newHeroes.Select([](const Ref<CardInfo>& hero) { return HeroReward(*hero); });
  // New heroes and pieces share one pop-up, the heroes first.
  gained.AddRange(pieces);
  if (!gained.Empty()) co_await ClientUtil::ShowRewardPopup(father, gained);
  if (eventPieces && !eventPieces->Empty()) {
    co_await ClientUtil::ShowRewardPopup(father, *eventPieces, GetLocalStr("TITLE_FOUND_IT"));
  }
}

void TakeScreen(ScenePopupController& reveal) {
  reveal.SendToFather(EPopupMsg::HideBackBtn);
  reveal.SendToFather(EPopupMsg::EmersiveOn);
  reveal.Request(New<CameraBlurRequest>(false));
  reveal.Request(New<HighlightCameraRequest>(true, "MainCardTableHighlight", kHighlightDepth));
}

bool OffersAgain(const Ref<CardGachaShop>& shop) {
  // Both currencies must be other than "Time": a shop where either is paid in time gets no paid
  // draw again. No shop means no offer.
  return shop && shop->CurrencyType1 != "Time" && shop->CurrencyType10 != "Time";
}

Routine ShowNewTitle(PopupListener father, Ref<MasterCard> card) {
  // The card must have a title record. Ask BringsTitle first, which tests for it.
  co_await ClientUtil::ShowRewardPopup(father, New<GeneralReward>("UserTitle", card->TitleInfo->ID), card->Name);
}

bool BringsTitle(const MasterCard& card) { return card.TitleInfo && card.TitleInfo->Type == "NewCard"; }

}  // namespace CardReveal

void CardGachaGetView::OnCreate() {
  // The place the scene gives the close button is noted before anything moves it; PlaceCloseButton
  // brings it back there when other buttons stand beside it.
  if (const Handle<Node> close = closeButtons->GetNode()->Find("close")) closeBesideX = close->LocalPosition().x;
  // The layout roots are switched off, as only their places and their children's are used to set
  // the cards.
  for (const auto& root : {resultPosOne, resultPosTwo, resultPosNine, resultPosTen, resultPosElven, resultPosTwelve})
    ShowIfBound(root, false);
  ShowIfBound(freeGachaAgainBtn, false);
  ShowIfBound(skillTemplate, false);
  // Two boxes are made once from the hidden template, before their container is laid out.
  for (int i = 0; i < 2; ++i) createdSkillBoxes.Add(Instantiate(skillTemplate, newCardSkills));
  newCardSkills->Reposition();
  for (const auto& node : {closeGroup, flipAllGroup, highlightRoot, newCardRoot}) ShowIfBound(node, false);
  ShowIfBound(newCardSkills, false);
  ShowIfBound(cardIllustration, false);
}

void CardGachaGetView::OnDestroy() {
  SummonStage* stage = SummonStage::Current();
  // The stage is ended here unless that was already done or the cards are being discarded.
  if (stage && !endedStage && !discarding) stage->OnEnd();
}

void CardGachaGetView::Init(const Ref<UserInfo>& player, const Ref<CardGachaShop>& shop, GachaType type) {
  user = player;
  msi = shop;
  gachaType = type;
  ShowIfBound(gachaAgainBtn, OffersAgain(msi));
  // Started under a name so that ShowSelectionGachaResult can stop it. It waits for cards, so
  // Apply may come any time later.
  StartRoutine(ShowTime(), "ShowTime");
  TakeScreen(*this);
}

void CardGachaGetView::Apply(List<Ref<GachaCardInfo>> drawn, bool bonus, List<Value> pieces, List<Value> extra,
                             std::optional<List<Value>> eventPieces) {
  if (msi && msi->CurrencyType1 == "Time") {
    if (freeGachaIcon) freeGachaIcon->SetSprite(user->GetMembershipBonusIcon("button_icon_8", ""));
    // A shop paid in time offers its free draws here, while OffersAgain keeps the paid button
    // hidden.
    const int left = msi->GetRemainFreeGachaCount(user);
    ShowIfBound(freeGachaAgainBtn, left > 0);
    freeGachaCount->SetText(ToText(left));
  }
  // Filling the cards lets ShowTime go on. It looks once a frame, so the fields below are set
  // before it reads them. With an empty list it keeps waiting.
  cards = std::move(drawn);
  matchingBonus = bonus;
  cardPieces = std::move(pieces);
  rewards = std::move(extra);
  eventCardPieces = std::move(eventPieces);
}

Handle<Node> CardGachaGetView::LayoutFor(int count) const { return this->*LayoutOf(count).root; }

List<Handle<UIListItemGachaCard>> CardGachaGetView::Rows() const {
  // Rows switched off are left out; only those showing a card of this draw count.
  return cardList->GetAllItems<UIListItemGachaCard>().Where(
      [](const Handle<UIListItemGachaCard>& row) { return row->IsActive(); });
}

void CardGachaGetView::SetDimmer(float alpha) { blockerWidget->SetAlpha(alpha); }

Routine CardGachaGetView::ShowTime() {
  // While this is set, ReqClose will not turn the cards over, since they are not in place yet.
  isSummoning = true;
  SoundManager::Instance()->BGMFadeOut(kMusicFadeFrames);
  SetDimmer(0.01f);
  for (const auto& node : {closeGroup, flipAllGroup, highlightRoot, newCardRoot}) ShowIfBound(node, false);
  ShowIfBound(newCardSkills, false);
  ShowIfBound(cardIllustration, false);
  SummonStage* stage = useStage ? SummonStage::Current() : nullptr;
  if (stage) stage->EffectOff();
  co_await Seconds(0.5f);
  while (cards.Empty()) co_await NextFrame();

  const int highest = HighestTier(cards);
  // The stage is fetched again because it may have changed or gone during the waits above.
  if ((stage = useStage ? SummonStage::Current() : nullptr)) co_await stage->SummonStart(cards.Count(), highest);
  if (!soundSummonByTier.Empty()) {
    // Tiers beyond the list use its last sound: with four sounds, tier 5 plays the one at index 3.
    SoundManager::Instance()->PlaySfx(soundSummonByTier[std::min(highest, soundSummonByTier.Count() - 1)]);
  }
  const List<Handle<UIListItemGachaCard>> rows = LayOutCards();
  co_await Seconds(0.33f);

  isSummoning = false;
  Tween::Number(this, 0, 1, 1, [this](float value) { SetDimmer(value * kDimmed); });
  if (rows.Count() == 1) Request(New<CameraRequest>(CamPos::GachaOne, 1));
  // A single card stands in the middle, so its buttons sit just below it; several cards fill the
  // screen and push them to the bottom edge.
  closeButtons->anchors = Anchors::Parse(rows.Count() == 1 ? "center 0 -208" : "bottom 24");
  if (flipAllBtn) flipAllBtn->anchors = Anchors::Parse(rows.Count() == 1 ? "center 0 -208" : "bottom 52");
  ShowIfBound(flipAllGroup, true);
  // Looked at anew each frame. The reveal goes on only when every card is turned and nothing else
  // holds it through waiting.
  while (waiting || Rows().Any([](const Handle<UIListItemGachaCard>& row) { return !row->flipped; })) {
    co_await NextFrame();
  }
  ShowIfBound(flipAllGroup, false);
  if (rows.Count() == 1) rows[0]->ShowName(true);

  co_await ShowSameHeroBonus();
  for (const Handle<UIListItemGachaCard>& row : Rows()) row->ShowHeroPiece();
  // A card drawn alone is named under it; the new heroes of several are named with the pieces. A selection's offer is
  // no gain yet: it comes with no pieces and names nothing as received, since it may still be thrown away; its cards
  // mark the pieces of their copies, and a card's tap names its hero.
  List<Ref<CardInfo>> newHeroes;
  for (const Ref<GachaCardInfo>& card : cards) {
    // A plus of 0 marks a hero new to the player. A card drawn alone already has its name shown by
    // the step above, so it is not listed again.
    if (!IsSelection() && rows.Count() > 1 && card->ci->Plus == 0) newHeroes.Add(card->ci);
  }
  co_await ShowDrawRewards(this, rewards, cardPieces, eventCardPieces, newHeroes);
  for (const Ref<GachaCardInfo>& card : cards) {
    const Ref<MasterCard> master = card->ci->GetMasterCard();
    // Titles come last and one at a time. The test also ensures the title record that ShowNewTitle
    // reads.
    if (card->ci->Plus == 0 && BringsTitle(*master)) co_await ShowNewTitle(this, master);
  }
  co_await EndPanel();
}

// The cards fly face down to the places of their layout. Gives their rows.
List<Handle<UIListItemGachaCard>> CardGachaGetView::LayOutCards() {
  cardList->Apply(cards);
  cardPosMap.Clear();
  const Layout layout = LayoutOf(cards.Count());
  const Handle<Node> root = this->*layout.root;
  const List<Handle<UIListItemGachaCard>> rows = Rows();
  for (int i = 0; i < rows.Count(); ++i) {
    const Handle<UIListItemGachaCard>& row = rows[i];
    row->CreateBeforeFlipEffect();
    // A single card goes to the layout's own place; the others to the layout's children.
    const Handle<Node> slot = rows.Count() == 1 ? root : root->Children().GetOr(i);
    const Vec3 place = slot ? slot->WorldPosition() : root->WorldPosition();
    // The places lie under other nodes, so each goes through world space into the space of the
    // row's parent, where the move takes place.
    const Vec3 local = row->GetNode()->Parent()->ToLocal(place);
    const float scale = rows.Count() == 1 ? row->GetNode()->LocalScale().x : layout.scale;
    if (rows.Count() == 1) {
      // A single card keeps its size and glides to its place.
      Tween::Move(row, local, 1).Delay(0.33f);
      if (row->heroPieceTooltip) row->heroPieceTooltip->GetNode()->SetLocalScale(Vec3{0.55f, 0.55f, 1});
    } else {
      // A random unit from 0 to 1 gives a delay of 0.225 to 0.275 seconds, so the cards do not all
      // set off together.
      const float delay = 0.25f + static_cast<float>(Util::RandomUnit() * 0.05 - 0.025);
      Tween::Move(row, local, 0.25f).Eased(Ease::OutBack).Delay(delay);
      // Cards start at half size and grow in flight: in the layout for two, from 0.585 to 1.17.
      row->GetNode()->SetLocalScale(Vec3{scale / 2, scale / 2, 1});
      Tween::Scale(row, scale, 0.25f).Eased(Ease::OutBack).Delay(delay);
      if (layout.scale > 1 && row->heroPieceTooltip) {
        // The tooltip is shrunk by the card's enlargement, 1 / 1.17 or about 0.85, so it shows at
        // its usual size.
        row->heroPieceTooltip->GetNode()->SetLocalScale(Vec3{1 / layout.scale, 1 / layout.scale, 1});
      }
    }
    // Each resting place is kept by the row's index, in the parent's space.
    cardPosMap.Set(row->GetIndex(), local);
  }
  return rows;
}

// The bonus for the same hero drawn more than once: each such hero's copies show their count, then its reward.
Routine CardGachaGetView::ShowSameHeroBonus() {
  Map<int, int> copies;
  // A hero counts by its master ID, whatever the plus of each copy.
  for (const Handle<UIListItemGachaCard>& row : Rows()) copies.GetOrAdd(row->data->ci->MasterCardID) += 1;
  const bool anySame = copies.Values().Any([](int count) { return count >= 2; });
  if (matchingBonus && anySame) {
    for (const Handle<UIListItemGachaCard>& row : Rows()) {
      // The cards take no taps while the bonuses play; all are released again after the last one.
      if (row->button) row->button->SetInteractable(false);
    }
    co_await Seconds(0.75f);
    List<int> handled;
    for (const Handle<UIListItemGachaCard>& row : Rows()) {
      const int master = row->data->ci->MasterCardID;
      const int count = copies.GetOr(master);
      // The first copy deals with its whole group. Three copies of one hero and two of another
      // give two rounds, not five.
      if (count < 2 || handled.Contains(master)) continue;
      handled.Add(master);
      const Ref<GachaBonus> bonus = Tables().GachaBonus.Find([&](const Ref<GachaBonus>& candidate) {
        // The count must match exactly, not just be reached: four copies find nothing in a table
        // with entries for two and three only.
        return candidate->Tier == row->Tier() && candidate->Count == count;
      });
      if (!bonus) continue;
      for (const Handle<UIListItemGachaCard>& same : Rows()) {
        if (same->data->ci->MasterCardID == master) same->ShowSameCount(bonus);
      }
      co_await Seconds(1);
      co_await ClientUtil::ShowRewardPopup(
          this, bonus->Reward.Select([](const Ref<GeneralReward>& reward) { return Value(reward); }),
          FormatLocal("POPUP_SAME_CARD_REWARD", GetLocalStr(Format("SCNDT_Tier{0}", row->Tier())), count));
      co_await NextFrame();
    }
    for (const Handle<UIListItemGachaCard>& row : Rows()) {
      if (row->button) row->button->SetInteractable(true);
    }
  } else {
    // The same pause as before the bonuses, so what follows keeps its pace without them.
    co_await Seconds(0.75f);
  }
}

bool CardGachaGetView::IsSelection() const { return msi && msi->ChanceType == "SelectionGacha"; }

Routine CardGachaGetView::EndPanel() {
  // A selection is not settled yet: the panel shrinks to leave room for the choice, no new draw is
  // offered, and the blocker stops taking touches so that they can reach what lies behind it.
  const bool selection = IsSelection();
  if (selection) {
    Tween::Scale(rootPanel, 0.9f, 0.5f);
    CloseBesideTheSelection();
    ShowIfBound(gachaAgainBtn, false);
    blockerWidget->touchable = false;
    SendToFather(EPopupMsg::SelectionGachaFinished);
  } else {
    customClose = false;
    SendToFather(EPopupMsg::UpdateBackBtn);
  }
  SendToFather(EPopupMsg::NewUserInfoReceived);
  SendToFather(EPopupMsg::EmersiveOff);
  // From here on IsFinished holds, cards open their menus on a tap and the view may close.
  ShowIfBound(closeGroup, true);
  // The rest of the game is told of each card as the player now holds it, not as it was drawn.
  for (const Ref<GachaCardInfo>& card : cards) SendToFather(EPopupMsg::CardInfoUpdated, {HeldForm(*user, card->ci)});

  if (msi) {
    // Kept for OnGachaAgain, which checks the same price that is shown here.
    price = ShowAgainOffer({gachaPrice, gachaPriceIcon, gachaAgainSummonText, gachaAgainTitle, gachaAgainCount,
                            gachaAgainCountNum, gachaAgainBtn},
                           user, msi, gachaType, cards.Count());
    ShowGuarantees({gaurenteeRoot, gachaDesc, pickupGaurantee, legendGaurentee, legendGaurenteeGauge, gaurenteeTooltip,
                    legendAvoidOverlap, legendAvoidOverlapFull, avoidOverlapTooltip, gachaAgainBtn},
                   *user, *msi);
  }
  // Must follow the offer above, which may hide the again button and leave the close button alone
  // in its row.
  if (!selection) PlaceCloseButton(closeButtons->GetNode(), closeBesideX);
  SendToFather(EPopupMsg::ShowLeftSideButton, {true});
  // Nothing here waits, but ShowTime awaits this function, and co_return is what makes it a
  // routine.
  co_return;
}

bool CardGachaGetView::IsFinished() const { return closeGroup->IsActive(); }

void CardGachaGetView::ReqClose() {
  const bool faceDown = Rows().Any([](const Handle<UIListItemGachaCard>& row) { return !row->flipped; });
  // A request to close with cards still face down turns them all instead. During the flight, or
  // while something is waiting, it does neither; closing itself needs the closing group.
  if (faceDown && !waiting && !isSummoning && !cards.Empty()) return FlipAll();
  if (closeGroup->IsActive()) ScenePopupController::ReqClose();
}

void CardGachaGetView::Close() {
  ScenePopupController::Close();
  // Brings back the music that ShowTime faded out.
  SoundManager::Instance()->BGMFadeIn(kMusicFadeFrames);
  // Once the view's own pictures have gone with its scene.
  Scenes::AfterUnload(ClientUtil::ReleaseUnusedPictures);
}

void CardGachaGetView::OnClick(const Handle<UIListItemGachaCard>& row) {
  if (!closeGroup->IsActive() || !row) return;
  const Ref<CardInfo> card = row->data->ci;
  const Ref<UserInfo> player = user;
  // All the menu needs is taken from the row now and passed by value, since the scene is ready
  // only later.
  const Handle<Node> from = row->cardViewer->GetNode();
  const int trSkill = row->cardViewer->GetTrSkillIdx();
  const int sort = minSortOrder + 100;
  // Cards of tier 4 and above have a menu of their own, which takes no transcendence skill.
  if (card->tier() >= 4) {
    ClientUtil::LoadScene<MythCardMenu>(
        "MythCardMenu",
        [player, card, from, sort](Handle<MythCardMenu> menu) {
          menu->SetSort(sort);
          menu->Open(player, card, from);
          menu->ShowBackground();
        },
        this);
    return;
  }
  ClientUtil::LoadScene<CardMenu>(
      "CardMenu",
      [player, card, from, sort, trSkill](Handle<CardMenu> menu) {
        menu->SetSort(sort);
        menu->Open(player, card, from, trSkill, {}, -1);
      },
      this);
}

// A draw without a price asks the page for it all the same: the page decides.
void CardGachaGetView::OnGachaAgain() {
  ShortagePrompt prompt{.listener = Handle<CardGachaGetView>(this).Lock(), .fromGacha = true};
  prompt.sortingOrder = prompt.depth = prompt.layer = kUnchanged;
  // With a price, only its first entry is checked. If the player cannot pay, the view stays open
  // and no draw is asked for.
  if (!price.Empty() && !user->OnUsing(price[0]->RewardType, price[0]->RewardValue, prompt)) return;
  // The request goes out before Close, while the view is still there to send it.
  Send(EPopupMsg::GachaAgain, {gachaType});
  Close();
}

void CardGachaGetView::OnGachaFree() {
  Send(EPopupMsg::FreeGachaAgain, {gachaType});
  Close();
}

void CardGachaGetView::OnMessage(const Ref<IPopup>& sender, EPopupMsg msg, const List<Value>& param) {
  if (sender && sender->GetName() == "ShopMenu") {
    // The view hides under the shop menu and returns after it; the base class still gets the
    // message in either case.
    if (msg == EPopupMsg::Opened) GetNode()->SetActive(false);
    if (msg == EPopupMsg::Closed) GetNode()->SetActive(true);
  }
  ScenePopupController::OnMessage(sender, msg, param);
}

void CardGachaGetView::ShowSelectionGachaResult(const Ref<UserInfo>& player, List<Ref<GachaCardInfo>> offered) {
  user = player;
  // The offer is shown finished, so the routine must not go on to lay out and reveal these cards.
  // Stopped midway it cannot clear its own flag, hence the next line.
  StopRoutine("ShowTime");
  isSummoning = false;
  cards = std::move(offered);
  cardList->Apply(cards);
  cardPosMap.Clear();
  const Handle<Node> root = resultPosTen;
  const List<Handle<UIListItemGachaCard>> rows = Rows();
  for (int i = 0; i < rows.Count(); ++i) {
    const Handle<UIListItemGachaCard>& row = rows[i];
    row->cardViewer->ImmidateFlip(true);
    // The picture, the row's flag and the list of flipped cards are set together, so the row
    // counts as turned everywhere, as after a real flip.
    row->flipped = true;
    flipCards.Add(row->GetIndex());
    row->CreateAfterFlipEffect();
    const Handle<Node> slot = root->Children().GetOr(i);
    const Vec3 local = row->GetNode()->Parent()->ToLocal(slot ? slot->WorldPosition() : root->WorldPosition());
    row->GetNode()->SetLocalPosition(local);
    cardPosMap.Set(row->GetIndex(), local);
  }
  ShowIfBound(closeGroup, true);
  for (const auto& node : {pickupGaurantee, gaurenteeRoot, flipAllGroup, gachaAgainBtn}) ShowIfBound(node, false);
  // The same size EndPanel shrinks the panel to, here at once and without the movement.
  rootPanel->SetLocalScale(Vec3{0.9f, 0.9f, 1});
  CloseBesideTheSelection();
  blockerWidget->touchable = false;
  SetDimmer(kDimmed);
  SendToFather(EPopupMsg::SelectionGachaFinished);
}

// A selection's offer closes at the left of the selection's own two buttons, in their row at the foot of the screen.
void CardGachaGetView::CloseBesideTheSelection() {
  closeButtons->anchors = Anchors::Parse("bottom 16");
  if (const Handle<Node> close = closeButtons->GetNode()->Find("close")) close->SetLocalX(kSelectionCloseX);
}

void CardGachaGetView::DiscardAllCards() {
  // Set before the routine starts, so that OnDestroy leaves the stage alone however the view goes.
  discarding = true;
  StartRoutine(Discard(), "Discard");
}

Routine CardGachaGetView::Discard() {
  // With the closing group gone the cards no longer open menus, and the blocker takes touches
  // again until the end.
  ShowIfBound(closeGroup, false);
  blockerWidget->touchable = true;
  SendToFather(EPopupMsg::HideBackBtn);
  Tween::Number(this, 1, 0, 0.25f, [this](float value) { SetDimmer(value * kDimmed); });
  for (const Handle<UIListItemGachaCard>& row : Rows()) {
    // Up to 0.075 seconds of delay. Each card turns after its delay, leaves 0.2 seconds later and
    // flies for 0.5, so the last one lands by 0.775 seconds, just before the rows are hidden at
    // 0.8.
    const float delay = static_cast<float>(Util::RandomUnit() * 0.075);
    Tween::Move(row, row->GetNode()->Parent()->ToLocal(discardPos->WorldPosition()), 0.5f)
        .Eased(Ease::InBack)
        .Delay(delay + 0.2f);
    After(delay, [row] {
      // The row may be gone when the delay runs out.
      if (!row) return;
      row->StopFloating();
      row->cardViewer->StartFlip(false);
      row->RemoveEffect();
    });
  }
  co_await Seconds(0.7f);
  if (discardEffTemplate) {
    const Handle<Node> effect = Instantiate(discardEffTemplate, discardPos);
    effect->SetActive(true);
  }
  co_await Seconds(0.1f);
  for (const Handle<UIListItemGachaCard>& row : Rows()) row->SetActive(false);
  // Time for the discard effect to play out before the scene goes.
  co_await Seconds(1.5f);
  Close();
}

void CardGachaGetView::PlayAnimation(const Handle<MenuCardViewer>& viewer) {
  const Ref<CardInfo>& card = viewer->ci;
  // A viewer that holds no card plays nothing.
  if (!card) return;
  const Ref<CharacterData> character = FindByID(Tables().Character, card->GetMasterCard()->CharacterID);
  std::string clip = "skill";
  // Monsters play "skill" whatever their job. A card with no character record is treated like a
  // hero and goes by its job: 0 attacks, 2 defends, the others use "skill".
  if (!character || !character->IsMonster) {
    switch (static_cast<int>(card->jobCatagory())) {
      case 0: clip = "attack"; break;
      case 2: clip = "defence"; break;
      default: clip = "skill"; break;
    }
  }
  viewer->PlayAnimation(clip);
}
