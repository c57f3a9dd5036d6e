// Entering and clearing stages, and the end of the battle.

#include "battle/engine/engine_support.h"
#include "battle/engine/in_game_popup_box.h"
#include "core/server_clock.h"
#include "data/master/general_reward.h"
#include "data/master/master_pvp.h"

using namespace EngineSupport;

namespace {

constexpr std::string_view kModesWithDefeatBox[] = {"Outpost", "MonsterDungeon", "DungeonEventDungeon",
                                                    "AbyssCrackDungeon", "InvasionNormalBattle"};
constexpr std::string_view kBossOnlyModes[] = {"Raid", "RedDragon", "AbyssCrackBossDungeon"};

bool IsModeAmong(const BattleSnapShot& state, std::span<const std::string_view> modes) {
  return std::ranges::find(modes, state.Mod) != modes.end();
}

// The id comes from the battle's own counter at the moment of queuing; one set earlier is
// overwritten.
void ReserveBox(BattleSnapShot& state, const Ref<InGamePopupBox>& box) {
  box->ID = state.GetNextID();
  state.reservedPopupBoxes.Add(box);
}

// Sealed monsters are included, so that sealing one does not pass for damage in GetTotalDamage.
List<Ref<MonsterInfo>> EveryMonster(const BattleSnapShot& state) {
  List<Ref<MonsterInfo>> monsters;
  for (const auto& stage : state.DungeonInfo->Stages) monsters.AddRange(Concat(stage->Monsters, stage->SealedMonsters));
  return monsters;
}

}  // namespace

// The messages keep a fixed order: mine stones, the stage, each entering monster, StageEntered,
// and only then what the Appear events, the stage's rules and the user's skills bring about. Those
// later messages can thus refer to monsters that have been announced already.
Ref<GameMessage> GameMaster::EnterStage() {
  const auto result = NewMessage();
  const auto dungeon = battleStatus->DungeonInfo;
  const auto stage = CurrentStage();

  // A mine stone is part of the scenery: it is announced, but does not enter.
  List<Ref<MonsterInfo>> entering;
  for (const auto& monster : stage->Monsters) {
    if (monster->IsMineStone()) {
      result->Add(*this, MessageType::MineStoneStart)->Set(RuleValue::MonID, monster->ID)->Show("MonsterInfo", monster);
    } else {
      entering.Add(monster);
    }
  }
  // TotalMonCnt includes the mine stones: two monsters and one stone give 3. The Index sent with
  // each monster below is its place in that same full list, so it may skip numbers.
  result->Add(*this, MessageType::EnterStage)
      ->Numbers(dungeon->currentStage, dungeon->Stages.Count())
      ->Set("TotalMonCnt", stage->Monsters.Count());
  for (const auto& monster : entering) {
    monster->treated = false;
    stage->ApplyStageDebuffToMonster(battleStatus, monster);
    result->Add(*this, MessageType::MonsterAppear)
        ->Set(RuleValue::MonID, monster->ID)
        ->Show("MonsterInfo", monster)
        ->Set("Index", stage->Monsters.IndexOf(monster));
  }
  result->Add(*this, MessageType::StageEntered);

  // This walks the list made above and not stage->Monsters, which an Appear event may lengthen by
  // summoning. The summoning methods raise Appear for their newcomers themselves, so walking the
  // stage's list could raise it twice.
  for (const auto& monster : entering) OnMonsterEvent(monster, MonsterEvent::Appear, result);
  // A copy: a rule that a starting skill adds has been started already.
  for (const auto& component : List<Ref<ExtraComponent>>(stage->ExtraComponents))
    result->Add(component->OnStart(*this));
  RunUserSkills(*this, "OnEnterStage", result);
  battleStatus->reservedPopupBoxes.AddRange(stage->StartPopupBox);
  OnUserEvent(result, "OnEnterStage");
  return result;
}

