/*
 * Reads a skill row's levelled parameters, conditions and texts for battles and descriptions.
 * GetParam is the base of all parameter values; GetCndt adds what the other skills of a card in
 * battle do to a condition, and GetDesc combines parameters, caps and borrowed values into one
 * text. All of this leaves the row unchanged except TextsForSkills, which fills a cache on its
 * first call and may be called from several threads. The cache is not refreshed when fields
 * change, so the row's texts must be final by then.
 */
#include "data/master/master_skill.h"

#include "battle/model/card_info_in_battle.h"
#include "battle/model/skill.h"
#include "data/master/record_helpers.h"

namespace {

// The position among the parameters of a skill's condition term that `raiser` changes with `verb`, or -1.
// Its CardMagic reads "<verb>:<term>,<position>".
int RaisedPosition(const Skill& raiser, std::string_view verb, int skillID, int term) {
  if (!raiser.CardMagic.starts_with(verb)) return -1;
  if (!raiser.ExtraParams["IncreaseCndtSkillIDs"].As<List<int>>().Contains(skillID)) return -1;
  // With "IncreaseCndtFixed:1,0", term 1 gives position 0 and any other term gives -1, which
  // GetCndt discards because it is no index.
  const List<std::string> place = Text::Split(Text::Split(raiser.CardMagic, ':')[1], ',');
  return Text::ParseInt(place[0]) == term ? Text::ParseInt(place[1]) : -1;
}

bool MakesWild(const MasterSkill& skill, std::string_view verb) {
  const auto hasVerb = [&](const MasterSkill& row) { return row.CardMagic == verb || row.CardMagic == "WildCard"; };
  const auto& skills = Tables().MasterSkill;
  // WildCard satisfies either verb. The search goes one level down into the sub-skills and passes
  // over IDs outside the table.
  return hasVerb(skill) || skill.SubSkillIDs.Any([&](int id) { return skills.HasIndex(id) && hasVerb(*skills[id]); });
}

// A parameter as a description shows it, with the name of the battle quantity that multiplies it.
struct DescribedParam {
  double value = 0;
  std::string label;

  DescribedParam() = default;
  DescribedParam(double value, const std::string& modifier)
      : value(value), label(modifier == "None" ? "" : GetLocalStr(modifier)) {}
};

// A description can quote one parameter of another skill, at this skill's levels.
DescribedParam BorrowedParam(const Dict& extraParams, int skillLv, int btSkillLv) {
  const Value* source = extraParams.Find("DescParam");
  // Without a DescParam the result is 0 with an empty label, which still fills its places among
  // the format arguments.
  if (!source) return {};
  const auto lender = Tables().MasterSkill[(*source)["SkillID"].As<int>()];
  const std::string which = (*source)["ParamType"].ToString();
  if (which == "Param1") return {lender->GetParam1(skillLv, btSkillLv), lender->Param1Mod};
  if (which == "Param2") return {lender->GetParam2(skillLv, btSkillLv), lender->Param2Mod};
  return {};
}

// The "up to ..." notes of capped parameters, in both notations; the skill's text picks one.
struct CapNotes {
  std::string asPoints;
  std::string asPercent;

  void Add(double param, const std::string& modifier, double modifierMax, double comfortRatio) {
    constexpr double kUnshownCap = 999;
    // A maximum of 0 or 999 adds no note.
    if (modifierMax == 0 || modifierMax == kUnshownCap) return;
    // A parameter of 5 with a maximum of 10 caps at 50, or at 25 if the modifier is one that the
    // comfort ratio of 2 divides. Notes of successive calls are appended to each other.
    const double cap = param * modifierMax / (Skill::IsComfortRatioMaxCP(modifier) ? comfortRatio : 1);
    asPoints += FormatLocal("MAX_COMBO_POINT", cap);
    asPercent += FormatLocal("MAX_COMBO_PERCENT", cap);
  }
};

}  // namespace

double MasterSkill::GetParam(int skillLv, const List<double>& paramOverride, int btAddSkillLv,
                             double btIncParam) const {
  // Levels are held between 0 and MaxLv, and levels 0 and 1 both read the first entry. With a
  // MaxLv of 5, level 7 reads the fifth.
  const int level = std::min(std::max(skillLv, 0), MaxLv);
  // The breakthrough bonus is added outside the level limit: 2 levels at 1.5 add 3 even to a skill
  // at MaxLv.
  const double bonus = btAddSkillLv >= 1 ? btAddSkillLv * btIncParam : 0;
  return bonus + paramOverride.GetOr(level == 0 ? 0 : level - 1);
}

double MasterSkill::GetParam1(int skillLv, int btAddSkillLv) const {
  return GetParam(skillLv, Param1, btAddSkillLv, BTIncParam1);
}

double MasterSkill::GetParam2(int skillLv, int btAddSkillLv) const {
  return GetParam(skillLv, Param2, btAddSkillLv, BTIncParam2);
}

