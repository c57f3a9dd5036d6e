#include "dev/campaign_trial.h"

#include "battle/engine/game_master.h"
#include "battle/model/battle_model.h"
#include "battle/model/battle_seed.h"
#include "battle/rules/monsters/monster_info.h"
#include "core/record_copy.h"
#include "data/master/master_mine.h"
#include "data/master/master_outpost.h"
#include "data/master/master_rank.h"
#include "data/master/master_rune.h"
#include "data/master/master_table.h"
#include "data/master/master_tr.h"
#include "data/master/mine_rules.h"
#include "data/master/record_helpers.h"
#include "data/player/battle_setting.h"
#include "data/player/user_info.h"
#include "server/calls/tr_draws.h"
#include "server/calls/wallet.h"
#include "server/players/new_player.h"

namespace {

constexpr int kLossesBeforeGivingUp = 6;
constexpr int kCardsTrainedByAWin = 3;

template <class Row>
Ref<StageInfo> StageTemplate(const Row& dungeon, const List<int>& monsterIDs) {
  const auto stage = New<StageInfo>();
  for (const int id : monsterIDs) {
    const auto monster = New<MonsterInfo>();
    monster->MasterMonsterID = id;
    monster->HealthDelta = dungeon.HealthDelta;
    monster->AttackDelta = dungeon.AttackDelta;
    stage->Monsters.Add(monster);
  }
  return stage;
}

void Train(CardInfo& card, int exp) {
  const int total = std::min(card.exp() + exp, card.GetAccExp(card.maxLevel()) - 1);
  card.SetLevel(card.GetLevelFromExp(total));
  card.SetCurrentExp(total - card.GetAccExp(card.level() - 1));
}

// One new player on their way through the campaign.
class Journey {
 public:
  Journey(Bot bot, int seed, const TrialGifts& gifts) : bot_(bot), player_(MakeNewPlayer(gifts)) {
    luck_->InitRandomState(seed);
  }

  // False when the player gives up. `previous` is none for the first dungeon.
  bool Conquer(DungeonResults& results, const Ref<MasterOutpostDungeon>& previous) {
    results.players += 1;
    for (int losses = 0; losses < kLossesBeforeGivingUp; ++losses) {
      const Ref<BattleSnapShot> end = Play(*results.dungeon);
      if (end->Clear) {
        results.wins += 1;
        results.firstTryWins += losses == 0;
        results.turns += end->turn + 1;
        results.winsInStarTime += end->turn <= results.dungeon->TurnToStar;
        results.healthLeft += static_cast<double>(end->User->currentHP) / end->User->maxHP;
        return true;
      }
      results.losses += 1;
      if (previous) Play(*previous);
    }
    return false;
  }

  const Ref<UserInfo>& Player() const { return player_; }

 private:
  Ref<BattleSnapShot> Play(const MasterOutpostDungeon& dungeon) {
    const auto engine = StartDungeon(player_, dungeon, luck_->RandomRange(1, std::numeric_limits<int>::max()));
    if (PlayOut(*engine, bot_)) {
      AddUserExp(*player_, dungeon.Stamina);
      for (const int index : luck_->RandomRangeDiffNums(0, player_->allCards.Count(), kCardsTrainedByAWin)) {
        Train(*player_->allCards[index], dungeon.CardExp);
      }
    }
    return engine->battleStatus;
  }

  const Bot bot_;
  const Ref<UserInfo> player_;
  const Ref<BattleSnapShot> luck_ = New<BattleSnapShot>();  // only for its draws
};

}  // namespace

