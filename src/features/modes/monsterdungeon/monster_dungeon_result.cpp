#include "features/modes/monsterdungeon/monster_dungeon_result.h"

#include "battle/engine/game_master.h"
#include "battle/engine/three_card_pick.h"
#include "battle/model/battle_model.h"
#include "battle/model/card_info.h"
#include "battle/view/results/reward_list.h"
#include "battle/view/results/three_card_picker.h"
#include "battle/view/scene/game_view.h"
#include "battle/view/sequences/result_screens.h"
#include "battle/view/widgets/win_lose.h"
#include "core/record_copy.h"
#include "data/master/master_monster_dungeon.h"
#include "data/master/master_table.h"
#include "data/master/outpost_rules.h"
#include "data/player/reward_data.h"
#include "data/player/user_info.h"
#include "platform/widgets/layouts.h"
#include "ui/framework/screen.h"
#include "ui/widgets/results/user_level_up.h"

namespace {

constexpr float kPickDelay = 2.5f;

// The battle screen opens "MonsterDungeonResult" at the end of a monster dungeon's battle.
const bool kResultScreen = [] {
  BattleResults::SetUp("MonsterDungeonResult", [](GameView& view, Handle<ScenePopupController> screen, bool) {
    if (const Handle<MonsterDungeonResult> result = screen.As<MonsterDungeonResult>()) {
      result->Init(view.master, view.user, Handle<ScenePopupController>(&view));
    }
  });
  return true;
}();

}  // namespace

void MonsterDungeonResult::OnCreate() {
  for (const Handle<Node>& button : {btnMenu, btnRetry, btnNext}) button->SetActive(false);
  if (btnClaim) btnClaim->SetActive(false);
}

int MonsterDungeonResult::GetCardPickFriendPoint(int dungeonID) {
  const Ref<MasterMonsterDungeonDungeon> battle = MasterTable::Instance().MasterMonsterDungeonDungeon.GetOr(dungeonID);
  return OutpostRules::PickSwapPrice(battle ? battle->Stamina : 0);
}

Ref<MasterMonsterDungeonDungeon> MonsterDungeonResult::Dungeon() const {
  return MasterTable::Instance().MasterMonsterDungeonDungeon[master->battleStatus->GetIntModID()];
}

void MonsterDungeonResult::Init(const Ref<GameMaster>& engine, const Ref<UserInfo>& player,
                                const Handle<ScenePopupController>& battleView) {
  master = engine;
  user = player;
  rewardList->Init(battleView.As<GameView>(), master->battleStatus->User->CardBackID, "Top");
  if (!Won()) {
    SetActive(false);
    return SendBattleEnd({}, false, false);
  }
  const Ref<MasterMonsterDungeonDungeon> battle =
      MasterTable::Instance().MasterMonsterDungeonDungeon[master->battleOrigin->GetIntModID()];
  chapterName->SetText(battle->GetDungeonName());
  userNameExpBar->Init(user, this);
  winLose->Init(true, battle->GetStarCount(master->battleStatus, user), battle->GetTurnText(master->battleStatus, user),
                battleView ? battleView : Handle<ScenePopupController>(this));
  StartRoutine(Show());
}

Routine MonsterDungeonResult::Show() {
  co_await Seconds(kPickDelay);
  const List<int> starting = ThreeCardPickRules::StartingCards(*master->battleOrigin);
  threeCardPicker->Init(this, user, "FriendPoint", GetCardPickFriendPoint(master->battleStatus->GetIntModID()),
                        starting, master->battleOrigin->User->TrSkillSlotStates, "Top");
  // Without cards to pick, the free empty claim is the only way on.
  if (user->PreDefinedThreeCards.Empty()) {
    SendBattleEnd({}, true, false);
    co_return;
  }
  List<Ref<CardInfo>> cards;
  for (const int place : user->PreDefinedThreeCards) {
    if (const Ref<CardInfo> card = user->GetCardInfo(starting.GetOr(place, -1))) cards.Add(card);
  }
  cardsDealt = true;
  co_await threeCardPicker->Peek(cards, Won(), master);
}

void MonsterDungeonResult::OnClaimRefused(const std::string& errorKey) {
  if (errorKey == "NOT_DOUBLE_MEMBERSHIP") threeCardPicker->ShowAdBtn();
}

Routine MonsterDungeonResult::OnBattleEndComplete(Dict reply) {
  const auto rewards = New<RewardData>();
  rewards->Apply(reply, user);
  // The three-star rewards come together in one pop-up after the list, the last of the reply first.
  List<Value> popups;
  for (int index = rewards->extraRewards.Count() - 1; index >= 0; --index) {
    const Value& entry = rewards->extraRewards[index];
    if (entry.IsMap() && entry.AsMap().GetOr("Name") == Value("ThreeStarReward")) {
      popups.Add(rewards->extraRewards.RemoveAt(index));
    }
  }
  if (const Value* gameUser = reply.Find("GameUser"); gameUser && gameUser->IsMap()) {
    Util::CopySameNameValues(gameUser->AsMap(), user);
    user->ApplyLocalData();
  }

  threeCardPicker->BlockCardInput();
  if (cardsDealt) co_await threeCardPicker->Mulligan(rewards->mulliganCards, master);
  co_await userNameExpBar->ShowUserExpGauge(user);
  threeCardPicker->Hide();
  co_await rewardList->Show(rewards, true);
  if (!popups.Empty()) {
    co_await Seconds(0.5f);
    co_await ClientUtil::ShowRewardPopup(this, popups);
  }
  co_await AskForReview(threeCardPicker->lastMultiplier);
  SendToFather(EPopupMsg::AskFriend, {Value(Ref<Object>(this))});

  const Ref<MasterMonsterDungeonDungeon> battle = Dungeon();
  const Ref<MasterMonsterDungeon> lair = MasterTable::Instance().MasterMonsterDungeon[battle->MonsterDungeonID];
  btnMenu->SetActive(true);
  btnRetry->SetActive(true);
  btnNext->SetActive(Won() && !lair->Dungeons.Empty() && lair->Dungeons.Last() != battle->ID);
  btnGrid->Reposition();
  SendToFather(EPopupMsg::FFMode, {false});
}

void MonsterDungeonResult::Retry() {
  SendToFather(EPopupMsg::Retry, {});
  Close();
}

void MonsterDungeonResult::GoNext() {
  SendToFather(EPopupMsg::GoNext, {});
  Close();
}
