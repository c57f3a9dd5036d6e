/*
 * Runs the end of a dragon battle as two strands that start together in Init: one reveals the
 * result rows, the other sends the battle's end to the server. They meet in ShowReward, which
 * waits on battleResultShowing, so that a quick answer can't put the rewards ahead of the rows.
 * The master supplies the turns, damage and taken items, while the reply supplies the rewards and
 * the experience ratio. After the reward rows and a possible level-up pop-up, the buttons appear
 * and let the player leave or retry.
 */
#include "features/modes/reddragon/red_dragon_result.h"

#include "battle/engine/game_master.h"
#include "battle/model/battle_model.h"
#include "battle/rules/monsters/monster_info.h"
#include "battle/view/scene/game_view.h"
#include "battle/view/sequences/result_screens.h"
#include "core/record_copy.h"
#include "data/client/game_server_client.h"
#include "data/master/master_red_dragon.h"
#include "data/master/master_table.h"
#include "data/master/record_helpers.h"
#include "data/player/reward_data.h"
#include "data/player/user_info.h"
#include "features/modes/mode_battle.h"
#include "platform/widgets/label.h"
#include "platform/widgets/layouts.h"
#include "ui/framework/screen.h"
#include "ui/widgets/results/reward_bar.h"
#include "ui/widgets/results/user_level_up.h"

namespace {

constexpr float kRowStep = 0.5f;

// The battle screen opens "RedDragonResult" at the end of a battle with the dragon.
const bool kResultScreen = BattleResults::SetUpWithEngine<RedDragonResult>("RedDragonResult");

}  // namespace

// The bar is only a pattern for ShowReward to copy, so it stays hidden and each copy is switched
// on there.
void RedDragonResult::OnCreate() { rewardBarTemplate->SetActive(false); }

void RedDragonResult::Init(const Ref<GameMaster>& engine, const Ref<UserInfo>& player) {
  master = engine;
  user = player;
  // Taken before the packet goes out, because the reply's rewards are applied with the live
  // player. ShowReward needs the old level to notice a level-up and to show where it began.
  clonedUser = Util::DeepCopy(player);
  for (const Handle<Node>& group : {btns, rewardRoot, userExpRoot}) group->SetActive(false);
  for (const Handle<Node>& row : resultGrid->GetNode()->Children()) row->SetActive(false);
  const BattleSnapShot& state = *master->battleStatus;
  turn->SetText(FormatLocal("CODE_TURN", state.turn));
  const Ref<StageInfo> stage = state.DungeonInfo->Stages.GetOr(state.DungeonInfo->currentStage);
  // The boss is the first monster of the current stage marked RaidBoss; empty places are passed
  // over. With no such stage or no boss the count reads 0.
  const Ref<MonsterInfo> boss =
      stage ? stage->Monsters.Find([](const Ref<MonsterInfo>& monster) { return monster && monster->RaidBoss; })
            : nullptr;
  cancelCount->SetText(FormatLocal("CODE_NUM_OF_TIMES", boss ? boss->damageGaugeEndCount : 0));
  damage->SetText(Format("{0:#,##0}", master->GetTotalDamage()));
  StartRoutine(ShowBattleResult());
  SendBattleEnd(user);
}

// Each row is laid out as it appears and then holds for kRowStep. Four rows would keep the flag up
// for 2 seconds, and ShowReward waits that long even if its reply is already there.
Routine RedDragonResult::ShowBattleResult() {
  battleResultShowing = true;
  for (const Handle<Node>& row : resultGrid->GetNode()->Children()) {
    row->SetActive(true);
    resultGrid->Reposition();
    co_await Seconds(kRowStep);
  }
  battleResultShowing = false;
}

