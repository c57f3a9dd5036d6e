/*
 * Builds lasting effects on the player from three sources: a PreApplySkill, a Skill cast in battle
 * and a monster skill row. The first two hand their magic word to Apply, which tries the table of
 * special words, then the names of BuffType, then the two multiplier prefixes. The monster path
 * already knows its kind and fills the fields directly. The table of special words also feeds
 * CardVocabulary::BuffMagics, so an entry added there appears in both places.
 */
#include "battle/model/user_buff.h"

#include "battle/model/battle_model.h"
#include "battle/rules/cards/card_vocabulary.h"
#include "battle/rules/components/extra_component.h"
#include "data/master/master_monster_skill.h"
#include "data/master/master_skill.h"
#include "data/master/master_table.h"

namespace {

// A fill that uses this overwrites the life time that Apply has already taken from param1.
constexpr int kEndless = -1;

struct BuffParams {
  double param1;
  double param2;
  int skillLevel;
};

// Sets the current amount and its maximum together, so the buff starts whole. Fills that write
// only `value` leave maxValue at 0.
void SetAmount(UserBuff& buff, double amount) { buff.value = buff.maxValue = amount; }

// A magic word that is more than the name of a kind.
struct SpecialMagic {
  std::string_view word;
  BuffType type;
  // Runs after Apply has set the kind and the life time, so it may replace either. The lambdas
  // capture nothing, which is what lets them become plain function pointers in a constexpr table.
  void (*fill)(UserBuff& buff, const BuffParams& params);
};

// Words are compared whole, so "Shield" does not catch "StackShield" and the order of entries does
// not matter. "Shield" is also the name of a kind, but its entry here rounds the amount down:
// 120.7 becomes 120, where the general path of Apply would keep the fraction.
constexpr SpecialMagic kSpecialMagics[] = {
    {"RecoverDisturb", BuffType::RecoverDisturbed,
     [](UserBuff& buff, const BuffParams& p) { SetAmount(buff, p.param2); }},
    {"DivineShield", BuffType::DivineShield,
     [](UserBuff& buff, const BuffParams& p) {
       SetAmount(buff, p.param2);
       buff.lifeTime = kEndless;
     }},
    {"OdinBless", BuffType::OdinBless, [](UserBuff& buff, const BuffParams& p) { SetAmount(buff, p.skillLevel); }},
    {"FarSee", BuffType::FarSee, [](UserBuff& buff, const BuffParams& p) { buff.value = p.param2; }},
    {"SpecialCombination", BuffType::ExtraMultiplier,
     [](UserBuff& buff, const BuffParams& p) {
       buff.value = p.param2;
       // This word ignores the extra text given to Apply and stores a literal where other
       // multipliers keep their combination.
       buff.extraParam = "None";
     }},
    {"Shield", BuffType::Shield, [](UserBuff& buff, const BuffParams& p) { SetAmount(buff, FloorToInt(p.param2)); }},
    {"StackShield", BuffType::StackShield, [](UserBuff& buff, const BuffParams& p) { SetAmount(buff, p.param2); }},
    {"RatioShield", BuffType::RatioShield, [](UserBuff& buff, const BuffParams& p) { SetAmount(buff, p.param2); }},
    {"InstantShield", BuffType::Shield,
     [](UserBuff& buff, const BuffParams& p) {
       // Both parameters are amounts here, added before rounding: 30 and 20.5 give 50. Since
       // param1 is no number of turns for this word, the life time that Apply read from it has to
       // be replaced below.
       SetAmount(buff, FloorToInt(p.param1 + p.param2));
       buff.lifeTime = kEndless;
     }},
};

// Finds a kind by its exact, case-sensitive enumerator name. An empty result is no error: it sends
// Apply on to the multiplier prefixes.
std::optional<BuffType> BuffTypeNamed(std::string_view name) {
  for (const auto& entry : TypeOf<BuffType>().Enum().entries) {
    if (entry.name == name) return static_cast<BuffType>(entry.value);
  }
  return std::nullopt;
}

// Consulted by icon() only when a buff carries no icon of its own. A kind missing from this list
// has no default icon.
constexpr std::pair<BuffType, const char*> kDefaultIcons[] = {
    {BuffType::Shield, "active_priest_02"},
    {BuffType::RatioShield, "active_priest_01"},
    {BuffType::FixedShield, "active_priest_01"},
    {BuffType::FireRatioShield, "MasterSkillIcon50"},
    {BuffType::FireFixedShield, "MasterSkillIcon50"},
    {BuffType::WaterRatioShield, "MasterSkillIcon48"},
    {BuffType::WaterFixedShield, "MasterSkillIcon48"},
    {BuffType::EarthRatioShield, "MasterSkillIcon49"},
    {BuffType::EarthFixedShield, "MasterSkillIcon49"},
    {BuffType::RecoverDisturbed, "buff_monster_04"},
    {BuffType::Silence, "silenceIcon"},
    {BuffType::Binding, "buff_monster_21"},
    {BuffType::Weaken, "buff_monster_12"},
    {BuffType::FarSee, "MasterSkillIcon64"},
    {BuffType::ReflectAll, "active_warrior_03"},
    {BuffType::ReflectFire, "MasterSkillIcon85"},
    {BuffType::ReflectWater, "MasterSkillIcon86"},
    {BuffType::ReflectEarth, "MasterSkillIcon87"},
    {BuffType::AbsorbPoison, "MasterSkillIcon53"},
    {BuffType::PoisonBoost, "MasterSkillIcon51"},
    {BuffType::OdinBless, "MasterSkillIcon54"},
    {BuffType::IncreaseAttack, "MasterSkillIcon59"},
    {BuffType::IncreaseRecover, "MasterSkillIcon61"},
    {BuffType::IncreaseHealth, "MasterSkillIcon60"},
    {BuffType::ExtraHealth, "MasterSkillIcon60"},
    {BuffType::IncreaseTotalHealth, "MasterSkillIcon60"},
    {BuffType::BaseMultiplier, "MasterSkillIcon62"},
    {BuffType::ExtraMultiplier, "MasterSkillIcon62"},
    {BuffType::ChangeFireTo, "MasterSkillIcon65"},
    {BuffType::ChangeWaterTo, "MasterSkillIcon65"},
    {BuffType::ChangeEarthTo, "MasterSkillIcon65"},
    {BuffType::RatioPoisoned, "buff_monster_23"},
    {BuffType::FixedPoisoned, "buff_monster_23"},
    {BuffType::IncreaseCriticalChance, "MasterSkillIcon25"},
    {BuffType::IncreaseAttackKappasFriendRatio, "MasterSkillIcon166"},
    {BuffType::DivineShield, "MasterSkillIcon189"},
    {BuffType::StackShield, "MasterSkillIcon189"},
    {BuffType::HandSilence, "buff_monster_25"},
    {BuffType::Dodge, "GuildSkillIcon08"},
    {BuffType::IncreaseCriticalDamage, "Infinity"},
    {BuffType::IncreaseLeech, "MasterSkillIcon1"},
    {BuffType::Bleeding, "MasterSkillIcon337"},
};

// These timings come round again after every action, which renews the buff for as long as its condition holds.
bool IsRenewedEveryAction(std::string_view timing) {
  return timing == "Wait" || timing == "WaitAfterCombi" || timing == "AfterUpdateCombinationFinished";
}

void BoostShield(UserBuff& shield, const List<Ref<ExtraComponent>>& dungeonRules) {
  SetAmount(shield, shield.value * (1 + SumParam2(dungeonRules, ComponentType::IncreaseShieldAmount)));
  // An endless shield holds -1, which multiplication would turn into some other negative number.
  if (shield.lifeTime <= 0) return;
  shield.lifeTime = ToInt32((1 + SumParam2(dungeonRules, ComponentType::IncreaseShieldLifetime)) * shield.lifeTime);
}

}  // namespace

