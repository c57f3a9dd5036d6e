/*
 * Runs the dice board event: a token moves round a ring of tiles, earning tile rewards and rewards
 * for completed cycles. Apply fills the screen once, and UserInfoUpdated redraws the lists, counts
 * and buttons whenever the player's data changes. A roll goes to the server first; its answer is
 * then either shown at once or replayed move by move by AnimRollDice, which takes its paths from
 * GetRoad. The player's board record is the shared state, and it already holds the result while
 * the replay still runs.
 */
#include "features/meta/events/board_dice_popup.h"

#include "data/player/refusal_text.h"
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
#include "data/player/event_records.h"
#include "data/player/user_event_rank_info.h"
#include "data/player/user_info.h"
#include "features/modes/rank/user_event_rank_menu.h"
#include "features/shop/shop_box.h"
#include "platform/device/preferences.h"
#include "platform/scene/tweener.h"
#include "platform/widgets/controls.h"
#include "platform/widgets/label.h"
#include "platform/widgets/sprite.h"
#include "ui/framework/characters/character_views.h"
#include "ui/framework/display/switches.h"
#include "ui/framework/rewards/item_box.h"
#include "ui/framework/rewards/tooltip.h"
#include "ui/framework/screen.h"

namespace {

constexpr const char* kEnterDateKey = "LastZuduZoredeEnterDate";
constexpr int kBadgeCap = 100;
constexpr float kPushToastWait = 0.35f;
constexpr float kStepTween = 0.1f;
constexpr float kStepWait = 0.2f;

// The day as the hub's button compares it: the universal date, written the same way.
std::string TodaysDateText() { return DateTime::UtcNow().ToString("MM/dd/yyyy"); }

// Callers read through the result unchecked, so the player must have a current board event before
// the screen is applied.
const Ref<ZuduZoredeEventInfo>& Board(const Ref<UserInfo>& user) { return user->CurZuduZoredeEvent; }

}  // namespace

// ---- The screen ----

int ZuduZoredeEventPopup::RemainToken() const { return Board(user)->RemainToken(); }

void ZuduZoredeEventPopup::Apply(const Ref<UserInfo>& player) {
  user = player;
  const Ref<ZuduZoredeEventInfo>& board = Board(user);
  if (board->StartDate > Util::GetServerTime()) Close();
  Preferences::SetString(kEnterDateKey, TodaysDateText());
  SetSkilAnim(skipAnim);
  rollDiceEff->SetActive(false);
  diceResult1->Init();
  diceResult2->Init();
  masterData = board->GetMasterData();
  masterTiles = board->GetTiles();
  FetchRankRecord();
  if (masterData) {
    title->SetText(GetLocalStr(masterData->Title));
    subTitle->SetText(GetLocalStr(masterData->SubTitle));
    for (const Handle<Picture>& picture : {charImg, shadowImg}) {
      if (picture && !masterData->CharImg.empty()) ClientUtil::LoadTexture("CharImg/" + masterData->CharImg, picture);
    }
    if (titleBackground && !masterData->TitleBG.empty()) ClientUtil::LoadTexture(masterData->TitleBG, titleBackground);
  }
  const Ref<MasterZuduZoredeTile> start = masterTiles.Find([](const auto& tile) { return tile->Type == "Start"; });
  // The start tile's reward is the one earned on each lap; a board without it hides the box.
  everyCycleReward->SetActive(start && start->Reward);
  if (start && start->Reward) everyCycleReward->SetBox(start->Reward);
  if (const Ref<CardInfo> card = user->GetCardInfo(user->RepresentCardID)) {
    if (const Ref<MasterCard> master = card->GetMasterCard()) {
      userToken->ChangeChar(master->Img, card->IsTr);
      userToken->GetNode()->SetLocalScale(userToken->GetNode()->LocalScale() * master->ImageScale);
      userToken->Init();
    }
  }
  // Fills the tile and reward lists, so it has to precede MoveTokenTo and ScrollRewardStrip, which
  // look up their rows. The event's own UI settings come after it and so have the last word over
  // the drawn defaults.
  UserInfoUpdated();
  ShowEventTab();
  MoveTokenTo(board->GetCurTileIdx());
  if (masterData) {
    ClientUtil::ApplyUIInfos(this, masterData->UIInfos);
    for (const Handle<TabBtnInfo>& tab : {eventTabBtn, rankTabBtn}) {
      if (tab) tab->Apply(masterData->TabBtnUIInfos);
    }
  }
  ScrollRewardStrip();
  SendToFather(EPopupMsg::ShowBackBtnUILayer, {Value(Ref<Object>(this))});
  // A hidden screen leaves the timer to OnEnable, which starts it when the screen is shown.
  if (IsActiveInScene()) {
    RestartRoutine(UpdateTimer(), "UpdateTimer");
  }
}

