/*
 * Fills the placeholders of a skill's description with values worked out for the current battle.
 * GetDesc takes a preview copy of the battle, collects caps, extra text, colours and parameter
 * values from the helpers, and formats them into the localized text by position. The helpers reach
 * either parameter through a ParamAccess entry, so both follow the same path. GetExtraStr and
 * GetPersistValueText give just the extra or the bonus text, also from a preview copy. The numbers
 * come from the skill's own parameter methods.
 */
#include <charconv>

#include "battle/model/battle_model.h"
#include "core/local_text.h"
#include "core/text_util.h"
#include "data/master/master_skill.h"
#include "data/master/master_table.h"

using ClientUtil::GetLocalStr;

namespace {

// A parameter with exactly this cap gets no cap text, though GetParam still passes the number on
// as an ordinary cap.
constexpr double kHiddenCap = 999;

// Lets one piece of code serve both of a skill's parameters.
struct ParamAccess {
  std::string_view name;
  SharedText Skill::* mod;
  double Skill::* cap;
  // The parameter after the caster's raising skills but before its modifier word. `evaluate`
  // applies the word too, and its flag limits it to the describable words.
  double (Skill::*base)(const Ref<BattleSnapShot>&) const;
  double (Skill::*evaluate)(const Ref<BattleSnapShot>&, bool) const;
};

constexpr ParamAccess kParams[] = {
    {"Param1", &Skill::Param1Mod, &Skill::Param1ModMax, &Skill::GetParam1Base, &Skill::GetParam1},
    {"Param2", &Skill::Param2Mod, &Skill::Param2ModMax, &Skill::GetParam2Base, &Skill::GetParam2},
};

// A text shows either a parameter's rate or, for some modifiers, what it comes to right now. The other stays empty.
struct ShownParam {
  Value rate = "";
  Value total = "";
};

ShownParam Show(const Skill& skill, const ParamAccess& param, const std::string& text, int placeholder,
                const Ref<BattleSnapShot>& state) {
  // The flag is false because GetParam ignores battle words such as CARD_ATTACK when it works for
  // a description. In the branch below such a word leaves the plain parameter, so the text shows a
  // rate.
  if (Skill::IsExtraInfoMod(skill.*param.mod)) return {.total = (skill.*param.evaluate)(state, false)};
  return {.rate = Skill::GetFloorValue(text, (skill.*param.evaluate)(state, true), placeholder)};
}

// The parameter of another skill that the extra parameter "DescParam" points to.
ShownParam ShowReferenced(const Skill& skill, const std::string& text, const Ref<BattleSnapShot>& state) {
  const Value* reference = skill.ExtraParams.Find("DescParam");
  if (!reference) return {};
  const Ref<MasterSkill> row = MasterTable::Instance().MasterSkill[(*reference)["SkillID"].To<int>()];
  // Built just for this call from the master row, with this skill's caster, level and copy state,
  // so the referenced skill need not be on a card.
  const auto other = New<Skill>(state, row, skill.getCaster(state), skill.level, skill.Copied, skill.btSkillLevel);
  const std::string paramName = (*reference)["ParamType"].ToString();
  for (const ParamAccess& param : kParams) {
    if (param.name == paramName) return Show(*other, param, text, 0, state);
  }
  return {};
}

std::string CapTexts(const Skill& skill, std::string_view textKey, const Ref<BattleSnapShot>& state) {
  std::string texts;
  for (const ParamAccess& param : kParams) {
    const double cap = skill.*param.cap;
    if (cap == 0 || cap == kHiddenCap) continue;
    // For stat words GetParam divides the cap by the same ratio, so the printed limit must follow:
    // base 0.5, cap 1000 and ratio 10 give 0.5 * 1000 / 10 = 50.
    const double divisor = Skill::IsComfortRatioMaxCP(skill.*param.mod) ? state->ComfortRatio : 1;
    texts += GetLocalStr(textKey, false, (skill.*param.base)(state)*cap / divisor);
  }
  return texts;
}

const char* ParamColor(const Skill& skill, const ParamAccess& param, const Ref<BattleSnapShot>& state) {
  const auto caster = skill.getCaster(state);
  // Dereferences the caster unchecked, so the null test in the return below has to come first. A
  // raiser counts only if its value differs from neutral: a ratio of 1 or an addition of 0 leaves
  // the colour as it is.
  const auto isChangedBy = [&](std::string_view magic, double neutral) {
    return caster->GetIncreaseParamSkills(magic, skill.masterSkillID).Any([&](const Ref<Skill>& raiser) {
      return ((*raiser).*param.evaluate)(state, false) != neutral;
    });
  };
  return caster && (isChangedBy("IncreaseParamRatio", 1) || isChangedBy("IncreaseParamFixed", 0)) ? "7FFF00" : "FFFFFF";
}

// What one lasting skill adds to the total shown under a description.
int LastingBonus(const Skill& skill, const Ref<BattleSnapShot>& state) {
  static const List<std::string> kStatMagics = {
      "IncreaseAtkPersist", "IncreaseAtkUntilUsed", "IncreaseAtkUntilAttackFinish", "IncreaseAtkWhileNextAppear",
      "IncreaseRcvPersist", "IncreaseRcvUntilUsed", "IncreaseRcvWhileNextAppear",
  };
  static const List<std::string> kCountMagics = {
      "IncreaseAtkCntPersist",
      "IncreaseAtkCntUntilNextTurn",
      "IncreaseAtkCntUntilAttackFinish",
      "IncreaseAtkCntWhileNextAppear",
  };
  // Each skill is rounded before the sum, so two bonuses of 1.4 show as 2, not 3. These magics
  // keep their bonus in the second parameter, the count magics below in the first.
  if (kStatMagics.Contains(skill.CardMagic)) return ToInt32(RoundHalfAway(skill.GetParam2(state)));
  if (kCountMagics.Contains(skill.CardMagic)) return ToInt32(RoundHalfAway(skill.GetParam1(state)));
  return skill.CardMagic == "BloodRainSpherePersist" ? 1 : 0;
}

std::string LastingBonusText(const CardInfoInBattle& card, const List<int>& masterSkillIDs,
                             const Ref<BattleSnapShot>& state) {
  int total = 0;
  for (const auto& skill : card.skills) {
    // An ID listed twice adds nothing extra, but two skills on the card with the same ID both
    // count.
    if (masterSkillIDs.Contains(skill->masterSkillID)) total += LastingBonus(*skill, state);
  }
  return total == 0 ? "" : "\n" + FormatValue(total, "(+#);(-#)");
}

std::string ExtraText(const Skill& skill, const Ref<BattleSnapShot>& state) {
  const auto owner = skill.getOwner(state);
  if (!owner) return {};
  // A match anywhere in either magic name is enough, and it takes precedence over the bonus total
  // below.
  if (Text::Contains(skill.CardMagic, "Extra1") || Text::Contains(skill.MonMagic, "Extra1")) {
    return GetLocalStr("CARD_EXTRA_TEXT", false, owner->Extra1);
  }
  // Such a skill has no lasting bonus under its own ID; the owner's skills that came from its
  // sub-skills are summed instead.
  const bool actsThroughSubSkills = skill.CardMagic == "RandomSubSkill";
  return LastingBonusText(
      *owner, actsThroughSubSkills ? skill.GetMasterSkill()->SubSkillIDs : List{skill.masterSkillID}, state);
}

// Goes by the value's first 15 decimal digits: in binary, 0.29 * 100 is just below 29.
double FloorToDecimals(double value, int decimals) {
  // Infinity and NaN are printed without an exponent, so the split below would not yield two
  // pieces.
  if (!std::isfinite(value)) return value;
  constexpr int kDigitsAfterPoint = 14;
  char buffer[32];
  const char* end =
      std::to_chars(buffer, std::end(buffer), value, std::chars_format::scientific, kDigitsAfterPoint).ptr;
  const List<std::string> pieces = Text::Split(std::string_view(buffer, end), 'e');
  int64_t digits = Text::ParseInt64(Text::Replace(pieces[0], ".", ""));
  int places = kDigitsAfterPoint - Text::ParseInt(pieces[1]);
  // Taking off the floored remainder first rounds negatives down too: -15 becomes -20 and then -2,
  // where plain division would give -1. A value that already has few enough places skips the loop.
  for (; places > decimals; --places) digits = (digits - FloorMod(digits, 10)) / 10;
  return Text::ParseDouble(Format("{0}e{1}", digits, -places));
}

}  // namespace

