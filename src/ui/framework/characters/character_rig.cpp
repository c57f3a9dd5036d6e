#include "ui/framework/characters/character_rig.h"

#include "data/master/master_records.h"
#include "data/master/master_table.h"
#include "platform/audio/audio_clip.h"

namespace {

// The part of a body's picture that lies below its feet.
constexpr float kFootMargin = 0.04f;

struct VoiceKind {
  bool isMonster = false;
  std::string type;
};

// A figure speaks as a monster when only monsters wear its picture (or its name says so); its sound type comes from
// the first row that names one.
VoiceKind VoiceKindOf(const std::string& image) {
  const MasterTable& tables = MasterTable::Instance();
  const auto character = tables.Character.Find([&](const auto& row) { return row->Image == image; });
  const auto monster = tables.MasterMonster.Find([&](const auto& row) { return row->Img == image; });
  const auto card = tables.MasterCard.Find([&](const auto& row) { return row->Img == image; });
  VoiceKind kind;
  kind.isMonster = image.starts_with("Monster") || (monster && !character && !card);
  if (character && !character->SoundType.empty()) {
    kind.type = character->SoundType;
  } else if (monster && !monster->SoundType.empty()) {
    kind.type = monster->SoundType;
  } else if (card && !card->SoundType.empty()) {
    kind.type = card->SoundType;
  } else {
    kind.type = kind.isMonster ? "Beast" : "Sword";
  }
  return kind;
}

// An attribute that lists those of the numbered variants that exist.
std::string Sounds(std::string_view field, const std::string& stem) {
  List<std::string> paths;
  for (int variant = 1; AudioClip::Load(Format("{0}_{1}", stem, variant)); ++variant) {
    paths.Add(Format("{0}_{1}", stem, variant));
  }
  return paths.Empty() ? "" : Format(" {0}=\"{1}\"", field, Text::Join(paths, " "));
}

std::string Voice(const std::string& name) {
  const auto [isMonster, type] = VoiceKindOf(name);
  if (isMonster) {
    const std::string stem = "Sound/Monster/SE_MONS_" + type;
    return Sounds("atkSound", stem + "_ATK") + Sounds("sklSound", stem + "_ATK") + Sounds("dmgSound", stem + "_DMG") +
           Sounds("howlingSound", stem + "_IDLE") + Sounds("pickSound", stem + "_IDLE");
  }
  const std::string stem = "Sound/Character/SE_" + type;
  return Sounds("atkSound", stem + "_ATK") + Sounds("sklSound", stem + "_SKL") + Sounds("pickSound", stem + "_PCK") +
         Sounds("winSound", stem + "_PCK");
}

}  // namespace

std::string StandardRigTemplate(const std::string& name, Vec2 bodySize, bool hasWeapon) {
  return Format(R"(<Template><Use template="Characters/Standard" image="{0}" partSpriteNames="{0}.body{1}" armed="{2}")"
                R"( foot="0.5 {3}" hand="{4} {5}"{6}/></Template>)",
                name, hasWeapon ? " " + name + ".weapon" : "", hasWeapon ? "true" : "false", kFootMargin,
                -0.33f * bodySize.x, 0.08f * bodySize.y, Voice(name));
}