// The strip opens at the next cycle goal, else at the first reward to take, else at its last row: that row at the start
// of the view, and the strip held within its ends.
void ZuduZoredeEventPopup::ScrollRewardStrip() {
  if (!rewardScrollView) return;
  const auto rows = cycleRewardList->GetAllItems<UIListItem_CycleReward>();
  if (rows.Empty()) return;
  // The rows were only just filled, so they are laid out now; otherwise the scroll would be worked
  // out from old positions.
  if (const Handle<LayoutContainer> layout = cycleRewardList->GetNode()->Get<LayoutContainer>()) layout->Reposition();
  const int cycles = Board(user)->CycleCnt;
  // The goal has to lie beyond the completed cycles: with 5 done and goals of 3, 5 and 10, the row
  // of 10 is chosen.
  Handle<UIListItem_CycleReward> target = rows.Find([&](const auto& row) { return row->data->CycleCnt > cycles; });
  if (!target) target = rows.Find([&](const auto& row) { return row->data->IsTakable(user); });
  if (!target) target = rows.Last();
  const Handle<Widget> cell = target->GetNode()->Get<Widget>();
  Vec2 scroll = rewardScrollView->ScrollToCenter(target);
  // Centring leaves half of the spare width before the row. Adding it back, 250 for a view of 600
  // and a cell of 100, moves the row to the start of the view.
  if (cell) scroll.x += (rewardScrollView->Width() - cell->Width()) / 2;
  rewardScrollView->SetScroll(scroll);
  rewardScrollView->RestrictWithinBounds(true);
}

void TabBtnInfo::Apply(const List<Ref<ShopUIInfo>>& uiInfos) { ClientUtil::ApplyUIInfos(this, uiInfos); }

void ZuduZoredeEventPopup::OnEnable() {
  // Enabling can come before Apply, when there is no board to time yet; Apply then starts the
  // timer itself.
  if (!user) return;
  RestartRoutine(UpdateTimer(), "UpdateTimer");
}

void ZuduZoredeEventPopup::MoveTokenTo(int tileIdx) {
  const auto rows = marbleTileList->GetAllItems<UIListItem_ZuduZoredeTile>();
  // The index is a position in the tile list, so the list must be filled. An index outside it
  // leaves the token where it stands.
  if (tileIdx >= 0 && tileIdx < rows.Count()) {
    const Vec3 at = rows[tileIdx]->GetNode()->WorldPosition();
    userToken->GetNode()->SetWorldPosition(at);
    moveBalloon->SetWorldPosition(at);  // the count of steps stands over the token
  }
}

void ZuduZoredeEventPopup::UserInfoUpdated() {
  if (!masterData) return;
  const Ref<ZuduZoredeEventInfo>& board = Board(user);
  cycleRewardList->Apply(masterData->CycleRewardsInfo, user, this);
  marbleTileList->Apply(masterTiles, user, this);
  if (!masterData->CycleRewardsInfo.Empty()) {
    // The final reward is also shown on its own, outside the strip, through the same kind of row
    // and with the strip as its list.
    UIListItemBase& last = *lastCycleReward;
    last.Apply(Value(Ref<Object>(masterData->CycleRewardsInfo.Last())), cycleRewardList, 0, user, this);
  }
  totalCycle->SetText(FormatLocal("Event_Form_CycleCount", board->CycleCnt));
  if (cursor) {
    const auto rows = cycleRewardList->GetAllItems<UIListItem_CycleReward>();
    const Handle<UIListItem_CycleReward> goal =
        rows.Find([&](const auto& row) { return row->data->CycleCnt > board->CycleCnt; });
    // Points at the next goal, or at the last row once all goals are reached; an empty strip
    // leaves the cursor without a target.
    cursor->targetObj = goal ? goal->GetNode() : rows.Empty() ? Handle<Node>() : rows.Last()->GetNode();
  }
  SetDiceTooltip();
  UpdateUI();
}