std::string Skill::GetDesc(const Ref<BattleSnapShot>& battleStatus) const {
  if (Util::IsNullOrEmptyOrNone(Desc)) return {};
  // A value can reorder a card's skills for the next one to read (see GetAtk), so they are worked out in this order.
  const Ref<BattleSnapShot> state = battleStatus->PreviewCopy();
  const std::string comboCaps = CapTexts(*this, "MAX_COMBO_POINT", state);
  const std::string percentCaps = CapTexts(*this, "MAX_COMBO_PERCENT", state);
  const std::string extra = ExtraText(*this, state);
  const char* firstColor = ParamColor(*this, kParams[0], state);
  const char* secondColor = ParamColor(*this, kParams[1], state);
  const std::string text = ClientUtil::GetLocalSkillStr(Desc);
  const ShownParam first = Show(*this, kParams[0], text, 0, state);
  const ShownParam second = Show(*this, kParams[1], text, 1, state);
  const ShownParam referenced = ShowReferenced(*this, text, state);
  // The index here is the number used in the text: {0} is the first rate, {2} the first total,
  // {12} the referenced rate. Moving or inserting an entry would shift what existing texts show.
  const Value placeholders[] = {
      first.rate,
      second.rate,
      first.total,
      second.total,
      extra,
      comboCaps,
      percentCaps,
      "Param3",
      Param1ModMax,
      Param2ModMax,
      firstColor,
      secondColor,
      referenced.rate.ToString(),
      referenced.total.ToString(),
  };
  const Ref<MasterSkill> row = GetMasterSkill();
  return ClientUtil::ReplaceConditionParamTag(FormatList(text, placeholders), row->ConditionParams,
                                              row->GetCndts(state, getCaster(state)));
}