// The dragon has no defeat: every end is a win, and the server measures it by its replay.
void RedDragonResult::SendBattleEnd(const Ref<UserInfo>& player) {
  Dict params = ModeBattle::EndParams(*master, {});
  for (const char* pickKey : {"FreeMulligan", "Rejected", "ByAd"}) params.Remove(pickKey);
  params.Set("Win", true);
  params.Set("Quit", false);
  params.Set("ClearedStage", 0);
  SendToFather(EPopupMsg::WaitBoxOn, {});
  // The answer comes later, when the screen may be gone, so the callbacks hold a handle and not
  // the bare pointer. The two given to EndFailed run later still and test it again.
  const Handle<RedDragonResult> self = this;
  const auto received = [self, player](bool success, Dict& reply) {
    if (!ModeBattle::EndAnswered(self)) return;
    if (success) {
      AppServices::Get().ClearBattleProgress();
      // The call went through but the battle was not accepted: no reward is applied, and the
      // buttons show at once so that the player can still leave.
      if (reply.GetOr("ValidateResult") == Value("ERROR")) {
        self->btns->SetActive(true);
        self->SendToFather(EPopupMsg::FFMode, {false});
        return;
      }
      const auto rewards = New<RewardData>();
      rewards->Apply(reply, player);
      const Value ratio = reply.GetOr("ExpRatio");
      // Only a ratio sent as text is read: "1.5" gives 1.5, while a missing or unreadable one
      // counts as 1.
      const double expRatio = ratio.IsText() ? Text::TryParseDouble(ratio.AsText()).value_or(1) : 1;
      self->StartRoutine(self->ShowReward(rewards, player, expRatio));
      return;
    }
    const std::string error = reply.GetOr("ErrNo").ToString();
    ModeBattle::EndFailed(
        self, error, ModeBattle::EndsTheBattle(error),
        [self] {
          if (self) self->GoToMainMenu();
        },
        [self, player] {
          if (self && !self->sceneClosed) self->SendBattleEnd(player);
        });
  };
  // The mode's name picks the server function: a Mod of "RedDragon" calls "RedDragonEnd".
  GameServerClient::Instance().CallCloudFunc(master->battleStatus->Mod + "End", received, params,
                                             ModeBattle::EndCallId(*master));
}

// The arguments are taken by value because the routine outlives its caller; references would
// dangle after the first wait.
Routine RedDragonResult::ShowReward(Ref<RewardData> rewards, Ref<UserInfo> player, double expRatio) {
  while (battleResultShowing) co_await NextFrame();
  co_await Seconds(0.75f);
  rewardRoot->SetActive(true);
  userExpRoot->SetActive(true);
  const Ref<MasterRedDragon> level = MasterTable::Instance().MasterRedDragon.GetOr(master->battleStatus->GetIntModID());
  // Experience follows the level's stamina cost and is rounded up: 10 stamina at a ratio of 1.25
  // gives 12.5, shown as 13. An unknown level shows 0.
  userExpLabel->SetText(ToText(static_cast<int>(std::ceil(expRatio * (level ? level->Stamina : 0)))));
  co_await Seconds(0.5f);
  for (const Value& entry : rewards->extraRewards) {
    if (!entry.IsMap()) continue;
    co_await Seconds(0.5f);
    const Handle<RewardBar> row = Instantiate(rewardBarTemplate, rewardGrid);
    row->GetNode()->SetLocalPosition({});
    row->Apply(entry.AsMap(), this, 1);
    row->SetActive(true);
    rewardGrid->Reposition();
    co_await Seconds(0.5f);
  }
  // The quest items that the battle took: a row each, and the diary counts them.
  for (const auto& [key, count] : master->battleStatus->GetTakenItemDictionary(true)) {
    co_await Seconds(0.5f);
    const Handle<RewardBar> row = Instantiate(rewardBarTemplate, rewardGrid);
    row->GetNode()->SetLocalPosition({});
    row->Apply(Dict{{key, count}, {"Name", GetLocalStr(key)}}, this, 1);
    row->SetActive(true);
    rewardGrid->Reposition();
    const Handle<RedDragonResult> self = this;
    // Runs beside the routine: the message goes out 0.7 seconds after its row appears, before the
    // next row comes at 1 second. The screen may close in between, hence the test of the handle.
    After(0.7f, [self, key, count] {
      if (self) self->SendToFather(EPopupMsg::AddQuestCount, {"TakeQuestItem", key, count});
    });
    co_await Seconds(0.5f);
  }
  // The level-up pop-up, once loaded, and whatever else stands over the screen, closes before the buttons show.
  if (clonedUser->Level < player->Level) {
    const auto loading = New<bool>(true);
    ClientUtil::ScreenRequest request = ClientUtil::ScreenRequest::For<UserLevelupPopup>(
        "UserLevelUpPopup",
        [before = clonedUser, player, loading](Handle<UserLevelupPopup> box) {
          *loading = false;
          box->Init(before, player);
        },
        this);
    // A failed load must lower the flag too, or the loop below would wait forever and the buttons
    // would never show.
    request.failCallback = [loading] { *loading = false; };
    ClientUtil::OpenScreen(std::move(request));
    while (*loading) co_await NextFrame();
    while (!GetPopups().Empty() && !sceneClosed) co_await NextFrame();
  }
  btns->SetActive(true);
  SendToFather(EPopupMsg::FFMode, {false});
}

void RedDragonResult::GoToMainMenu() {
  SendToFather(EPopupMsg::GoToWorldMap, {});
  Close();
}

void RedDragonResult::Retry() {
  SendToFather(EPopupMsg::Retry, {});
  Close();
}