void ZuduZoredeEventPopup::UpdateUI() {
  const int tokens = RemainToken();
  const int multiple = MasterTable::Const()->ZuduZoredeMultiRollCount;
  boardNoti->SetActive(tokens > 0);
  // Two digits at most: 99 tokens read "99", 100 or more read "99+".
  boardNumNoti->SetText(tokens < kBadgeCap ? std::to_string(tokens) : "99+");
  rollBtnLabel->SetText(FormatLocal("Event_RollDice", 1));
  multiRollBtnLabel->SetText(FormatLocal("Event_RollDice", multiple));
  multiRollCountLabel->SetText(std::to_string(multiple));
  remainDiceLabel->SetText(std::to_string(tokens));
  // Besides following the token count, this undoes the lock that RollDice puts on both buttons, so
  // a redraw after the roll is what makes them usable again.
  rollDiceBtn->SetInteractable(tokens > 0);
  multiRollDiceBtn->SetInteractable(tokens >= multiple);
  rollBtnNoti->SetActive(tokens > 0);
  multiRollBtnNoti->SetActive(tokens >= multiple);
}

void ZuduZoredeEventPopup::SetDiceTooltip() {
  if (!getDiceTooltip) return;
  const Ref<ZuduZoredeEventInfo>& board = Board(user);
  std::string text = GetLocalStr("TOOLTIP_ZUDUZOREDETOKEN");
  // The line on earning dice by stamina appears only on boards that give them that way; a rate of
  // 0 leaves it out.
  if (board->TokenPerStamina > 0) {
    text += "\n" + FormatLocal("Tooltip_GetDiceByStamina", board->RemainStaminaForGetToken(), board->TokenPerStamina);
  }
  getDiceTooltip->TOOLTIP_STRING = "InCode";
  getDiceTooltip->descTextOverride = true;
  getDiceTooltip->desc = text;
}

void ZuduZoredeEventPopup::SetSkilAnim(bool isSkip) {
  skipAnim = isSkip;
  animSkipOn->SetActive(isSkip);
}

void ZuduZoredeEventPopup::RollDice(bool isMulti) {
  const int count = isMulti ? MasterTable::Const()->ZuduZoredeMultiRollCount : 1;
  if (RemainToken() < count) {
    return Send(EPopupMsg::RequireToastMsg, {GetLocalStr("SERVER_SHORTAGE_ZuduZoredeToken")});
  }
  // Everything that could start a second roll or change the way this one is shown is locked until
  // the answer has been dealt with.
  rollDiceBtn->SetInteractable(false);
  multiRollDiceBtn->SetInteractable(false);
  rollBtnNoti->SetActive(false);
  multiRollBtnNoti->SetActive(false);
  skipAnimBtn->SetInteractable(false);
  // A multiple roll is shown without the replay, and the switch stays on afterwards until it is
  // changed.
  if (isMulti) SetSkilAnim(true);
  // Kept from before the call, to tell from the answer whether this roll completed a cycle.
  const int oldCycles = Board(user)->CycleCnt;
  Send(EPopupMsg::WaitBoxOn, {});
  // The answer may arrive after the screen is gone, so the callbacks go through a handle and test
  // it first.
  const Handle<ZuduZoredeEventPopup> self = this;
  user->CallCloudFunction("ZuduZoredeRollDice", {{"IsMulti", isMulti}}, [self, oldCycles](const CloudResult& result) {
    if (!self) return;
    self->Send(EPopupMsg::WaitBoxOff, {});
    if (!result.Succeeded()) return self->Send(EPopupMsg::RequireToastMsg, {RefusalText(result)});
    List<Ref<DiceHistoryInfo>> histories;
    for (const Value& entry : result.reply.GetOr("RollResult", List<Value>()).AsList()) {
      histories.Add(Util::RecordFrom<DiceHistoryInfo>(entry));
    }
    if (histories.Empty()) return;
    self->beforeRollDiceRoot->SetActive(false);
    // Of several rolls the dice show the last one; a die absent from the answer shows a 1.
    const Ref<DiceHistoryInfo>& last = histories.Last();
    self->dice1->SetText(std::to_string(last->DiceResult.GetOr(0, 1)));
    self->dice2->SetText(std::to_string(last->DiceResult.GetOr(1, 1)));
    if (self->skipAnim) {
      // Takes the token straight to its final tile, which relies on the player's board having
      // taken in the answer before this callback runs.
      self->MoveTokenTo(Board(self->user)->GetCurTileIdx());
      self->diceResult1->ShowNoAnim(last->DiceResult.GetOr(0, 1));
      self->diceResult2->ShowNoAnim(last->DiceResult.GetOr(1, 1));
      self->moveBalloon->SetActive(true);
      self->moveCount->SetText(std::to_string(last->GetMoveCnt()));
      const int cycles = Board(self->user)->CycleCnt;
      // One title covers all the rewards of the answer: going from 4 cycles to 5 names the fifth
      // cycle, an unchanged count names the tile reward.
      const std::string title = cycles > oldCycles ? FormatLocal("EVENT_ZUDUZOREDE_GET_REWARD_START", cycles)
                                                   : GetLocalStr("ZuduZoredeTileReward");
      const List<Value> rewards = result.reply.GetOr("Rewards", List<Value>()).AsList();
      self->StartRoutine(ClientUtil::ShowRewardPopup(
          self, rewards, title, {},
          [self] {
            if (self) self->Send(EPopupMsg::NewUserInfoReceived, {});
          },
          true));
      self->skipAnimBtn->SetInteractable(true);
    } else {
      self->StartRoutine(self->AnimRollDice(histories));
    }
    self->UpdateRecord(result.reply);
    self->UpdateRankPage();
  });
}