std::optional<List<double>> MasterSkill::GetCndt(const Ref<BattleSnapShot>& battleStatus,
                                                 const Ref<CardInfoInBattle>& cib, int idx) const {
  if (idx >= ConditionParams.Count()) return std::nullopt;
  List<double> params = ConditionParams[idx];
  // Outside a battle there are no other skills to count, so the parameters stand as in the table.
  if (!cib) return params;

  const auto raise = [&](std::string_view verb, auto combine) {
    for (const auto& raiser : cib->skills) {
      const int position = RaisedPosition(*raiser, verb, ID, idx);
      // HasIndex drops both the -1 of a skill that does not apply and a position the term does not
      // have.
      if (params.HasIndex(position)) params[position] = combine(params[position], raiser->GetParam1(battleStatus));
    }
  };
  // Ratios come before fixed amounts, and the order matters: 10 raised by a ratio of 1.5 and then
  // by 2 gives 17, the other way round 18.
  raise("IncreaseCndtRatio", std::multiplies<>());
  raise("IncreaseCndtFixed", std::plus<>());
  return params;
}

List<List<double>> MasterSkill::GetCndts(const Ref<BattleSnapShot>& battleStatus,
                                         const Ref<CardInfoInBattle>& cib) const {
  List<List<double>> terms;
  // GetCndt returns nothing only for an index past the end, which this loop never passes, so the
  // result can be dereferenced.
  for (int idx = 0; idx < ConditionParams.Count(); ++idx) terms.Add(*GetCndt(battleStatus, cib, idx));
  return terms;
}

bool MasterSkill::IsTrueExtraParam(const std::string& key) const { return ExtraParams.GetOr(key, false).As<bool>(); }

List<Ref<MasterSkill>> MasterSkill::GetSubSkills() const {
  if (SubSkillIDs.Empty()) return {};  // Battles ask this of every skill; spare them the search.
  return RowsWithIDs(Tables().MasterSkill, SubSkillIDs);
}

bool MasterSkill::IsJobWildSkill() const { return MakesWild(*this, "WildJob"); }

bool MasterSkill::IsAtbWildSkill() const { return MakesWild(*this, "WildAtb"); }

std::string MasterSkill::GetDesc(int skillLv, const std::string& extraStr, double comfortRatio, int btSkillLv) const {
  if (IsNullOrEmptyOrNone(Desc)) return "";

  DescribedParam first(GetParam1(skillLv, btSkillLv), Param1Mod);
  DescribedParam second(GetParam2(skillLv, btSkillLv), Param2Mod);
  // Stat values are divided before the caps are worked out, so the "up to" notes start from the
  // same figures as the text shows. Each parameter has its own switch: this extra parameter for
  // the first, FixedStat for the second.
  if (IsTrueExtraParam("Param1IsFixedStat")) first.value /= comfortRatio;
  if (FixedStat) second.value /= comfortRatio;
  const DescribedParam borrowed = BorrowedParam(ExtraParams, skillLv, btSkillLv);

  CapNotes caps;
  caps.Add(first.value, Param1Mod, Param1ModMax, comfortRatio);
  caps.Add(second.value, Param2Mod, Param2ModMax, comfortRatio);

  // Skill texts use the same argument numbers as a battle's live descriptions, hence the fixed fillers.
  const std::string text = Format(ClientUtil::GetLocalSkillStr(Desc), first.value, second.value, first.label,
                                  second.label, extraStr, caps.asPoints, caps.asPercent, "Param3", Param1ModMax,
                                  Param2ModMax, "FFFFFF", "FFFFFF", borrowed.value, borrowed.label);
  // No card is at hand here, so the row's own conditions serve for both arguments.
  return ClientUtil::ReplaceConditionParamTag(text, ConditionParams, ConditionParams);
}

std::string MasterSkill::GetBTDesc(int btLv) const {
  // Shows the total gained at btLv, not the gain of one level: 0.5 per level at level 4 shows 2.
  return FormatLocal(BTDesc, GetName(), BTIncParam1 * btLv, BTIncParam2 * btLv);
}

const MasterSkill::SkillTexts& MasterSkill::TextsForSkills() const {
  // The acquire load pairs with the release in the exchange below, so a thread that sees the
  // pointer also sees the finished texts.
  if (const SkillTexts* texts = texts_.texts.load(std::memory_order_acquire)) return *texts;
  auto* made = new SkillTexts{
      SharedText::Pooled(CardMagic),     SharedText::Pooled(MonMagic),       SharedText::Pooled(UserMagic),
      SharedText::Pooled(DungeonMagic),  SharedText::Pooled(ActivateTiming), SharedText::Pooled(MonTarget),
      SharedText::Pooled(CardTarget),    SharedText::Pooled(Param1Mod),      SharedText::Pooled(Param2Mod),
      SharedText::Pooled(Particle),      SharedText::Pooled(ParticlePivot),  SharedText::Pooled(AttackParticle),
      SharedText::Pooled(ExtraParticle), SharedText::Pooled(IconFullName),   SharedText::Pooled(Desc),
      SharedText::Pooled(Name),          SharedText::Pooled(Motion),         SharedDict::Pooled(ExtraParams)};
  // Two threads may make them at once: the first kept serves both.
  const SkillTexts* kept = nullptr;
  // On failure the exchange writes the other thread's pointer into kept, and this thread's copy,
  // which nobody else has seen, can be deleted. The returned reference lasts until the row is
  // destroyed or assigned to.
  if (texts_.texts.compare_exchange_strong(kept, made, std::memory_order_acq_rel)) return *made;
  delete made;
  return *kept;
}
