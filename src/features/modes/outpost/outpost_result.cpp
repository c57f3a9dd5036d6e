#include "features/modes/outpost/outpost_result.h"

#include "battle/engine/game_master.h"
#include "battle/model/battle_snapshot.h"
#include "battle/model/card_info.h"
#include "battle/view/widgets/win_lose.h"
#include "data/master/const_value.h"
#include "data/master/general_reward.h"
#include "data/master/master_card.h"
#include "data/master/master_outpost.h"
#include "data/master/master_table.h"
#include "data/master/outpost_rules.h"
#include "data/player/user_info.h"
#include "platform/device/preferences.h"
#include "ui/framework/lists/stock_rows.h"
#include "ui/framework/screen.h"
#include "ui/widgets/results/user_level_up.h"

namespace {

constexpr const char* kMode = "Outpost";
constexpr float kPickDelay = 2.5f;

bool IsPopupReward(const Value& entry) {
  if (!entry.IsMap()) return false;
  const Value name = entry.AsMap().GetOr("Name");
  return name == Value("ThreeStarReward") || name == Value("ChapterClearReward") || name == Value("ChapterStarReward");
}

}  // namespace

void UIListItemBattleReward::Apply(const Ref<GeneralReward>& reward) {
  UIListItemReward::Apply(reward);
  SetTitle(reward->GetName());
  amount->SetText(reward->IsAddableType() ? Format("+{0}", reward->RewardValue) : "x1");
}

void OutpostResult::OnCreate() {
  for (const Handle<Node>& button : {btnMenu, btnRetry, btnNext, btnChapterClear}) button->SetActive(false);
  if (btnClaim) btnClaim->SetActive(false);
}

int OutpostResult::GetCardPickFriendPoint(int dungeonID, int hardLevel) {
  return OutpostRules::CardPickFriendPoint(dungeonID, hardLevel);
}

Ref<MasterOutpostDungeon> OutpostResult::Dungeon() const {
  return MasterTable::Instance().MasterOutpostDungeon[master->battleStatus->GetIntModID()];
}

void OutpostResult::Init(const Ref<GameMaster>& engine, const Ref<UserInfo>& player,
                         const Handle<ScenePopupController>& battleView) {
  master = engine;
  user = player;
  if (!Won()) {
    SetActive(false);
    return SendBattleEnd({}, false, false);
  }
  const Ref<MasterOutpostDungeon> dungeon =
      MasterTable::Instance().MasterOutpostDungeon[master->battleOrigin->GetIntModID()];
  // Read under "Outpost" at every level, so that a hard clear goes on with GoNext: the chapter menu relies on it.
  preCleared = user->GetModStarRecord(kMode, dungeon->ID) > 0;
  chapterName->SetText(dungeon->GetDungeonName());
  userNameExpBar->Init(user, this);
  const int stars = dungeon->GetStarCount(master->battleStatus, user);
  winLose->Init(true, stars, dungeon->GetTurnText(master->battleStatus, user),
                battleView ? battleView : Handle<ScenePopupController>(this));
  StartRoutine(Show());
}

Routine OutpostResult::Show() {
  co_await Seconds(kPickDelay);
  // The pick of three cards takes the player's changes; until it is on the screen, every win takes the free claim,
  // as the pick does when changes are closed. Without cards to pick, the free empty claim is the only way on.
  SendBattleEnd({}, true, false);
}

