#pragma once

#include "battle/model/cc_clonable.h"

struct CardInfoInBattle;
struct GameMaster;
struct GameMessage;
struct MasterLabArtifact;

// An effect of an artifact that master data configures entirely. Clones of a battle share these objects.
struct ArtifactExtension : Object {
  // "Type" names the class and every other key one of its fields; throws on anything else.
  static Ref<ArtifactExtension> FromSettings(const Dict& settings);

  virtual void OnEvent(const Ref<GameMessage>& parent, GameMaster& master, std::string_view event);
  virtual double GetDescParam(double comfortRatio) const;
};

// A passive item that the player collects during a battle. Its class decides what `Value` means.
struct Artifact : CCClonable {
  int MasterID = 0;
  int AddedStage = 0;
  double Value = 0;
  std::string ActivateCondition;  // the event at which Do runs
  List<Ref<ArtifactExtension>> Extensions;

  // An artifact of the row's class with the row's settings and extensions; throws on bad data.
  static Ref<Artifact> FromRow(const Ref<MasterLabArtifact>& row);

  virtual Ref<GameMessage> OnStart(GameMaster& master);
  // Returns nothing when there is nothing to show.
  virtual Ref<GameMessage> Do(GameMaster& master);
  virtual void Do(GameMaster& master, const Ref<GameMessage>& parent);
  virtual double GetDescParam(double comfortRatio) const;
  void OnEvent(GameMaster& master, const Ref<GameMessage>& parent, std::string_view event);
};

// Adds a special combination worth `Value` while the field meets its condition.
struct BaseMultiplierArtifact : Artifact {
  virtual bool CheckCondition(GameMaster& master, const List<Ref<CardInfoInBattle>>& fieldCards) const;
};
