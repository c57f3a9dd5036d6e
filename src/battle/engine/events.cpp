// Monster events, with the drops that hang on them, and user events.

#include "battle/engine/engine_support.h"
#include "battle/engine/guild_battle_artifact.h"
#include "data/master/general_reward.h"

using namespace EngineSupport;

namespace {

template <class Test>
Ref<GameMessage> FindSelfOrChild(const Ref<GameMessage>& parent, int monsterID, Test hasType) {
  const auto matches = [&](const Ref<GameMessage>& m) { return m->TargetMonID == monsterID && hasType(*m); };
  return matches(parent) ? parent : parent->children.Find(matches);
}

std::optional<int> HitElement(const Ref<GameMessage>& parent, int monsterID) {
  const auto damage = GameMaster::GetDamageMsg(parent, monsterID);
  if (damage && damage->Has(RuleValue::DamageType)) return static_cast<int>(damage->Get(RuleValue::DamageType));
  if (parent->Has(RuleValue::Atb)) return static_cast<int>(parent->Get(RuleValue::Atb));
  return std::nullopt;
}

int AmountDropped(const BattleSnapShot& state, const std::string& rewardType) {
  const auto amount = [&](const Ref<DroppedItem>& item) {
    return item->Reward->RewardType == rewardType ? item->Reward->RewardValue : 0;
  };
  return state.takenItems.Sum(amount) + state.droppedItems.Sum(amount);
}

bool PassesDropFilters(const BattleSnapShot& state, const MonsterDropInfo& rule, const MonsterInfo& monster,
                       int hitElement) {
  const auto anyOr = [](int wanted, auto actual) { return wanted == -1 || wanted == static_cast<int>(actual); };
  return anyOr(rule.MineHardCode, monster.regenCount) &&
         (rule.conditionDebuff == -1 || monster.FindDebuff(static_cast<DebuffType>(rule.conditionDebuff))) &&
         anyOr(rule.conditionCardAtb, hitElement) && anyOr(rule.conditionMonsterAtb, monster.GetAtb()) &&
         (rule.maxTakeCnt == -1 || AmountDropped(state, rule.RewardType) < rule.maxTakeCnt);
}

void RollDrops(GameMaster& engine, const Ref<MonsterInfo>& monster, MonsterEvent event,
               const Ref<GameMessage>& parent) {
  for (const auto& rule : monster->DropInfos) {
    // The draw comes before the filters, even for a certain drop: replays count on it.
    if (rule->DropCondition != event || !(engine.RandomValue() < rule->Chance)) continue;
    const std::optional<int> element = HitElement(parent, monster->ID);
    if (!element || !PassesDropFilters(*engine.battleStatus, *rule, *monster, *element)) continue;
    parent->Add(engine.DropItem(rule->RewardType, rule->RewardValue, rule->Extra, monster->ID, rule->isQuestItem));
  }
}

void NotifyComponents(GameMaster& engine, const List<Ref<ExtraComponent>>& components, const Ref<GameMessage>& parent,
                      std::string_view event) {
  for (const auto& component : components) {
    if (component->LifeTime > 0) component->OnEvent(engine, parent, event);
  }
}

}  // namespace

void GameMaster::OnMonsterEvent(const Ref<MonsterInfo>& mi, MonsterEvent cndt, const Ref<GameMessage>& parent) {
  const DepthGuard guard(*this);
  RollDrops(*this, mi, cndt, parent);
  if (cndt == MonsterEvent::Appear) parent->Add(GetUpdateMonActionMsg(mi));
  HandleMonsterSkill(mi, cndt, parent);
}

// Some twenty times an attack, most often under a name too long to be kept without the heap: it is passed as it
// stands, and made a text only for the guild battle's artifacts.
void GameMaster::OnUserEvent(const Ref<GameMessage>& parent, std::string_view activeCondition) {
  const DepthGuard guard(*this);
  // Most players hold no artifacts: the player is held for the artifacts' own passes only.
  if (const BattleUser& player = *battleStatus->User; !player.Artifacts.Empty() || !player.GBArtifacts.Empty()) {
    const auto user = User();
    for (const auto& artifact : user->Artifacts) {
      if (artifact->ActivateCondition == activeCondition) artifact->Do(*this, parent);
    }
    for (const auto& artifact : user->Artifacts) artifact->OnEvent(*this, parent, activeCondition);

    if (!user->GBArtifacts.Empty()) {
      auto guildArtifacts = user->GBArtifacts;
      guildArtifacts.SortBy(&GuildBattleArtifact::ActiveOrder);
      const std::string timing(activeCondition);
      for (const auto& artifact : guildArtifacts) artifact->OnEvent(this, battleStatus, parent, timing);
    }
  }

  NotifyComponents(*this, battleStatus->DungeonInfo->ExtraComponents, parent, activeCondition);
  const auto stage = CurrentStage();
  if (!stage) return;
  NotifyComponents(*this, stage->ExtraComponents, parent, activeCondition);
  // The monsters untreated when the pass began hear it, those that join meanwhile do not. Most hold nothing that hears
  // events, and telling one of those returns at once: the untreated before the first that holds something change
  // nothing, and when none does the pass is over. From that one on, the untreated few are kept on the stack (this runs
  // some twenty times an attack); a stage can hold many more monsters than it has untreated, so only a stage with more
  // untreated than that builds their list.
  const std::vector<Ref<MonsterInfo>>& monsters = stage->Monsters.Items();
  size_t first = 0;
  while (first < monsters.size() && (monsters[first]->treated || !monsters[first]->HearsEvents())) ++first;
  if (first == monsters.size()) return;
  constexpr size_t kKept = 8;
  Ref<MonsterInfo> kept[kKept];
  size_t count = 0;
  for (size_t at = first; at < monsters.size(); ++at) {
    if (monsters[at]->treated) continue;
    if (count == kKept) {
      List<Ref<MonsterInfo>> untreated;
      for (size_t each = first; each < monsters.size(); ++each) {
        if (!monsters[each]->treated) untreated.Add(monsters[each]);
      }
      for (const auto& each : untreated) each->OnEvent(*this, each, activeCondition, parent);
      return;
    }
    kept[count++] = monsters[at];
  }
  for (size_t i = 0; i < count; ++i) kept[i]->OnEvent(*this, kept[i], activeCondition, parent);
}

Ref<GameMessage> GameMaster::GetDamageMsg(const Ref<GameMessage>& parent, int monsterID) {
  return FindSelfOrChild(parent, monsterID, [](const GameMessage& message) {
    return message.Is(MessageType::ForceDamage) || message.Is(MessageType::SingleAttack);
  });
}

Ref<GameMessage> GameMaster::GetMonsterRecoverHPMsg(const Ref<GameMessage>& parent, int monsterID) {
  return FindSelfOrChild(parent, monsterID,
                         [](const GameMessage& message) { return message.Is(MessageType::MonsterRecoverHP); });
}

Ref<GameMessage> GameMaster::GetUpdateMonActionMsg(const Ref<MonsterInfo>& mi) {
  const auto message = ScreenMessage(MessageType::UpdateMonsterAction)->Target(mi->ID)->Show("MonsterInfo", mi);
  const auto waiting = mi->GetActivatableSkills(battleStatus);
  if (!waiting.Empty()) message->Set("ActivatableSkills", waiting);
  return message;
}
