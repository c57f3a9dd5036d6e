/*
 * Shows a large draw as one row per distinct card, or the result of a hero-piece synthesis in the
 * same rows. For a draw, Init starts the ShowTime routine, which waits until Apply has grouped the
 * drawn cards into infoList; it then plays the summon, reveals the rows, goes through rewards and
 * titles, and only then allows closing and fills the offer to draw again. A synthesis result stops
 * that routine and runs the shared row reveal directly. Each late frame also fits the rows' lower
 * edge to the table behind them.
 */
#include "battle/model/card_info.h"
#include "data/master/enchant_event.h"
#include "data/master/master_card.h"
#include "data/master/record_helpers.h"
#include "data/player/event_records.h"
#include "data/player/user_info.h"
#include "features/cards/myth/myth_card_menu.h"
#include "features/gacha/card_reveal.h"
#include "features/gacha/card_reveal_shared.h"
#include "features/gacha/gacha_brag_popup.h"
#include "features/gacha/summon_stage.h"
#include "platform/render/camera.h"
#include "platform/widgets/layouts.h"
#include "ui/framework/display/text_effects.h"
#include "ui/framework/rewards/tooltip.h"
#include "ui/widgets/cards/card_illustration.h"
#include "ui/widgets/cards/skill_box.h"
#include "ui/widgets/optional_widgets.h"

using namespace CardReveal;
using ClientUtil::GetLocalStr;

namespace {

// The rows that stand in view before the list scrolls: the pinning of the newest rows and the dragging count them.
constexpr int kRowsInView = 10;
constexpr float kAboveTheTable = 8;  // between the last row and the table's foot
// Subtracted from the rows' foot to place bottomLine: a foot of 210 puts the line at 204.
constexpr float kLineBelowRows = 6;

}  // namespace

void UIList_CardSummonResultBar::OnCreate() { ActiveRoot->SetActive(false); }

void UIList_CardSummonResultBar::Apply(const Ref<CardGachaResultInfo>& info) {
  UIListItem::Apply(info);
  newEff->Apply("New");
  newEff->SetActive(info->IsNew);
  LBName->SetText(info->GetName());
  const Ref<MasterCard> card = info->GetMasterData();
  // A single copy of a new card became the card itself, so it has no pieces to show.
  rewardRoot->SetActive(card && (!info->IsNew || info->Count > 1));
  if (card) {
    rewardIcon->SetSprite(card->HeroPieceSpriteName());
    // With HeroPiece 10 and three copies, a new card shows 20, because its first copy is the card,
    // and one already held shows 30.
    SetRewardValue(card->HeroPiece * (info->IsNew ? info->Count - 1 : info->Count));
  }
}

void UIList_CardSummonResultBar::Show() { ActiveRoot->SetActive(true); }

void UIList_CardSummonResultBar::SetRewardValue(int pieces) { rewardValue->SetText(Format("{0}", pieces)); }

void CardGachaGetListView::Init(const Ref<UserInfo>& player, const Ref<CardGachaShop>& shop, GachaType type) {
  user = player;
  msi = shop;
  gachaType = type;
  // The text key is built from the enum's name, as in CARD_GACHA_MULTI100_TITLE, so each type used
  // here needs a text under such a key.
  title->SetText(GetLocalStr("CARD_GACHA_" + Text::ToUpper(EnumName(type)) + "_TITLE"));
  ShowIfBound(gachaAgainBtn, OffersAgain(msi));
  // ShowSynthesisResult stops the routine by this name; the two strings must match.
  StartRoutine(ShowTime(), "ShowTime");
  TakeScreen(*this);
}

// Entries keep the order in which each card first appears: a draw of A, B, A gives A with Count 2,
// then B with Count 1. Filling infoList is what lets the waiting ShowTime go on.
void CardGachaGetListView::Apply(List<Ref<GachaCardInfo>> drawn, List<Value> pieces, List<Value> extra,
                                 std::optional<List<Value>> eventPieces) {
  List<Ref<CardGachaResultInfo>> list;
  for (const Ref<GachaCardInfo>& card : drawn) {
    const int master = card->ci->MasterCardID;
    if (list.Any([&](const Ref<CardGachaResultInfo>& entry) { return entry->MasterID == master; })) continue;
    const auto entry = New<CardGachaResultInfo>();
    entry->MasterID = master;
    entry->Count = drawn.Count([&](const Ref<GachaCardInfo>& one) { return one->ci->MasterCardID == master; });
    // One copy with Plus 0 marks the whole entry as new, wherever it lies in the draw.
    entry->IsNew =
        drawn.Any([&](const Ref<GachaCardInfo>& one) { return one->ci->MasterCardID == master && one->ci->Plus == 0; });
    list.Add(entry);
  }
  cards = std::move(drawn);
  cardPieces = std::move(pieces);
  rewards = std::move(extra);
  eventCardPieces = std::move(eventPieces);
  infoList = std::move(list);
}

