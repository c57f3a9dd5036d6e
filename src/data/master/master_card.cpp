/*
 * Works out a hero card's stats, skills, display names, sprites and voice paths from its table
 * row. Attack, recover and health share one strength curve, which runs by level from a minimum to
 * the cap of the card's grade and is scaled by the stat's own ratio. Plus and breakthrough bonuses
 * are separate logarithmic amounts that those three stats do not include. Voices come from the
 * monster or the hero folder, depending on the card's image path.
 */
#include "data/master/master_card.h"

#include "data/master/const_value.h"
#include "data/master/master_skill.h"
#include "data/master/master_user_level.h"
#include "data/master/record_helpers.h"
#include "data/master/rules_host.h"

namespace {

// With ratio 2, a first strength of 10, a cap of 60 and growth 0.5, the stat is 20 + (120 - 20) *
// 0.5 = 70. A grade past the end of the list uses the last cap; the list must not be empty and the
// grade must not be negative. Rounding happens once, at the end.
int StatOnCurve(const MasterCard& card, double ratio, int level, int grade, bool transcended) {
  const List<double>& capStrength = transcended ? card.TrSTR : card.STR;
  const double first = ratio * (transcended ? card.TrMinSTR : card.MinSTR);
  const double cap = ratio * capStrength[std::min(grade, capStrength.Count() - 1)];
  return ToInt32(RoundHalfAway(first + (cap - first) * card.GetGrowth(level)));
}

// The card's plain name, followed by that of the card it shares pieces with when the player owns that one.
std::string PieceOwnerNames(const MasterCard& card, const Ref<UserInfo>& user) {
  const std::string name = GetLocalStr(card.Name);
  const auto sharer = card.HeroPieceShareCardID >= 0 ? card.GetShareCard() : nullptr;
  if (!sharer || !OwnsMasterCard(user ? user : RulesHost::Get().CurrentUser(), sharer->ID)) return name;
  return name + "," + GetLocalStr(sharer->Name);
}

// The number pairs bound the random variant, 1 and 2 for monsters and 1 and 5 for heroes, so
// repeated calls can return different paths.
std::string CardVoice(const MasterCard& card, const char* monsterFormat, const char* heroFormat) {
  return card.IsMonsterSound() ? card.GetSoundPath(monsterFormat, 1, 2) : card.GetSoundPath(heroFormat, 1, 5);
}

}  // namespace

// A card with a single level counts as fully grown, which also avoids a division by zero. With
// MaxLv 41, level 21 gives 20 / 40 = 0.5.
double MasterCard::GetGrowth(int level) const { return MaxLv == 1 ? 1 : static_cast<double>(level - 1) / (MaxLv - 1); }

int MasterCard::GetAttack(int level, int grade, bool Tr) const {
  return StatOnCurve(*this, AtkRatio, level, grade, Tr);
}

int MasterCard::GetRecover(int level, int grade, bool Tr) const {
  return StatOnCurve(*this, RcvRatio, level, grade, Tr);
}

int MasterCard::GetHealth(int level, int grade, bool Tr) const {
  // Here the ratio itself grows with the level, until transcendence fixes it at the maximum.
  // Ratios of 2 and 4 at growth 0.5 give 3, which then multiplies a strength that has also grown
  // halfway.
  const double ratio = Tr ? HthRatioMax : HthRatioMin + (HthRatioMax - HthRatioMin) * GetGrowth(level);
  return StatOnCurve(*this, ratio, level, grade, Tr);
}

int MasterCard::GetPlusStat(StatType statType, int plus) const {
  // Returning early keeps the logarithm below away from 0 points, which a tier without an added
  // value would reach at plus 0.
  if (plus < 1) return 0;
  const auto tunables = MasterTable::Const();
  // A tier that the constants do not list adds 0 and counts 2 points per plus. At plus 50 that
  // makes 100 points, whose logarithm is 2; with a multiplier of 10 and a PlusStat of 1.5 the
  // bonus is 30.
  const double points = tunables->PSAddValue.GetOr(Tier, 0) + tunables->PSLogBase.GetOr(Tier, 2) * plus;
  return FloorToInt(std::log10(points) * tunables->PSMultiplier * PlusStat[static_cast<int>(statType)]);
}

int MasterCard::GetBTStat(StatType statType, int btAddLevel) const {
  if (btAddLevel < 1) return 0;
  // The same shape as the plus bonus, but from the card's own columns: BTAddValue 10, BTLogBase 9
  // and level 10 make 100, so a multiplier of 5 and a BTStat of 2 give 20.
  return FloorToInt(std::log10(BTAddValue + BTLogBase * btAddLevel) * BTMultiplier *
                    BTStat[static_cast<int>(statType)]);
}

// A negative grade reads as grade 0, and a grade without an entry falls back to MaxLv.
int MasterCard::GetMaxLv(int grade) const { return LvLimit.GetOr(std::max(grade, 0), MaxLv); }

