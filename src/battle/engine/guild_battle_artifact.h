#pragma once

#include "base/base.h"
#include "battle/model/cc_clonable.h"
#include "battle/model/enums.h"

struct BattleSnapShot;
struct GameMaster;
struct GameMessage;

// One effect of a guild-battle artifact. The engine and the message are absent while a battle is being set up.
struct GuildBattleArtifactExtension : CCClonable {
  std::string Timing;
  int ArtifactStack = 0;  // kept equal to the artifact's Stack

  virtual void OnEvent(GameMaster* master, const Ref<BattleSnapShot>& state, const Ref<GameMessage>& context,
                       const std::string& timing);
  virtual double GetDescParam(double comfortRatio) const;
};

// Raises one stat of the cards that pass its filters.
struct GBAE_IncCardStat : GuildBattleArtifactExtension {
  CardAttribute Element = CardAttribute::None;  // None, and a negative tier, match any card
  enum JobCategory JobCategory = ::JobCategory::None;
  enum Job Job = ::Job::None;
  enum StatType StatType = ::StatType::Atk;
  int Tier = -1;
  double Ratio = 1;
  double Fixed = 0;

  void OnEvent(GameMaster* master, const Ref<BattleSnapShot>& state, const Ref<GameMessage>& context,
               const std::string& timing) override;
  double GetDescParam(double comfortRatio) const override;
};

// Raises the player's hit points or starting swap chances.
struct GBAE_IncUserStat : GuildBattleArtifactExtension {
  std::string StatType;  // "MaxHP" or "StartSwapChance"
  double Ratio = 1;
  double Fixed = 0;

  void OnEvent(GameMaster* master, const Ref<BattleSnapShot>& state, const Ref<GameMessage>& context,
               const std::string& timing) override;
  double GetDescParam(double comfortRatio) const override;
};

// An artifact held during a guild battle; gaining it again raises its stack.
struct GuildBattleArtifact : CCClonable {
  int MasterID = 0;
  int ActiveOrder = 0;  // artifacts act in ascending order
  std::string ActivateCondition;
  double Value = 0;  // per stack
  int Stack = 1;
  List<Ref<GuildBattleArtifactExtension>> Extensions;

  // Gives the player the artifacts of those rows, and lets all that they hold act on the battle's start.
  static void EquipBeforeBattle(const Ref<BattleSnapShot>& state, const List<int>& artifactIDs);

  // The artifact's own action. None for the kinds that act only through their extensions.
  virtual Ref<GameMessage> Do(GameMaster* master, const Ref<BattleSnapShot>& state);
  virtual void Do(GameMaster* master, const Ref<BattleSnapShot>& state, const Ref<GameMessage>& parent,
                  const std::string& condition);
  virtual double GetDescParam(double comfortRatio) const;
  void OnEvent(GameMaster* master, const Ref<BattleSnapShot>& state, const Ref<GameMessage>& parent,
               const std::string& condition);
};

// Strengthens the nexus that the other player has to break; the referee reads it.
struct GBA_IncOtherNexusHP : GuildBattleArtifact {};
