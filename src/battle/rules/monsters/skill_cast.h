#pragma once

#include "base/base.h"
#include "battle/model/message_type.h"

struct BattleSnapShot;
struct BattleUser;
struct GameMaster;
struct GameMessage;
struct MonsterEff;
struct MonsterInfo;
struct StageInfo;

// One firing of a monster skill, as its extensions and presentation steps see it.
struct SkillCast {
  static constexpr int NO_ITEM = -1;

  GameMaster& master;
  Ref<MonsterInfo> caster;
  Ref<GameMessage> context;  // receives the messages
  int monsterItemId = NO_ITEM;

  // Looked up afresh on every call: the engine swaps the whole state for trials and time travel.
  Ref<BattleSnapShot> Battle() const;
  Ref<BattleUser> User() const;
  Ref<StageInfo> Stage() const;

  // A message that is not in the tree yet.
  Ref<GameMessage> Make(MessageType type) const;
  void Append(const Ref<GameMessage>& message) const;
  // Makes a message and appends it; the caller fills it in afterwards.
  Ref<GameMessage> Emit(MessageType type) const;
  Ref<GameMessage> EmitFor(const Ref<MonsterInfo>& target, MessageType type) const;

  // The sum of a share of the caster's attack and a share of its maximum hit points.
  int64_t ScaledPower(double atkRatio, double healthRatio) const;

  // Plays an optional effect on a monster, under `parent` or else under the context.
  void Show(const Ref<MonsterEff>& effect, const Ref<MonsterInfo>& target,
            const Ref<GameMessage>& parent = nullptr) const;
};