// Lists the tiles that the token steps on, in walking order, without the source and with the
// destination. The type of the source tile decides the direction. An ID that is not on the board
// gives an empty road.
List<Handle<UIListItem_ZuduZoredeTile>> ZuduZoredeEventPopup::GetRoad(
    const List<Handle<UIListItem_ZuduZoredeTile>>& tiles, int srcTileID, int destTileID) {
  const auto byID = [&](int id) { return tiles.Find([&](const auto& row) { return row->data->ID == id; }); };
  const Handle<UIListItem_ZuduZoredeTile> source = byID(srcTileID);
  const Handle<UIListItem_ZuduZoredeTile> dest = byID(destTileID);
  if (!source || !dest) return {};
  const bool backward = source->data->Type == "Backward";
  int a = source->data->Idx;
  int b = dest->data->Idx;
  // A backward road is first collected as the forward one between the same ends, then turned round
  // below.
  if (backward) std::swap(a, b);
  List<Handle<UIListItem_ZuduZoredeTile>> road;
  if (a < b) {
    road = tiles.Where([&](const auto& row) { return row->data->Idx > a && row->data->Idx <= b; });
  } else {
    // The road passes the end of the ring: on 20 tiles, 18 to 2 gives 19, then 0, 1 and 2. Equal
    // ends also come here and give one whole lap, which AnimRollDice uses. Both parts rely on the
    // tiles being listed by their Idx.
    road = tiles.Where([&](const auto& row) { return row->data->Idx > a; });
    road.AddRange(tiles.Where([&](const auto& row) { return row->data->Idx <= b; }));
  }
  if (!backward) return road;
  // From 8 back to 5 the forward road is 6, 7, 8. Reversed it is 8, 7, 6; adding the destination
  // and dropping the source leaves 7, 6, 5.
  road.Reverse();
  road.Add(dest);
  road.Remove(source);
  return road;
}

// The dice roll, then each shows its face.
Routine ZuduZoredeEventPopup::RollDice(Ref<DiceHistoryInfo> history, float speed) {
  // Clears the faces of the previous roll, which would otherwise still show while the new one is
  // rolling.
  diceResult1->Init();
  diceResult2->Init();
  rollDiceEff->SetActive(true);
  co_await Seconds(afterRollDiceEffDelay * speed);
  // Both dice are started side by side rather than awaited in turn; the wait below covers them
  // together.
  StartRoutine(diceResult1->Show(history->DiceResult.GetOr(0, 1), afterResultDiceEffDelay));
  StartRoutine(diceResult2->Show(history->DiceResult.GetOr(1, 1), afterResultDiceEffDelay));
  co_await Seconds(afterResultDiceEffDelay * speed);
}