std::string Skill::GetExtraStr(const Ref<BattleSnapShot>& battleStatus) const {
  return ExtraText(*this, battleStatus->PreviewCopy());
}

std::string Skill::GetPersistValueText(const Ref<BattleSnapShot>& battleStatus, const Ref<CardInfoInBattle>& card,
                                       const List<int>& masterSkillIDs) {
  return LastingBonusText(*card, masterSkillIDs, battleStatus->PreviewCopy());
}

// Cuts the value to the decimals its placeholder will show, so that formatting cannot round it up.
// For "{0:0.#%}" one decimal plus two for the percent sign makes 3, so 0.1239 becomes 0.123 and
// reads 12.3%.
double Skill::GetFloorValue(const std::string& skillDesc, double paramValue, int paramNum) {
  const auto match = Pattern("\\{" + std::to_string(paramNum) + ":0[.]([0#]*)(%*)\\}").Find(skillDesc);
  // A format without a decimal point, such as "{0:0%}", does not match, and the value goes on
  // unrounded.
  if (!match) return paramValue;
  const int decimals = static_cast<int>(match->groups[1].size());
  const bool isPercent = !match->groups.GetOr(2).empty();
  return FloorToDecimals(paramValue, isPercent ? decimals + 2 : decimals);
}

bool Skill::IsExtraInfoMod(std::string_view mod) {
  static constexpr std::string_view kWords[] = {"CARD_ORIGIN_RECOVER",
                                                "CARD_ORIGIN_ATTACK",
                                                "CurrentHealth",
                                                "CARD_CRITICAL_CHANCE",
                                                "HAND_CARDS_ATK",
                                                "CARD_RECOVER",
                                                "MaxHealth",
                                                "CURRENT_HEALTH",
                                                "TOTAL_SAME_CARD_COUNT",
                                                "TOTAL_CARD_COUNT",
                                                "LOST_HEALTH",
                                                "CASTER_CARD_ATTACK",
                                                "USER_SHIELD",
                                                "MYTH_HAND_CARDS_ATK",
                                                "INIT_HEALTH",
                                                "DECK_COUNT",
                                                "CARD_ATTACK",
                                                "CUTTED_HEALTH",
                                                "CLONED_CARD_COUNT_IN_DECK",
                                                "MAX_HEALTH",
                                                "USED_COUNT",
                                                "CLONED_CARD_COUNT_IN_USED",
                                                "LostHealth"};
  // The leader word carries a card type after a colon, hence the prefix test; the others must
  // match in full.
  return mod.starts_with("LEADER_CARDTYPE_INGAME_COUNT") || std::ranges::find(kWords, mod) != std::end(kWords);
}