List<Ref<MasterSkill>> MasterCard::GetSkills(int grade) const {
  List<Ref<MasterSkill>> skills;
  for (const auto& [id, requiredGrade] :
       {std::pair{Skill1, Skill1ReqGrade}, {Skill2, Skill2ReqGrade}, {Skill3, Skill3ReqGrade}}) {
    // Empty slots are skipped before their ID can index the table, and the result keeps the slot
    // order.
    if (id >= 0 && grade >= requiredGrade) skills.Add(Tables().MasterSkill[id]);
  }
  return skills;
}

// The largest int meets every required grade, so each filled slot is returned.
List<Ref<MasterSkill>> MasterCard::GetSkills() const { return GetSkills(std::numeric_limits<int>::max()); }

// Slots are compared in order, so an ID that fills two slots reports the grade of the first.
int MasterCard::GetSkillUnlockGrade(int skillID) const {
  if (skillID == Skill1) return Skill1ReqGrade;
  if (skillID == Skill2) return Skill2ReqGrade;
  return skillID == Skill3 ? Skill3ReqGrade : -1;
}

bool MasterCard::IsAtbWildCard() const { return Element == "Wild"; }

// Sword, Magic and Faith are categories of jobs rather than single jobs, so they count as wild
// too.
bool MasterCard::IsJobWildCard() const { return Job == "Wild" || Job == "Sword" || Job == "Magic" || Job == "Faith"; }

bool MasterCard::IsWildCard() const { return IsAtbWildCard() || IsJobWildCard(); }

std::string MasterCard::GetJobCategory(const std::string& job) {
  if (job == "Sword" || job == "Knight" || job == "Warrior" || job == "Thief") return "Sword";
  if (job == "Magic" || job == "Shaman" || job == "Sorcerer" || job == "Summoner") return "Magic";
  if (job == "Faith" || job == "Monk" || job == "Paladin" || job == "Priest") return "Faith";
  // Any other name, unknown ones included, falls into Wild.
  return "Wild";
}

Ref<MasterCard> MasterCard::GetShareCard() const { return FindByID(Tables().MasterCard, HeroPieceShareCardID); }

std::string MasterCard::GetHeroPieceName(const Ref<UserInfo>& user) const {
  return GetLocalStr("HeroPiece") + "(" + PieceOwnerNames(*this, user) + ")";
}

std::string MasterCard::GetHeroPieceTooltip(const Ref<UserInfo>& user) const {
  return FormatLocal("TOOLTIP_HEROPIECE", PieceOwnerNames(*this, user));
}

std::string MasterCard::GetCardPieceTooltip() const {
  // The base class's GetName is called on purpose: the override here would add a colour tag, while
  // this text takes the colour as an argument of its own.
  return FormatLocal("TOOLTIP_CARDPIECE", MasterData::GetName(), PieceCount, GetTierColorHTML(Tier));
}

std::string MasterCard::GetHeroPieceSpriteName(int tier, int subTier) {
  // Tier 5 with subtier 1 gives HeroPiece5_1, and with subtier 0 HeroPiece5.
  return Format(subTier >= 1 ? "HeroPiece{0}_{1}" : "HeroPiece{0}", tier, subTier);
}

std::string MasterCard::HeroPieceSpriteName() const { return GetHeroPieceSpriteName(Tier, SubTier); }

Ref<MasterDust> MasterCard::GetMasterDust() const { return Tables().MasterDust[MasterDustID]; }

std::string MasterCard::GetName() const { return WithColorTag(GetTierColorHTML(Tier), MasterData::GetName()); }

std::string MasterCard::GetTierString() const {
  return GetLocalStr(Format(SubTier >= 1 ? "CARD_TIER_{0}_{1}" : "CARD_TIER_{0}", Tier, SubTier));
}

bool MasterCard::IsMonsterSound() const { return Img.starts_with("Monsters"); }

std::string MasterCard::GetSoundPath(const std::string& format, int num) const {
  return VoicePath(SoundType, format, num);
}

std::string MasterCard::GetSoundPath(const std::string& format, int min, int max) const {
  return GetSoundPath(format, RandomVoiceVariant(min, max));
}

std::string MasterCard::PickSound() const {
  return CardVoice(*this, "Sound/Monster/SE_MONS_{0}_IDLE_{1}", "Sound/Character/SE_{0}_PCK_{1}");
}

std::string MasterCard::AttackSound() const {
  return CardVoice(*this, "Sound/Monster/SE_MONS_{0}_ATK_{1}", "Sound/Character/SE_{0}_ATK_{1}");
}

std::string MasterCard::SkillSound() const {
  // Monsters use their attack voice for skills as well.
  return CardVoice(*this, "Sound/Monster/SE_MONS_{0}_ATK_{1}", "Sound/Character/SE_{0}_SKL_{1}");
}

int EvolveCondition::Get(const std::string& type) const {
  const Map<std::string, int> amounts = {{"FireGem", FireGem},   {"WaterGem", WaterGem}, {"EarthGem", EarthGem},
                                         {"SuperGem", SuperGem}, {"Plus", Plus},         {"TrPiece", TrPiece}};
  return amounts.GetOr(type, kUnaffordable);
}
