/*
 * Creates artifacts and their extensions from master data by class name, and supplies the neutral
 * behaviour that subclasses override. FromRow builds the artifact and turns each settings
 * dictionary into an extension. Afterwards OnEvent passes every event to every extension, and each
 * one decides by the event's name whether to act.
 */
#include "battle/rules/artifacts/artifact.h"

#include "battle/engine/game_master.h"
#include "battle/model/game_message.h"
#include "data/master/master_artifact.h"

Ref<ArtifactExtension> ArtifactExtension::FromSettings(const Dict& settings) {
  const auto extension = CreateByName<ArtifactExtension>(settings["Type"].ToString());
  for (const auto& [key, value] : settings) {
    // "Type" has already chosen the class and is not a field, so it must not reach SetField.
    if (key != "Type") SetField(*extension, key, value);
  }
  return extension;
}

void ArtifactExtension::OnEvent(const Ref<GameMessage>&, GameMaster&, std::string_view) {}

double ArtifactExtension::GetDescParam(double) const { return 0; }

Ref<Artifact> Artifact::FromRow(const Ref<MasterLabArtifact>& row) {
  const auto artifact = CreateByName<Artifact>(row->Type);
  artifact->MasterID = row->ID;
  artifact->ActivateCondition = row->ActivateCondition;
  artifact->Value = row->Value;
  if (row->Extension) artifact->Extensions = row->Extension->Select(ArtifactExtension::FromSettings);
  return artifact;
}

Ref<GameMessage> Artifact::OnStart(GameMaster& master) {
  return master.NewMessage(MessageType::ArtifactStart)->Numbers(MasterID);
}

Ref<GameMessage> Artifact::Do(GameMaster&) { return nullptr; }

// Attaches the result of the other overload, which is nullptr unless a subclass overrides it. A
// subclass that needs the parent message overrides this one instead.
void Artifact::Do(GameMaster& master, const Ref<GameMessage>& parent) { parent->Add(Do(master)); }

double Artifact::GetDescParam(double) const { return Value; }

void Artifact::OnEvent(GameMaster& master, const Ref<GameMessage>& parent, std::string_view event) {
  for (const auto& extension : Extensions) extension->OnEvent(parent, master, event);
}

bool BaseMultiplierArtifact::CheckCondition(GameMaster&, const List<Ref<CardInfoInBattle>>&) const { return true; }