UserBuff::UserBuff(const Ref<PreApplySkill>& skill)
    : ID(-1),
      name(skill->Name),
      showIcon(skill->ShowIcon),
      tier(skill->Tier),
      permanent(skill->From != ESkillFrom::Normal) {
  // The kind, amount and life time come from here, so this has to follow the initializers, whose
  // defaults it overwrites.
  Apply(skill->Magic, skill->GetParam1(), skill->GetParam2(), skill->level, skill->ExtraParam);
  // -1 means that no master skill caused this one, so its own icon is used. If the chosen name is
  // empty, icon() still falls back on the default for the kind.
  iconNameOverride = skill->CausedMasterSkillID == -1
                         ? skill->IconFullName
                         : MasterTable::Instance().MasterSkill[skill->CausedMasterSkillID]->IconFullName;
}

UserBuff::UserBuff(const Ref<BattleSnapShot>& battleStatus, const Ref<Skill>& skill)
    : ownerCardID(skill->CasterCardID),
      ownerCardMasterID(-1),
      skillID(skill->masterSkillID),
      name(skill->Name),
      iconNameOverride(skill->IconFullName),
      isInstantBuff(IsRenewedEveryAction(skill->ActivateTiming)) {
  // Without a caster the attribute keeps its default and ownerCardMasterID stays -1.
  if (const auto caster = skill->getCaster(battleStatus)) {
    atb = caster->GetAtb(battleStatus);
    ownerCardMasterID = caster->MasterCardID;
  }
  const std::string extra = skill->FindExtraParam(battleStatus, "ExtraParam").value_or(Value()).ToString();
  const double param1 = skill->GetParam1(battleStatus);
  const double param2 = skill->GetParam2(battleStatus);
  Apply(skill->UserMagic, param1, param2, skill->level, extra);
  // Has to follow Apply, which sets the kind and the amount to scale. "InstantShield" is boosted
  // too because its kind is Shield, while StackShield and RatioShield are left alone.
  if (buffType == BuffType::Shield) BoostShield(*this, battleStatus->DungeonInfo->ExtraComponents);
}

