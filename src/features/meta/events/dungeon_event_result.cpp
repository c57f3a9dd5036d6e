/*
 * Runs the two result screens that follow an event dungeon's battle, from the end call to the
 * buttons that lead on. The default one lets a win stand for a moment and deals three cards; when
 * the reply to the end call comes, it plays the pick, the experience bar, the reward list and the
 * pop-ups in turn. The simple one sends the end call from Init and shows only the pop-ups. Both
 * pass the reply through TakeReply, which updates the player before anything of it is shown, and
 * end in Finish. The base Init must run first, because it sets the engine, player and dungeon that
 * the other steps read.
 */
#include "features/meta/events/dungeon_event_result.h"

#include "battle/engine/game_master.h"
#include "battle/model/battle_model.h"
#include "battle/model/card_info.h"
#include "battle/view/results/reward_list.h"
#include "battle/view/results/three_card_picker.h"
#include "battle/view/scene/game_view.h"
#include "battle/view/sequences/result_screens.h"
#include "battle/view/widgets/win_lose.h"
#include "core/record_copy.h"
#include "core/server_clock.h"
#include "data/master/master_dungeon_event.h"
#include "data/master/master_table.h"
#include "data/master/outpost_rules.h"
#include "data/player/mode_records.h"
#include "data/player/reward_data.h"
#include "data/player/user_info.h"
#include "platform/widgets/label.h"
#include "platform/widgets/layouts.h"
#include "ui/framework/rewards/item_box.h"
#include "ui/framework/screen.h"
#include "ui/widgets/results/user_level_up.h"

namespace {

// Seconds that the win display has to itself before the cards are dealt.
constexpr float kPickDelay = 2.5f;
constexpr float kPopupDelay = 0.25f;

// The battle screen opens "DungeonEventDungeonResult" at the end of an event dungeon's battle.
const bool kResultScreen = BattleResults::SetUpWithEngine<DungeonEventDungeonResult>("DungeonEventDungeonResult");

}  // namespace

// ---- What the results share ----

void DungeonEventDungeonResultBase::OnCreate() {
  // The ways on stay hidden until Finish, so the player can't leave by them while the reply is
  // still being shown.
  for (const Handle<Node>& button : {btnMenu, btnRetry, btnNext}) button->SetActive(false);
  if (btnClaim) btnClaim->SetActive(false);
}

void DungeonEventDungeonResultBase::Init(const Ref<GameMaster>& engine, const Ref<UserInfo>& player,
                                         const Handle<ScenePopupController>&) {
  master = engine;
  user = player;
  // The battle's mod ID is the dungeon's ID in the master table.
  dungeonInfo = MasterTable::Instance().MasterDungeonEventDungeon[master->battleOrigin->GetIntModID()];
  chapterName->SetText(dungeonInfo->GetName());
}

List<Value> DungeonEventDungeonResultBase::TakePopupRewards(List<Value>& rewards) {
  List<Value> popups;
  // Walking from the end keeps the indexes still to visit valid after RemoveAt. For example,
  // [gold, ThreeStarReward, ChapterClearReward] gives the pop-ups [ChapterClearReward,
  // ThreeStarReward] and leaves [gold].
  for (int index = rewards.Count() - 1; index >= 0; --index) {
    const Value& entry = rewards[index];
    if (!entry.IsMap()) continue;
    const Value name = entry.AsMap().GetOr("Name");
    if (name == Value("ThreeStarReward") || name == Value("ChapterClearReward") || name == Value("ChapterStarReward")) {
      popups.Add(rewards.RemoveAt(index));
    }
  }
  return popups;
}

bool DungeonEventDungeonResultBase::NextIsOpen(const MasterDungeonEventDungeon& dungeon) {
  const Ref<MasterDungeonEvent> event = dungeon.GetMasterEvent();
  // A dungeon without an event, or one its event doesn't list, gets -1 and so has no next. With
  // the dungeons [11, 12, 13], dungeon 12 has place 1 and leads to 13, while 13 has place 2 and
  // ends the list.
  const int place = event ? event->Dungeons.IndexOf(dungeon.ID) : -1;
  if (place < 0 || place + 1 >= event->Dungeons.Count()) return false;
  const Ref<MasterDungeonEventDungeon> next =
      MasterTable::Instance().MasterDungeonEventDungeon.GetOr(event->Dungeons[place + 1]);
  // A dungeon that opens at exactly the current server time counts as open. The player's progress
  // plays no part here.
  return next && next->OpenDate.ToServerTime() <= Util::GetServerTime();
}

Ref<RewardData> DungeonEventDungeonResultBase::TakeReply(Dict& reply, List<Value>& popups) {
  const auto rewards = New<RewardData>();
  // The rewards are applied before GameUser is copied over the player. A reply without a GameUser
  // map skips the copy, but the local data is applied again either way.
  rewards->Apply(reply, user);
  popups = TakePopupRewards(rewards->extraRewards);
  if (const Value* gameUser = reply.Find("GameUser"); gameUser && gameUser->IsMap()) {
    Util::CopySameNameValues(gameUser->AsMap(), user);
  }
  user->ApplyLocalData();
  return rewards;
}