// The token steps onto the next tile of its road, facing the way it goes, with the count of its steps over it.
Routine ZuduZoredeEventPopup::StepToken(Handle<UIListItem_ZuduZoredeTile> row, int count, float speed) {
  moveBalloon->SetActive(true);
  moveCount->SetText(std::to_string(count));
  const Vec3 here = userToken->GetNode()->WorldPosition();
  const Vec3 there = row->GetNode()->WorldPosition();
  // Right along a row; up a side, whatever a column's small drift across, faces right too.
  const bool faceRight = there.x > here.x || there.y > here.y;
  userToken->SetDirection(faceRight);
  Tween::MoveWorld(userToken, there, kStepTween * speed);
  Tween::MoveWorld(moveBalloon, there, kStepTween * speed);
  // Longer than the tween, so the token rests on each tile before the next step: at full length it
  // moves for 0.1 seconds and stands for another 0.1.
  co_await Seconds(kStepWait * speed);
}

namespace {

int DiceSteps(const DiceHistoryInfo& history) {
  if (history.DiceResult.Count() < 2) return 0;
  const int first = history.DiceResult[0];
  const int second = history.DiceResult[1];
  // A double counts twice: 3 and 4 make 7 steps, 3 and 3 make 12. An incomplete roll counts 0,
  // which adds no laps to its road.
  return (first + second) * (first == second ? 2 : 1);
}

}  // namespace

Routine ZuduZoredeEventPopup::AnimRollDice(List<Ref<DiceHistoryInfo>> histories) {
  // Held until the last line, so the screen is not closed in the middle of the replay.
  canClose = false;
  // A factor on the waits, so the smaller value is the faster: with several rolls each step takes
  // 0.1 seconds in place of 0.2.
  const float speed = histories.Count() == 1 ? 1.0f : 0.5f;
  const auto& tables = MasterTable::Instance();
  for (const Ref<DiceHistoryInfo>& history : histories) {
    co_await RollDice(history, speed);
    const List<Handle<UIListItem_ZuduZoredeTile>> rows = marbleTileList->GetAllItems<UIListItem_ZuduZoredeTile>();
    const List<Ref<GeneralReward>> rewards = history->GetRewards();
    // The rewards come as one list in the order the token earns them. This index runs on through
    // all moves of the roll, so passing the start and landing on a tile each have to use up
    // exactly their own entry.
    int nextReward = 0;
    // Not reset between moves, so a push goes on from the count that the dice reached.
    int counter = 1;
    const int cycles = Board(user)->CycleCnt;
    // Each neighbouring pair is one move: tiles 4, 9, 12 mean the dice took the token from 4 to 9
    // and a push from 9 to 12.
    for (int i = 0; i + 1 < history->TileHistory.Count(); ++i) {
      const int startID = history->TileHistory[i];
      const int endID = history->TileHistory[i + 1];
      const Handle<UIListItem_ZuduZoredeTile> startRow =
          rows.Find([&](const auto& row) { return row->data->ID == startID; });
      if (!startRow) continue;
      const std::string startType = startRow->data->Type;
      const bool backward = startType == "Backward";
      if (startType == "Forward" || backward) {
        Send(EPopupMsg::RequireToastMsg, {FormatLocal("Event_Label_" + startType, startRow->data->Value)});
        co_await Seconds(kPushToastWait * speed);
      }
      // The dice move the token by their sum, a push by its tile's value. A move longer than the ring goes
      // round it whole before the road to its end, and passes the start on the way.
      const int steps = i == 0 ? DiceSteps(*history) : startRow->data->Value;
      List<Handle<UIListItem_ZuduZoredeTile>> road = GetRoad(rows, startID, endID);
      if (!road.Empty() && !rows.Empty()) {
        const List<Handle<UIListItem_ZuduZoredeTile>> lap = GetRoad(rows, startID, startID);
        // On 20 tiles a double 6 makes 24 steps. If the road to the end has 4, the remaining 20
        // give one lap put before it; an ordinary move leaves nothing over and adds none.
        for (int laps = std::max(steps - road.Count(), 0) / rows.Count(); laps > 0; --laps) road.InsertRange(0, lap);
      }
      for (const Handle<UIListItem_ZuduZoredeTile>& row : road) {
        co_await StepToken(row, counter++, speed);
        // Passing the start pays here, in the middle of the walk. Ending on it is left to the end
        // tile's reward below, and a backward move over it pays nothing.
        if (row->data->Idx == 0 && row->data->ID != endID && !backward) {
          const Ref<GeneralReward> reward = rewards.GetOr(nextReward++, nullptr);
          if (reward) {
            co_await ClientUtil::ShowRewardPopup(this, reward,
                                                 FormatLocal("EVENT_ZUDUZOREDE_GET_REWARD_START", cycles));
          }
        }
      }
      const Ref<MasterZuduZoredeTile> end =
          tables.MasterZuduZoredeTile.Find([&](const auto& tile) { return tile && tile->ID == endID; });
      // Only a tile that carries a reward takes an entry from the list; taking one for a plain
      // tile would shift the rewards of the later moves.
      if (end && end->Reward) {
        const Ref<GeneralReward> reward = rewards.GetOr(nextReward++, nullptr);
        const std::string title = end->Idx == 0 ? FormatLocal("EVENT_ZUDUZOREDE_GET_REWARD_START", cycles)
                                                : GetLocalStr("ZuduZoredeTileReward");
        if (reward) co_await ClientUtil::ShowRewardPopup(this, reward, title);
      }
    }
  }
  // Announced after the last move, so that the counts on the screen do not run ahead of the token
  // and give away the result.
  Send(EPopupMsg::NewUserInfoReceived, {});
  diceResult1->OffAllEff();
  diceResult2->OffAllEff();
  rollDiceEff->SetActive(false);
  skipAnimBtn->SetInteractable(true);
  canClose = true;
}