// Param1 is the number of turns and Param2 the amount, taken without rounding for every kind. No
// icon is set, so icon() uses the default for the kind.
UserBuff::UserBuff(BuffType type, const Ref<MasterMonsterSkill>& monsterSkill, int id)
    : ID(id),
      buffType(type),
      lifeTime(ToInt32(monsterSkill->Param1)),
      value(monsterSkill->Param2),
      maxValue(monsterSkill->Param2),
      fromEnemy(true) {}

void UserBuff::Apply(const std::string& magic, double param1, double param2, int skillLevel, const std::string& extra) {
  // Set before the word is looked up, so even an unknown word changes the life time, and a special
  // fill can still override it.
  lifeTime = ToInt32(param1);
  for (const SpecialMagic& special : kSpecialMagics) {
    if (special.word != magic) continue;
    buffType = special.type;
    special.fill(*this, {param1, param2, skillLevel});
    return;
  }

  if (Text::Contains(magic, "Extandable")) extandable = true;
  // Strips the decorations to leave the bare kind: "AddBuffValueSilence" becomes "Silence". The
  // special words were compared with the undecorated input above, so they match only when written
  // exactly.
  const std::string word = Text::Replace(Text::Replace(magic, "Extandable", ""), "AddBuffValue", "");
  if (const auto type = BuffTypeNamed(word)) {
    buffType = *type;
    // The test is for a part of the word, so FireFixedShield and its siblings are rounded as well:
    // 35.8 becomes 35. Other kinds may hold shares, and rounding 0.25 down would leave 0.
    SetAmount(*this, Text::Contains(word, "FixedShield") ? FloorToInt(param2) : param2);
    extraParam = extra;
    return;
  }

  // "ExtraMultiplierFlush": the kind, then the combination that it raises.
  for (const BuffType type : {BuffType::ExtraMultiplier, BuffType::BaseMultiplier}) {
    const std::string prefix = EnumName(type);
    // A bare "ExtraMultiplier" has already matched as the name of a kind, so some suffix follows
    // the prefix here. Neither prefix begins with the other, so at most one pass of the loop
    // applies.
    if (!word.starts_with(prefix)) continue;
    buffType = type;
    value = static_cast<float>(param2);  // single precision, and replays count on it
    extraParam = word.substr(prefix.size());
  }
}

std::string UserBuff::icon() const {
  if (!iconNameOverride.empty()) return iconNameOverride;
  for (const auto& [type, iconName] : kDefaultIcons) {
    if (type == buffType) return iconName;
  }
  return {};
}

// The starred entries correspond to the prefixes that Apply accepts. Plain names of kinds, which
// Apply also understands, are not listed.
List<std::string> CardVocabulary::BuffMagics() {
  List<std::string> words = {"ExtraMultiplier*", "BaseMultiplier*"};
  for (const SpecialMagic& special : kSpecialMagics) words.Add(std::string(special.word));
  return words;
}
