#include "data/master/master_rune.h"

#include "battle/model/battle_user.h"
#include "data/master/extra_ability.h"
#include "data/master/record_helpers.h"

namespace {
constexpr int kArtificialRuneType = 5;
constexpr int kExpRuneType = 6;
}  // namespace

bool MasterRune::IsArtificialRune() const { return Type == kArtificialRuneType; }

bool MasterRune::IsExpRune() const { return Type == kExpRuneType; }

bool MasterRune::ShowReqLevel() const { return !IsArtificialRune() && !IsExpRune(); }

std::string MasterRune::GetName() const { return WithColorTag(GetTierColorHTML(Tier), MasterData::GetName()); }

std::string MasterRune::GetTierString() const {
  return Tier < TierColors().Count() ? GetLocalStr(Format("CARD_TIER_{0}", Tier)) : "";
}

std::string MasterRune::GetTypeString() const { return GetLocalStr(Format("FILTER_RUNE_TYPE_{0}", Type)) + " "; }

std::string MasterRune::GetRequireLevelString() const { return FormatLocal("RUNE_ABILITY_LV", ReqLv); }

std::string MasterRune::GetDesc() const {
  if (IsExpRune()) return FormatLocal("EXP_RUNE_DESC", Exp);
  return Text::Join(Ability.Select([](const auto& ability) { return ability->GetDesc(); }), "\n");
}

std::string MasterRune::GetDesc(const Ref<BattleUser>& user, double comfortRatio) const {
  return Text::Join(
      Ability.Select([&](const auto& ability) { return ability->GetDesc(user->UserLevel, comfortRatio); }), "\n");
}

std::string MasterRune::GetTooltip() const {
  return Format("[{0}]{1} - {2} ({3})[-]\n{4}\n{5}\n{6}", GetTierColorHTML(Tier), GetLocalStr("LABEL_RUNE"), GetName(),
                GetTierString(), GetRequireLevelString(), GetLocalStr(Format("RUNE_TYPE_{0}", Type)), GetDesc());
}

std::string MasterRune::StoneImg() const { return Format("Stone_{0}", Tier + 1); }