Ref<UserInfo> MakeNewPlayer(const TrialGifts& gifts) {
  const auto player = New<UserInfo>();
  SetUpNewPlayer(*player, {});
  if (!gifts.runes.Empty()) {
    if (gifts.runes.Count() > BattleSetting::kRuneSlots) throw Error("a board has three places");
    List<std::string>& board = player->BattleSetting.First()->RuneSetting;
    board = List<std::string>::Filled(BattleSetting::kRuneSlots, "");
    for (int place = 0; place < gifts.runes.Count(); ++place) {
      if (!FindByID(MasterTable::Instance().MasterRune, gifts.runes[place])) {
        throw Error(Format("no rune {0}", gifts.runes[place]));
      }
      board[place] = AddRune(*player, gifts.runes[place])->objectId;
    }
  }
  if (gifts.trSkillID < 0) return player;
  const Ref<MasterTR> row =
      MasterTable::Instance().MasterTR.Find([&](const auto& tr) { return tr->ID == gifts.trSkillID; });
  if (!row) throw Error(Format("no transcendence skill {0}", gifts.trSkillID));
  const Ref<CardInfo> hero = player->GetCardInfo(player->BattleSetting.First()->CardList.First());
  hero->IsTr = true;
  hero->TrGrade = std::max(hero->TrGrade, 0);
  hero->TrSkill = TrSkillOf(*row);
  hero->UpdateBasicInfo();
  return player;
}

Ref<GameMaster> StartDungeon(const Ref<UserInfo>& player, const MasterOutpostDungeon& dungeon, int seed,
                             int hardLevel) {
  const auto battle = New<BattleSeed>();
  battle->seed = seed;
  battle->Mod = "Outpost";
  battle->ModID = ToText(dungeon.ID);
  battle->userInfo = player;
  battle->battleSetting = player->BattleSetting.First();
  battle->battleInfo = New<BattleSnapShot>();
  battle->battleInfo->HardLevel = hardLevel;
  battle->battleInfo->DungeonInfo->Stages =
      dungeon.Stage.Select([&](const List<int>& monsterIDs) { return StageTemplate(dungeon, monsterIDs); });

  const auto engine = New<GameMaster>(GameMaster::GenerateBattleStatus(battle));
  engine->Action(New<UserAction>("GameStart"));
  return engine;
}

Ref<GameMaster> StartRankBattle(const Ref<UserInfo>& player, const MasterRank& event, int seed) {
  const auto battle = New<BattleSeed>();
  battle->seed = seed;
  battle->Mod = "Rank";
  battle->ModID = ToText(event.ID);
  battle->userInfo = player;
  battle->battleSetting = player->BattleSetting.First();
  battle->battleInfo = New<BattleSnapShot>();
  battle->battleInfo->DungeonInfo->Stages =
      event.Stage.Select([&](const List<int>& monsterIDs) { return StageTemplate(event, monsterIDs); });
  const auto engine = New<GameMaster>(GameMaster::GenerateBattleStatus(battle));
  engine->Action(New<UserAction>("GameStart"));
  return engine;
}

Ref<GameMaster> StartMineBattle(const Ref<UserInfo>& player, const MasterMine& mine, int seed) {
  const auto battle = New<BattleSeed>();
  battle->seed = seed;
  battle->Mod = "Mine";
  battle->ModID = ToText(mine.ID);
  battle->userInfo = player;
  battle->battleSetting = player->BattleSetting.First();
  battle->battleInfo = New<BattleSnapShot>();
  const Value stage = ParseJson(ToJson(Value(MineRules::BattleStage(mine, {}))));
  battle->battleInfo->DungeonInfo->Stages = {Util::RecordFrom<StageInfo>(stage.AsMap())};
  const auto engine = New<GameMaster>(GameMaster::GenerateBattleStatus(battle));
  engine->Action(New<UserAction>("GameStart"));
  return engine;
}

List<DungeonResults> TryCampaign(Bot bot, int playerCount, const TrialGifts& gifts, List<Ref<UserInfo>>* finishers) {
  const MasterTable& tables = MasterTable::Instance();
  List<DungeonResults> road;
  for (const auto& chapter : tables.MasterOutpost.Where(&MasterOutpost::Enabled)) {
    for (const int id : chapter->Dungeons) road.Add({.dungeon = tables.MasterOutpostDungeon[id]});
  }
  for (int player = 1; player <= playerCount; ++player) {
    Journey journey(bot, player, gifts);
    bool finished = true;
    for (int step = 0; step < road.Count() && finished; ++step) {
      finished = journey.Conquer(road[step], step > 0 ? road[step - 1].dungeon : nullptr);
    }
    if (finished && finishers) finishers->Add(journey.Player());
  }
  return road;
}