void ZuduZoredeEventPopup::ClaimCycleReward(const Ref<CycleReward>& claimReward) {
  const Ref<ZuduZoredeEventInfo>& board = Board(user);
  // A goal not yet reached, or one already in the history, sends nothing and only redraws, which
  // brings an outdated row up to date.
  if (board->CycleCnt < claimReward->CycleCnt || board->CycleRewardHistory.Contains(claimReward->CycleCnt)) {
    return UserInfoUpdated();
  }
  Send(EPopupMsg::WaitBoxOn, {});
  const Handle<ZuduZoredeEventPopup> self = this;
  user->CallCloudFunction(
      "ReqZuduZoredeCycleReward", {{"CycleCnt", claimReward->CycleCnt}},
      [self, claimReward](const CloudResult& result) {
        if (!self) return;
        self->Send(EPopupMsg::WaitBoxOff, {});
        if (!result.Succeeded()) return self->Send(EPopupMsg::RequireToastMsg, {RefusalText(result)});
        const List<Value> rewards = result.reply.GetOr("Rewards", List<Value>()).AsList();
        // The player's new data is announced from the popup's callback, whereas the record below
        // is updated without waiting for it.
        self->StartRoutine(ClientUtil::ShowRewardPopup(
            self, rewards, FormatLocal("EVENT_ZUDUZOREDE_GET_REWARD_N_CYCLE", claimReward->CycleCnt), {},
            [self] {
              if (self) self->Send(EPopupMsg::NewUserInfoReceived, {});
            },
            true));
        self->UpdateRecord(result.reply);
      });
}

void ZuduZoredeEventPopup::ShowGameRule() {
  ClientUtil::ShowRulesBox(PvPPage::GetCombinedText("BLUE_MARBLE_RULE_DESC", 1), this, true, "Top");
}

void ZuduZoredeEventPopup::ShowEventTab() {
  eventTab->SetActive(true);
  rankTab->SetActive(false);
  // Button 0 is set as chosen and the others as not, to match the tab opened above.
  for (const Handle<ToggleBtnBase>& button : tabBtns) button->OnClicked(button->Idx == 0);
}

Routine ZuduZoredeEventPopup::UpdateTimer() {
  while (true) {
    const DateTime now = Util::GetServerTime();
    // Read from the player on each pass, so an end date that changes with new data is followed.
    const DateTime end = Board(user)->RealEndDate;
    // Tested before the text is written, so a board that is already over asks to close without
    // showing a negative time.
    if (now >= end) {
      ReqClose();
      co_return;
    }
    timer->SetText(ClientUtil::GetRemainTimeStr(end - now));
    co_await RealSeconds(1);
  }
}

void ZuduZoredeEventPopup::OnMessage(const Ref<IPopup>& sender, EPopupMsg msg, const List<Value>& param) {
  ScenePopupController::OnMessage(sender, msg, param);
  if (msg == EPopupMsg::UserInfoUpdated) UserInfoUpdated();
}
