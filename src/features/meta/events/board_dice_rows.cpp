/*
 * Places the board's tiles, shows a die's result and fills the rows for tiles and lap rewards. The
 * grid works out its ring around the centre and then shifts it into the layout's coordinates. The
 * rows choose what to show from the master record and the player's event, and a lap reward's
 * button passes its claim to the screen.
 */
#include "features/meta/events/board_dice_popup.h"

#include "ui/framework/lists/list_trackers.h"
#include "ui/framework/ui_infos.h"
#include "ui/widgets/ranks/rank_widgets.h"

#include "battle/model/card_info.h"
#include "core/record_copy.h"
#include "core/server_clock.h"
#include "core/time_text.h"
#include "data/client/rankings/pvp_season.h"
#include "data/master/const_value.h"
#include "data/master/general_reward.h"
#include "data/master/master_card.h"
#include "data/master/master_table.h"
#include "data/master/master_zudu_zorede.h"
#include "data/master/record_helpers.h"
#include "data/master/reward_text.h"
#include "data/player/event_records.h"
#include "data/player/user_event_rank_info.h"
#include "data/player/user_info.h"
#include "features/modes/rank/user_event_rank_menu.h"
#include "features/shop/shop_box.h"
#include "platform/device/preferences.h"
#include "platform/scene/attribute.h"
#include "platform/scene/tweener.h"
#include "platform/widgets/controls.h"
#include "platform/widgets/label.h"
#include "platform/widgets/sprite.h"
#include "ui/framework/display/switches.h"
#include "ui/framework/rewards/item_box.h"
#include "ui/framework/rewards/tooltip.h"
#include "ui/framework/screen.h"

// The board's pieces: the ring of tiles, a die and its roll, and the rows of the tiles and of the laps' rewards.

// ---- The ring ----

List<Vec2> ZuduZoredeGrid::RingPlaces(int count) const {
  List<Vec2> places;
  if (count < 1) return places;
  // Four sides share their corners, so a ring of n a side holds 4 * (n - 1) tiles. For 24 tiles
  // that gives 24 / 4 + 1 = 7, and 4 * 6 = 24.
  const int perSide = maxPerLine >= 1 ? maxPerLine : count / 4 + 1;
  // Half the distance between opposite corners: 7 tiles at 200 apart span 6 gaps, so the corners
  // lie 600 from the middle.
  const float hw = width * static_cast<float>(perSide - 1) / 2;
  const float hh = height * static_cast<float>(perSide - 1) / 2;
  const bool top = startPoint == StartPoint::LeftTop || startPoint == StartPoint::RightTop;
  const bool right = startPoint == StartPoint::RightTop || startPoint == StartPoint::RightBottom;
  Vec2 point{right ? hw : -hw, top ? hh : -hh};
  Vec2 step;
  const bool clockwise = rotationType == RotationType::Clockwise;
  for (int i = 0; i < count; ++i) {
    places.Add(point);
    // The direction changes only at a corner, and the first point is itself a corner, which sets
    // the first step. Clockwise from (-600, 600) the walk goes right by 200, reaches (600, 600)
    // after six steps and turns down.
    if (point.x == -hw && point.y == hh) {
      step = clockwise ? Vec2{width, 0} : Vec2{0, -height};
    } else if (point.x == hw && point.y == hh) {
      step = clockwise ? Vec2{0, -height} : Vec2{-width, 0};
    } else if (point.x == hw && point.y == -hh) {
      step = clockwise ? Vec2{-width, 0} : Vec2{0, height};
    } else if (point.x == -hw && point.y == -hh) {
      step = clockwise ? Vec2{0, height} : Vec2{width, 0};
    }
    point = point + step;
  }
  return places;
}

// The tiles' distances take the names that a widget gives its size.
bool ZuduZoredeGrid::SetAttribute(const SceneAttribute& attribute) {
  if (attribute.Is("width")) {
    width = attribute.AsFloat();
  } else if (attribute.Is("height")) {
    height = attribute.AsFloat();
  } else {
    return LayoutContainer::SetAttribute(attribute);
  }
  return true;
}

Vec2 ZuduZoredeGrid::Arrange(std::vector<Slot>& slots, std::optional<float>, std::optional<float>) {
  const List<Vec2> places = RingPlaces(static_cast<int>(slots.size()));
  if (places.Empty()) return {};
  // Must follow the same rule as RingPlaces, or the size and the places no longer fit together.
  const int perSide = maxPerLine >= 1 ? maxPerLine : static_cast<int>(slots.size()) / 4 + 1;
  // One spacing more than the corners span, which leaves half a spacing around the ring: 7 * 200 =
  // 1400 against 1200.
  const Vec2 used{width * static_cast<float>(perSide), height * static_cast<float>(perSide)};
  for (size_t i = 0; i < slots.size(); ++i) {
    // Moves the origin from the middle to the top left, with y still up. The corner at (-600, 600)
    // lands at (-600 + 700, 600 - 700) = (100, -100).
    slots[i].position = {places[static_cast<int>(i)].x + used.x / 2, places[static_cast<int>(i)].y - used.y / 2};
  }
  return used;
}