Routine CardGachaGetListView::ShowTime() {
  SoundManager::Instance()->BGMFadeOut(kMusicFadeFrames);
  blockerWidget->SetAlpha(0.01f);
  for (const auto& node : {closeGroup, titleRoot, topUIRoot, bottomLine}) ShowIfBound(node, false);
  scrollView->SetActive(false);
  if (SummonStage* stage = SummonStage::Current()) stage->EffectOff();
  co_await Seconds(0.5f);
  while (infoList.Empty()) co_await NextFrame();
  int highest = 0;
  for (const Ref<GachaCardInfo>& card : cards) highest = std::max(highest, card->ci->tier());
  if (SummonStage* stage = SummonStage::Current()) co_await stage->SummonStart(cards.Count(), highest);
  for (const auto& node : {titleRoot, topUIRoot, bottomLine}) ShowIfBound(node, true);
  if (!soundSummonByTier.Empty()) {
    // Tiers beyond the list use its last sound: with four sounds, a highest tier of 5 plays index
    // 3.
    SoundManager::Instance()->PlaySfx(soundSummonByTier[std::min(highest, soundSummonByTier.Count() - 1)]);
  }
  cardList->Apply(infoList);
  Tween::Number(this, 0, 1, 1, [this](float value) { blockerWidget->SetAlpha(value * kDimmed); });
  scrollView->SetActive(true);
  co_await ShowRows(false);
  co_await Seconds(0.75f);
  // The list names every hero, the new ones marked: the pop-ups bring only what it does not show.
  co_await ShowDrawRewards(this, rewards, cardPieces, eventCardPieces);
  for (const Ref<CardGachaResultInfo>& entry : infoList) {
    const Ref<MasterCard> master = entry->GetMasterData();
    if (master && entry->IsNew && BringsTitle(*master)) co_await ShowNewTitle(this, master);
  }
  // Until here ReqClose does nothing, so the rows, reward pop-ups and titles cannot be cut short
  // by it. The flag is set before the back button's update is sent.
  canClose = true;
  customClose = false;
  SendToFather(EPopupMsg::UpdateBackBtn);
  SendToFather(EPopupMsg::NewUserInfoReceived);
  SendToFather(EPopupMsg::EmersiveOff);
  ShowIfBound(closeGroup, true);
  List<Value> updated;
  for (const Ref<CardGachaResultInfo>& entry : infoList) {
    // Every entry was built from cards, so a last copy is always found. The player's data takes
    // the held form first, and the message then carries those same cards.
    const Ref<GachaCardInfo> last =
        cards.FindLast([&](const Ref<GachaCardInfo>& one) { return one->ci->MasterCardID == entry->MasterID; });
    const Ref<CardInfo> card = HeldForm(*user, last->ci);
    user->ApplyUpdatedCard(card);
    updated.Add(card);
  }
  SendToFather(EPopupMsg::ManyCardInfoUpdated, {Value(updated)});  // the list is the message's one parameter
  if (msi) {
    // The returned price is kept because OnGachaAgain checks it before asking for the next draw.
    price = ShowAgainOffer({gachaPrice, gachaPriceIcon, gachaAgainSummonText, gachaAgainTitle, gachaAgainCount,
                            gachaAgainCountNum, gachaAgainBtn},
                           user, msi, gachaType, cards.Count());
    ShowGuarantees({gaurenteeRoot, gachaDesc, pickupGaurantee, legendGaurentee, legendGaurenteeGauge, gaurenteeTooltip,
                    legendAvoidOverlap, legendAvoidOverlapFull, avoidOverlapTooltip, gachaAgainBtn},
                   *user, *msi);
  }
  SendToFather(EPopupMsg::ShowLeftSideButton, {true});
  // Sent a second time because the player's cards were updated after the first.
  SendToFather(EPopupMsg::NewUserInfoReceived);
}