Routine OutpostResult::OnBattleEndComplete(Dict reply) {
  List<Value> rewards = reply.GetOr("Rewards").IsList() ? reply["Rewards"].AsList() : List<Value>();
  reply.Remove("Rewards");
  List<Value> popups;
  for (int index = rewards.Count() - 1; index >= 0; --index) {
    if (IsPopupReward(rewards[index])) popups.Add(rewards.RemoveAt(index));
  }
  if (const Value* gameUser = reply.Find("GameUser"); gameUser && gameUser->IsMap()) {
    Util::CopySameNameValues(gameUser->AsMap(), user);
    user->ApplyLocalData();
  }

  co_await userNameExpBar->ShowUserExpGauge(user);

  List<Ref<GeneralReward>> rows;
  if (const int cardExp = reply.GetOr("CardExp", 0).To<int>(); cardExp > 0)
    rows.Add(New<GeneralReward>("CardExp", cardExp));
  for (const Value& entry : rewards) {
    if (entry.IsMap()) rows.Add(New<GeneralReward>(entry.AsMap()));
  }
  rewardList->Apply(rows, user, this);

  if (!popups.Empty()) {
    co_await Seconds(0.25f);
    for (const Value& entry : popups) co_await ClientUtil::ShowRewardPopup(this, List<Value>{entry});
  }

  co_await AskForReview(reply.GetOr("CardExpMultiplier", 1.0).To<float>());
  SendToFather(EPopupMsg::AskFriend, {Value(Ref<Object>(this))});
  ShowButtons();
  btnGrid->Reposition();
  SendToFather(EPopupMsg::FFMode, {false});
  SendToFather(EPopupMsg::NewUserInfoReceived, {});
}

// Once a device, after a battle that the pick went well for.
Routine OutpostResult::AskForReview(float multiplier) {
  constexpr const char* kAsked = "AskReview_Dungeon";
  if (multiplier < MasterTable::Const()->AskReviewMultiplier || !user->CheckOpen("AskReview") ||
      user->EasterEggRewardHistory.Contains("MarketReview") || Preferences::HasKey(kAsked)) {
    co_return;
  }
  List<Ref<CardInfo>> best = user->allCards.Where([](const Ref<CardInfo>& card) { return card->tier() > 2; });
  best.SortByDescending(
      [](const Ref<CardInfo>& card) { return card->tier() * 1'000'000 + card->subTier() * 1000 + card->level(); });
  const std::string image = best.Empty() ? "warrior_36" : best.First()->GetMasterCard()->Img;
  const auto open = New<bool>(true);
  ClientUtil::ScreenRequest request = ClientUtil::ScreenRequest::For<IAskReviewPopup>(
      "AskReview", [player = user, image](Handle<IAskReviewPopup> ask) { ask->Init(player, image); }, this);
  request.closeCallback = [open] { *open = false; };
  request.failCallback = [open] { *open = false; };
  ClientUtil::OpenScreen(std::move(request));
  Preferences::SetInt(kAsked, 1);
  while (*open) co_await NextFrame();
}

void OutpostResult::ShowButtons() {
  const auto& tables = MasterTable::Instance();
  const Ref<MasterOutpostDungeon> dungeon = Dungeon();
  const Ref<MasterOutpost> outpost = tables.MasterOutpost[dungeon->OutpostID];
  const int index = outpost->Dungeons.IndexOf(dungeon->ID);
  const int count = outpost->Dungeons.Count();
  const int hard = master->battleStatus->HardLevel;

  const bool chapterClear =
      index == count - 1 && hard == 0 && !preCleared && user->GetModStarRecord(kMode, dungeon->ID) > 0;
  bool nextAllowed = index < count - 1;
  if (hard >= 1 && outpost->ID < user->GetLastOutpostID(hard, true)) {
    nextAllowed = dungeon->ID < tables.MasterOutpostDungeon.Count();
  }
  btnChapterClear->SetActive(chapterClear);
  btnMenu->SetActive(!chapterClear);
  btnRetry->SetActive(!chapterClear);
  btnNext->SetActive(!chapterClear && Won() && nextAllowed);
}

void OutpostResult::Retry() {
  SendToFather(EPopupMsg::Retry, {});
  Close();
}

void OutpostResult::GoNext() {
  if (preCleared) {
    SendToFather(EPopupMsg::GoNext, {});
  } else {
    SendToFather(EPopupMsg::DungeonCleared, {master->battleOrigin->Mod, master->battleOrigin->GetIntModID()});
  }
  Close();
}

void OutpostResult::OnChapterClear() {
  const int chapterNumber = MasterTable::Instance().MasterOutpost[Dungeon()->OutpostID]->ChapterNumber;
  Close();
  SendToFather(EPopupMsg::HoldUpdateGameModTokens, {});
  SendToFather(EPopupMsg::ChapterCleared, {chapterNumber});
}
