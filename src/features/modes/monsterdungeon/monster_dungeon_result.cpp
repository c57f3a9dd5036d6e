/*
 * Shows the end of a monster dungeon's battle on top of the shared pick and reward flow of its
 * base class. Init starts that flow and shows the stars, while the overrides supply the swap
 * price, hold back the three-star rewards for a pop-up and choose the buttons. Retry and GoNext
 * open nothing themselves: they message the father and close.
 */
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

// The battle screen opens "MonsterDungeonResult" at the end of a monster dungeon's battle.
const bool kResultScreen = BattleResults::SetUpWithEngine<MonsterDungeonResult>("MonsterDungeonResult");

}  // namespace

// The price follows from the battle's stamina cost; an unknown ID is priced as if the stamina were
// 0.
int MonsterDungeonResult::GetCardPickFriendPoint(int dungeonID) {
  const Ref<MasterMonsterDungeonDungeon> battle = MasterTable::Instance().MasterMonsterDungeonDungeon.GetOr(dungeonID);
  return OutpostRules::PickSwapPrice(battle ? battle->Stamina : 0);
}

int MonsterDungeonResult::PickPrice() const { return GetCardPickFriendPoint(master->battleStatus->GetIntModID()); }

Ref<MasterMonsterDungeonDungeon> MonsterDungeonResult::Dungeon() const {
  return MasterTable::Instance().MasterMonsterDungeonDungeon[master->battleStatus->GetIntModID()];
}

// When BeginWith returns false nothing more is shown. The stars and turn text are worked out from
// the battle's status, so they need the engine that BeginWith has taken.
void MonsterDungeonResult::Init(const Ref<GameMaster>& engine, const Ref<UserInfo>& player,
                                const Handle<ScenePopupController>& battleView) {
  battleHearsEnd = ModeBattle::BattleHears::BeforeWaitBox;  // its side buttons come back before the wait box goes
  if (!BeginWith(engine, player, battleView)) return;
  const Ref<MasterMonsterDungeonDungeon> battle =
      MasterTable::Instance().MasterMonsterDungeonDungeon[master->battleOrigin->GetIntModID()];
  ShowWin(battle->GetDungeonName(), battle->GetStarCount(master->battleStatus, user),
          battle->GetTurnText(master->battleStatus, user), battleView);
}

// The three-star rewards come together in one pop-up after the list.
bool MonsterDungeonResult::IsPopupReward(const Value& entry) const {
  // The map test comes first, since AsMap is meant for entries that are maps.
  return entry.IsMap() && entry.AsMap().GetOr("Name") == Value("ThreeStarReward");
}

// Waits half a second, then shows the held-back rewards and lasts until that pop-up routine ends.
Routine MonsterDungeonResult::ShowPopups(List<Value> popups) {
  co_await Seconds(0.5f);
  co_await ClientUtil::ShowRewardPopup(this, popups);
}

void MonsterDungeonResult::ShowWays() {
  const Ref<MasterMonsterDungeonDungeon> battle = Dungeon();
  const Ref<MasterMonsterDungeon> lair = MasterTable::Instance().MasterMonsterDungeon[battle->MonsterDungeonID];
  btnMenu->SetActive(true);
  btnRetry->SetActive(true);
  // Next needs a win and a battle after this one. In a lair listing 5, 6 and 7, winning 6 shows
  // the button and winning 7 hides it; an empty list hides it too.
  btnNext->SetActive(Won() && !lair->Dungeons.Empty() && lair->Dungeons.Last() != battle->ID);
}

// The message goes out before Close, while this screen is still open under its father.
void MonsterDungeonResult::Retry() {
  SendToFather(EPopupMsg::Retry, {});
  Close();
}

void MonsterDungeonResult::GoNext() {
  SendToFather(EPopupMsg::GoNext, {});
  Close();
}