void GameMaster::OnStageClear(const Ref<GameMessage>& parent) {
  // A user who is no longer alive clears nothing: no rule is told, and neither the next stage nor
  // the end of the battle follows.
  if (!IsUserAlive()) return;
  const auto state = battleStatus;
  const auto dungeon = state->DungeonInfo;
  const auto cleared = NewMessage(MessageType::OnStageClear)->Numbers(dungeon->currentStage, dungeon->Stages.Count());
  ExtraComponentOnStageClear(parent);
  OnUserEvent(parent, "OnStageClear");

  const auto stage = CurrentStage();
  // currentStage counts from 0: of three stages, 0 and 1 lead on to the next, and 2 is the last.
  // The old stage's rules are ended before the index moves, so their OnEnd still runs with that
  // stage as the current one, and before EnterStage starts the new stage's rules.
  if (dungeon->currentStage + 1 < dungeon->Stages.Count()) {
    for (const auto& component : stage->ExtraComponents) cleared->Add(component->OnEnd(*this, ""));
    dungeon->currentStage += 1;
    cleared->Add(EnterStage());
  } else {
    // With closing boxes, the battle ends when the last of them has been answered and the stage is found clear again.
    state->reservedPopupBoxes.AddRange(std::exchange(stage->EndPopupBox, {}));
    // BattleEnd sets Clear, which keeps a later call from ending the battle twice. The exchange
    // above leaves EndPopupBox empty, so the second pass queues no box again and can get here.
    if (!state->Clear && state->reservedPopupBoxes.Empty() && !state->currentPopupBox) cleared->Add(BattleEnd(true));
  }
  // Added last, so parent holds the messages of the rules and user events before the change of
  // stage.
  parent->Add(cleared);
}

void GameMaster::ExtraComponentOnStageClear(const Ref<GameMessage>& parent) {
  // The stage's rules hear of the clearing before those of the whole dungeon.
  for (const auto& component : CurrentStage()->ExtraComponents) parent->Add(component->OnStageClear(*this));
  for (const auto& component : battleStatus->DungeonInfo->ExtraComponents) parent->Add(component->OnStageClear(*this));
}

Ref<GameMessage> GameMaster::DropItem(const std::string& rewardType, int rewardValue, int extra, int monsterID,
                                      bool isQuestItem) {
  const auto message = NewMessage(MessageType::ItemDrop);
  // With -1 the message names no monster.
  if (monsterID != -1) message->Set("MonsterID", monsterID);
  const auto item = New<DroppedItem>(battleStatus, New<GeneralReward>(rewardType, rewardValue, extra), isQuestItem);
  battleStatus->droppedItems.Add(item);
  return message->Set("Item", item);
}

Ref<GameMessage> GameMaster::SweepItems() {
  const auto sweep = NewMessage(MessageType::SweepItems);
  // The ids are read now because the list is emptied before the message is finished.
  const List<int> takenIDs = battleStatus->droppedItems.Select(&DroppedItem::ID);
  battleStatus->takenItems.AddRange(battleStatus->droppedItems);
  for (const auto& monster : CurrentStage()->Monsters.Where([](const auto& mi) { return !mi->HpBelowZero(); })) {
    OnMonsterEvent(monster, MonsterEvent::AfterUserSweep, sweep);
  }
  battleStatus->droppedItems.Clear();
  return sweep->Set("TakenIds", takenIDs);
}

Ref<GameMessage> GameMaster::BattleEnd(bool win) {
  const auto dungeon = battleStatus->DungeonInfo;
  if (win) battleStatus->Clear = true;
  battleStatus->IsOver = true;
  if (win && battleStatus->Mod == "Mine") {
    const auto box = New<IGPB_MineContinuePopup>();
    // Finished tells this box from the one that UserDie queues in the same mode, where it is not
    // set.
    box->Finished = true;
    ReserveBox(*battleStatus, box);
  }
  // currentStage equals the number of stages left behind: a battle lost in the third stage has
  // index 2 and reports 2. A cleared dungeon needs the full count, since OnStageClear leaves the
  // index on the last stage.
  const int stagesCleared = dungeon->IsClear() ? dungeon->Stages.Count() : dungeon->currentStage;
  return NewMessage(MessageType::BattleEnd)->Numbers(win ? 1 : 0, stagesCleared);
}