// ---- A die ----

std::string DiceResultView::FaceOf(int value) const { return diceResultTexture.GetOr(value - 1, ""); }

// Hides the face and the effects, so that Show can reveal them in turn.
void DiceResultView::Init() {
  diceResult->SetActive(false);
  OffAllEff();
}

void DiceResultView::OffAllEff() {
  if (diceResultEndEff) diceResultEndEff->SetActive(false);
  for (const Handle<Node>& effect : diceResultEff) {
    if (effect) effect->SetActive(false);
  }
}

// A value without a face of its own leaves the die blank rather than showing another number.
void DiceResultView::ShowNoAnim(int result) {
  const std::string face = FaceOf(result);
  diceResult->SetSprite(face);
  diceResult->SetActive(!face.empty());
}

// Starts the face's own effect at once and reveals the face after `delay` seconds. The effects
// stay on until OffAllEff or Init turns them off.
Routine DiceResultView::Show(int result, float delay) {
  if (const Handle<Node> effect = diceResultEff.GetOr(result - 1, Handle<Node>())) effect->SetActive(true);
  const std::string face = FaceOf(result);
  diceResult->SetSprite(face);
  // The last quarter second belongs to the end effect. A delay of 1 waits 0.75 and then 0.25; a
  // delay of 0.1 waits 0 and then 0.25, so the face never comes sooner than a quarter second.
  co_await Seconds(std::max(delay - 0.25f, 0.0f));
  if (diceResultEndEff) diceResultEndEff->SetActive(true);
  co_await Seconds(0.25f);
  diceResult->SetActive(!face.empty());
}

// ---- The rows ----

void UIListItem_ZuduZoredeTile::Apply(const Ref<MasterZuduZoredeTile>& tile) {
  UIListItem::Apply(tile);
  // An empty type marks a reward tile. The other three types each show their own root and hide the
  // reward box.
  startRoot->SetActive(tile->Type == "Start");
  forwardRoot->SetActive(tile->Type == "Forward");
  backwardRoot->SetActive(tile->Type == "Backward");
  reward->SetActive(tile->Type.empty());
  // The text key is built from the type, so "Forward" looks up "Event_Label_Forward" and fills in
  // the tile's value. A new type that isn't empty needs a text of that form.
  const std::string push = tile->Type.empty() ? "" : FormatLocal("Event_Label_" + tile->Type, tile->Value);
  lbForward->SetText(tile->Type == "Forward" ? push : "");
  lbBackward->SetText(tile->Type == "Backward" ? push : "");
  // The colour depends on the board of the player's current event; without a player the background
  // keeps the colour it has.
  const Ref<MasterZuduZorede> board = _userInfo ? _userInfo->CurZuduZoredeEvent->GetMasterData() : nullptr;
  if (board) background->SetColor(tile->GetTileColor(board));
  if (tile->Type.empty() && tile->Reward) reward->SetBox(tile->Reward);
}

void UIListItem_CycleReward::Apply(const Ref<CycleReward>& cycleReward) {
  UIListItem::Apply(cycleReward);
  cycleCnt->SetText(FormatLocal("CODE_NUM_OF_TIMES", cycleReward->CycleCnt));
  const bool takable = _userInfo && cycleReward->IsTakable(_userInfo);
  // Set on each Apply, which also undoes the disabling done by ClaimReward if the reward can still
  // be taken.
  reqRewardBtn->SetInteractable(takable);
  reqRewardBtn->SetActive(takable);
  // The button is already set by now, so a reward without prizes loses only its box.
  if (cycleReward->Rewards.Empty()) return reward->SetActive(false);
  reward->SetActive(true);
  reward->SetBox(cycleReward->Rewards.First());
  // The first prize stands for the whole reward, and it is marked as acquired when the player's
  // history holds this cycle count.
  reward->Acquired(_userInfo && _userInfo->CurZuduZoredeEvent->CycleRewardHistory.Contains(cycleReward->CycleCnt));
  // A box of several prizes lists them all when touched.
  const Ref<GeneralReward>& first = cycleReward->Rewards.First();
  if (first->RewardType == "RewardInfoBox" && reward->tooltip) {
    reward->tooltip->SetDesc(ClientUtil::GetRewardInfoBoxTooltip(first, cycleReward->Rewards));
    reward->tooltip->SetEnabled(true);
  }
}

void UIListItem_CycleReward::ClaimReward() {
  // Disabled before the claim goes out, so a second press can't send it again while the first is
  // being answered.
  reqRewardBtn->SetInteractable(false);
  // A screen set on the row wins over the one found among its parents; with neither, no claim is
  // sent.
  const Handle<ZuduZoredeEventPopup> screen = fahter ? fahter : GetInParents<ZuduZoredeEventPopup>();
  if (screen) screen->ClaimCycleReward(data);
}