// The list is taken by value so that the routine keeps its own copy across its waits. Each pop-up
// is awaited before the next one starts, and an empty list skips the delay too.
Routine DungeonEventDungeonResultBase::ShowPopups(List<Value> popups) {
  if (popups.Empty()) co_return;
  co_await Seconds(kPopupDelay);
  for (const Value& entry : popups) co_await ClientUtil::ShowRewardPopup(this, List<Value>{entry});
}

void DungeonEventDungeonResultBase::Finish() {
  SendToFather(EPopupMsg::AskFriend, {Value(Ref<Object>(this))});
  btnMenu->SetActive(true);
  btnRetry->SetActive(true);
  btnNext->SetActive(Won() && NextIsOpen(*dungeonInfo));
  // The grid is laid out only after all three buttons have their final state.
  btnGrid->Reposition();
  SendToFather(EPopupMsg::FFMode, {false});
}

void DungeonEventDungeonResultBase::Retry() {
  SendToFather(EPopupMsg::Retry, {});
  Close();
}

void DungeonEventDungeonResultBase::GoNext() {
  SendToFather(EPopupMsg::GoNext, {});
  Close();
}

// ---- The default result ----

int DungeonEventDungeonResult::GetCardPickFriendPoint(int dungeonID) {
  const Ref<MasterDungeonEventDungeon> dungeon = MasterTable::Instance().MasterDungeonEventDungeon.GetOr(dungeonID);
  // A dungeon that isn't in the table is priced as one that costs no stamina.
  return OutpostRules::PickSwapPrice(dungeon ? dungeon->Stamina : 0);
}

void DungeonEventDungeonResult::Init(const Ref<GameMaster>& engine, const Ref<UserInfo>& player,
                                     const Handle<ScenePopupController>& battleView) {
  DungeonEventDungeonResultBase::Init(engine, player, battleView);
  rewardList->Init(battleView.As<GameView>(), master->battleStatus->User->CardBackID, "Top");
  // A lost battle has no pick: the screen hides itself and sends the end call at once. Show never
  // starts, so cardsDealt stays false.
  if (!Won()) {
    SetActive(false);
    return SendBattleEnd({}, false, false);
  }
  userNameExpBar->Init(user, this);
  winLose->Init(true);
  StartRoutine(Show());
}

Routine DungeonEventDungeonResult::Show() {
  co_await Seconds(kPickDelay);
  const std::optional<List<Ref<CardInfo>>> cards = DealPick(*threeCardPicker, GetCardPickFriendPoint(dungeonInfo->ID));
  if (!cards) co_return;
  // Set before the wait on Peek, so a reply that arrives while the cards are still being shown
  // finds that there is a pick to finish.
  cardsDealt = true;
  co_await threeCardPicker->Peek(*cards, Won(), master);
}

void DungeonEventDungeonResult::OnClaimRefused(const std::string& errorKey) {
  // Only this refusal has an answer here, the ad button; other keys change nothing on the screen.
  if (errorKey == "NOT_DOUBLE_MEMBERSHIP") threeCardPicker->ShowAdBtn();
}

Routine DungeonEventDungeonResult::OnBattleEndComplete(Dict reply) {
  List<Value> popups;
  // The reply is taken first because the experience bar below needs the player's new values. Card
  // input is then blocked before the pick is played out.
  const Ref<RewardData> rewards = TakeReply(reply, popups);
  threeCardPicker->BlockCardInput();
  if (cardsDealt) co_await threeCardPicker->Mulligan(rewards->mulliganCards, master);
  co_await userNameExpBar->ShowUserExpGauge(user);
  threeCardPicker->Hide();
  co_await rewardList->Show(rewards, true);
  co_await ShowPopups(popups);
  Finish();
}

// ---- The simple result ----

void DungeonEventDungeonSimpleResult::Init(const Ref<GameMaster>& engine, const Ref<UserInfo>& player,
                                           const Handle<ScenePopupController>& battleView) {
  DungeonEventDungeonResultBase::Init(engine, player, battleView);
  offersPick = false;
  // The first clear's reward as the event's record held it before this battle.
  const bool hasReward = static_cast<bool>(dungeonInfo->FirstClearReward);
  firstClearReward->SetActive(hasReward);
  if (hasReward) {
    firstClearReward->SetBox(dungeonInfo->FirstClearReward);
    const Ref<MasterDungeonEvent> event = dungeonInfo->GetMasterEvent();
    // A player without a record for this event has cleared nothing, so the box isn't marked as
    // acquired.
    const Ref<DungeonEventInfo> record = event ? event->GetEventInfo(user) : nullptr;
    firstClearReward->Acquired(record && record->ClearHistory.Contains(dungeonInfo->ID));
  }
  winLose->Init(Won());
  WinRoot->SetActive(Won());
  LoseRoot->SetActive(!Won());
  // The end call goes last: its reply overwrites the player, and the box above must be filled from
  // the state before that.
  SendBattleEnd({}, false, false);
}

Routine DungeonEventDungeonSimpleResult::OnBattleEndComplete(Dict reply) {
  List<Value> popups;
  // The returned rewards are dropped, since this screen has no reward list; only the entries taken
  // out as pop-ups are shown.
  TakeReply(reply, popups);
  co_await ShowPopups(popups);
  Finish();
}