// The cards get two chances to save the user, with a look at whether he is alive after each. If he
// is, the messages go back without the type UserDie, and no defeat follows.
Ref<GameMessage> GameMaster::UserDie() {
  const auto result = NewMessage();
  const List<int> cards = battleStatus->GetAllCardIDList();
  ActivateEach(*this, cards, "BeforeUserDie1", result);
  if (IsUserAlive()) return result;
  ActivateEach(*this, cards, "BeforeUserDie2", result);
  // While Dead is still set from an earlier call, the OnUserDie skills do not fire again and no
  // second box is queued.
  if (IsUserAlive() || User()->Dead) return result;

  result->Type = MessageType::UserDie;
  RunUserSkills(*this, "OnUserDie", result);
  User()->Dead = true;
  if (IsModeAmong(*battleStatus, kModesWithDefeatBox)) {
    ReserveBox(*battleStatus, New<IGPB_DefeatPopup>());
  } else if (battleStatus->Mod == "Mine") {
    ReserveBox(*battleStatus, New<IGPB_MineContinuePopup>());
  }
  return result;
}

// Summoned monsters do not count; one that has vanished counts with all its hit points.
int64_t GameMaster::GetTotalDamage() const {
  // battleOrigin supplies both the hit points to start from and the list of monsters that count;
  // battleStatus supplies what is left of them. In the boss-only modes, monsters that are not raid
  // bosses are left out of both sums.
  const bool bossOnly = IsModeAmong(*battleStatus, kBossOnlyModes);
  const auto counted = EveryMonster(*battleOrigin).Where([&](const auto& mi) { return !bossOnly || mi->RaidBoss; });
  const List<int> countedIDs = counted.Select(&MonsterInfo::ID);
  const auto remaining = EveryMonster(*battleStatus).Where([&](const auto& mi) { return countedIDs.Contains(mi->ID); });
  // Two monsters that began with 100 and 50 hit points, the first now at 30 and the second gone
  // from the stages, give 150 - 30 = 120.
  return counted.Sum(&MonsterInfo::CurrentHP) - remaining.Sum(&MonsterInfo::CurrentHP);
}

Ref<LastStatusStat> GameMaster::GetLastStatusStat() const {
  const auto stat = New<LastStatusStat>();
  stat->maxHP = static_cast<double>(User()->maxHP);
  stat->cardInfos = User()->cardinfos;
  stat->sumOfCardAtk = GetSumOfCardAtk();
  stat->sumOfCardRcv = stat->cardInfos.Sum(&CardInfoInBattle::RcvOrigin);
  stat->sumOfCardHth = stat->cardInfos.Sum([](const auto& card) { return static_cast<double>(card->HthOrigin); });
  return stat;
}

double GameMaster::GetSumOfCardAtk() const { return User()->cardinfos.Sum(&CardInfoInBattle::AtkOrigin); }

List<Ref<MasterInhibitor>> GameMaster::GetInhibitorList() const {
  return BegunInhibitors(MasterTable::Instance().MasterInhibitor);
}

// A row keeps its begin date in the device's wall time; the server's clock is universal.
List<Ref<MasterInhibitor>> GameMaster::BegunInhibitors(const List<Ref<MasterInhibitor>>& table) {
  const DateTime now = Util::GetServerTime();
  // A row that begins at this very moment is included. Only the begin date is tested, so a row
  // stays in the list once it has begun.
  return table.Where([&](const auto& row) { return row->BeginDate.ToServerTime() <= now; });
}