Routine CardGachaGetListView::ShowRows(bool synthesis) {
  scrollView->draggable = false;
  // Each row's content waits hidden, to be shown in its turn.
  const List<Handle<UIList_CardSummonResultBar>> rows =
      cardList->GetAllItems<UIList_CardSummonResultBar>().Take(infoList.Count());
  float delay = 0.33f;
  for (int i = 0; i < rows.Count(); ++i) {
    // A synthesis entry's Count is already the number of pieces, so it replaces the
    // copies-times-HeroPiece value that the row's Apply wrote. This has to come after
    // cardList->Apply.
    if (synthesis) rows[i]->SetRewardValue(infoList[i]->Count);
    rows[i]->Show();
    if (i > 10) scrollView->SetScrollFraction({0, 1});  // the newest rows stay in view
    co_await Seconds(delay);
    // The wait shrinks by 5% a row, from 0.33 s to just under 0.05 s after 37 rows, and then stays
    // there, so long lists speed up without the rows appearing all at once.
    if (delay > 0.05f) delay *= 0.95f;
  }
  scrollView->draggable = rows.Count() > 10;
  if (synthesis) ShowIfBound(synthesisCloseBtn, true);
}

void CardGachaGetListView::ShowSynthesisResult(List<Ref<CardGachaResultInfo>> results) {
  // Otherwise ShowTime, still waiting for infoList, would take these results for a draw and play
  // the summon.
  StopRoutine("ShowTime");
  title->SetText(GetLocalStr("DESC_GET_HEROPIECE"));
  if (summonTitle) summonTitle->SetText(GetLocalStr("RuneCompose"));
  ShowIfBound(closeGroup, false);
  for (const auto& node : {titleRoot, topUIRoot, bottomLine}) ShowIfBound(node, true);
  scrollView->SetActive(true);
  infoList = std::move(results);
  cardList->Apply(infoList);
  StartRoutine(ShowRows(true));
}

// The rows stand above what the home's table shows along its foot, wherever the screen's shape puts it, but never so
// high that fewer than the rows the list pins and drags by stand in view, nor lower than the scene puts them.
void CardGachaGetListView::OnLateFrame() {
  Widget* const rows = Widget::On(*scrollView->GetNode());
  const Handle<Node> area = scrollView->GetNode()->Parent();
  const Widget* const areaWidget = area ? Widget::On(*area) : nullptr;
  if (!rows || !areaWidget) return;
  // Read once, before this method first overwrites the anchor; a later reading would return its
  // own result instead of the scene's value.
  if (!sceneFoot_) sceneFoot_ = rows->anchors.bottom.absolute;
  float foot = *sceneFoot_;
  const SummonStage* const stage = SummonStage::Current();
  const std::optional<float> tableFoot = stage ? stage->FootTop() : std::nullopt;
  const List<Handle<UIListItemBase>> shown = cardList->GetAllItems();
  const Widget* const row = shown.Empty() ? nullptr : Widget::On(*shown[0]->GetNode());
  const Handle<Column> column = cardList->GetNode()->Get<Column>();
  if (tableFoot && row && column) {
    if (const std::optional<Vec2> at = Camera::Interface()->ScreenToLocal({0, *tableFoot}, *area)) {
      const Rect room = areaWidget->LocalRect();
      const float inView = kRowsInView * row->Height() + (kRowsInView - 1) * column->gap.y;
      const float highest = room.height - rows->anchors.top.absolute - inView;
      // With a room 1000 high, a top anchor of 100, rows of 60 and gaps of 10, ten rows need 690,
      // so highest is 210. A table foot at 250 asks for 258 and is held to 210; a scene foot of
      // 120 is lower, so 210 stands.
      foot = std::max(foot, std::min(at->y - room.Bottom() + kAboveTheTable, highest));
    }
  }
  if (rows->anchors.bottom.absolute == foot) return;
  rows->anchors.bottom.absolute = foot;
  if (Widget* const line = bottomLine ? Widget::On(*bottomLine) : nullptr) {
    line->anchors.bottom.absolute = foot - kLineBelowRows;
  }
}

void CardGachaGetListView::ReqClose() {
  if (canClose) ScenePopupController::ReqClose();
}

void CardGachaGetListView::OnGachaAgain() {
  ShortagePrompt prompt{.listener = Handle<CardGachaGetListView>(this).Lock()};
  prompt.sortingOrder = prompt.depth = prompt.layer = kUnchanged;
  // An empty price skips the check. When OnUsing returns false, nothing is sent and the reveal
  // stays open.
  if (!price.Empty() && !user->OnUsing(price[0]->RewardType, price[0]->RewardValue, prompt)) return;
  Send(EPopupMsg::GachaAgain, {gachaType});
  Close();
}
