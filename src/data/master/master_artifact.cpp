/*
 * Builds the localized description of an artifact row by creating a short-lived instance of the
 * class that the row names and asking it for its numbers. Both row types take the same path:
 * sample the artifact, read its value at the comfort ratio, then append the extension count and
 * one value per extension. A row whose class is not usable falls back to its plain localized text.
 */
#include "data/master/master_artifact.h"

#include "battle/engine/guild_battle_artifact.h"
#include "battle/rules/artifacts/artifact.h"
#include "data/master/record_helpers.h"

namespace {

// A throwaway artifact that works out the numbers of a description; nothing when the row names no such class.
template <class Base, class Row>
Ref<Base> SampleArtifact(const Row& row) {
  // The class is checked before anything is created, so a row that names an unrelated type gives
  // null instead of a bad cast.
  const ClassInfo* type = FindClass(row.Type);
  if (!type || !type->IsA(ClassOf<Base>())) return nullptr;
  const auto artifact = type->Create().template Cast<Base>();
  artifact->Value = row.Value;
  return artifact;
}

template <class Extension>
Ref<Extension> SampleExtension(const Dict& settings) {
  const auto extension = CreateByName<Extension>(settings["Type"].ToString());
  for (const auto& [name, value] : settings) {
    // Type has already picked the class; the other keys are set as fields of the same name.
    if (name != "Type") SetField(*extension, name, value);
  }
  return extension;
}

// {0} is the artifact's value, {1} the number of extensions, and the rest their values.
template <class Extension, class Row>
std::string DescribeArtifact(const Row& row, double artifactValue, double comfortRatio) {
  std::vector<Value> arguments = {artifactValue};
  if (row.Extension) {
    // A value of 5 with two extensions worth 3 and 7 gives the arguments 5, 2, 3, 7; a row without
    // Extension passes just 5.
    arguments.emplace_back(row.Extension->Count());
    for (const Dict& settings : *row.Extension)
      arguments.emplace_back(SampleExtension<Extension>(settings)->GetDescParam(comfortRatio));
  }
  return FormatList(GetLocalStr(row.Desc), arguments);
}

}  // namespace

std::string MasterLabArtifact::GetDesc() const { return GetDesc(1); }

std::string MasterLabArtifact::GetDesc(double comfortRatio) const {
  const auto artifact = SampleArtifact<Artifact>(*this);
  if (!artifact) return GetLocalStr(Desc);
  return DescribeArtifact<ArtifactExtension>(*this, artifact->GetDescParam(comfortRatio), comfortRatio);
}

std::string MasterGuildBattleArtifact::GetDesc() const { return GetDesc(1); }

std::string MasterGuildBattleArtifact::GetDesc(double comfortRatio) const {
  const auto artifact = SampleArtifact<GuildBattleArtifact>(*this);
  if (!artifact) return GetLocalStr(Desc);
  // Has to come before GetDescParam below, so that the number is worked out with the row's extra
  // fields in place.
  Util::Copy2(ExtraParams, artifact);
  return DescribeArtifact<GuildBattleArtifactExtension>(*this, artifact->GetDescParam(comfortRatio), comfortRatio);
}

std::string MasterGuildBattleArtifact::GetTooltip() const {
  const std::string text = GetName() + "\n" + GetDesc();
  return TilePoint >= 1 ? text + "\n" + FormatLocal("ToolTip_GBArtifact_TilePoint", TilePoint) : text;
}
