/*
 * Shows equipment stats in two ways: as a running counter with arrow, difference and tooltip, or
 * as an old and a new value side by side. For the counter, the stat type selects one set of
 * formats, which OnLoaded gives to the counter and Apply uses for the texts. The side-by-side view
 * picks its format from the ability's Magic name instead.
 */
#include "ui/widgets/equipment/equip_stat_viewer.h"

#include "data/master/const_value.h"
#include "data/master/extra_ability.h"
#include "platform/widgets/label.h"
#include "ui/framework/counters/count.h"
#include "ui/framework/rewards/tooltip.h"
#include "ui/widgets/optional_widgets.h"

using ClientUtil::GetLocalStr;

namespace {

constexpr int kDigits = 2;

// Prefix and counter format drive the running number; value and change format the tooltip and the
// difference.
struct StatFormats {
  const char* prefix;
  const char* counter;
  const char* value;
  const char* change;
};

// Relies on the order of the enum: types from IncreaseAtkRatio on are percentages, so 0.125 reads
// "+12.5%", and the earlier ones are multipliers, so 1.5 reads "x1.50". Trick points are tested
// first to stay out of both. A new type has to be placed accordingly.
StatFormats FormatsOf(EquipStatViewer::StatType type) {
  using enum EquipStatViewer::StatType;
  if (type == IncreaseTrickPoint) return {"", "0.##", "{0:0.##}", "{0:0.##}"};
  if (type >= IncreaseAtkRatio) return {"+", "0%", "+{0:0.##%}", "{0:0.##%}"};
  return {"", "0.00", "x{0:0.00}", "{0:0.00}"};
}

// A multiplier going from 1.1 to 1.25 with 0.1 extra reads "x1.10 -> x1.25 (+0.10)". A negative
// extra brings its own minus sign, so only the plus is added.
std::string ValueText(const StatFormats& formats, double oldValue, double newValue, double extra) {
  std::string text = Format(formats.value, newValue);
  if (newValue != oldValue) {
    text = Format("[AAAAAA]{0} ->[-] [{1}]{2}[-]", Format(formats.value, oldValue),
                  newValue > oldValue ? "00DD00" : "FF0000", text);
  }
  if (extra != 0) text += Format(" [FFEB04]({0}{1})[-]", extra > 0 ? "+" : "", Format(formats.change, extra));
  return text;
}

}  // namespace

void EquipStatViewer::OnLoaded() {
  const StatFormats formats = FormatsOf(equipStatType);
  value->mPrefix = formats.prefix;
  value->SetStandardNumericFormat(formats.counter);
  value->indicateMax = false;
  value->digitCnt = kDigits;
  if (diff) diff->SetText("");
}

// The total is brought to hundredths before it is cut: 1.1499999 becomes 115 and shows 1.15, while
// 1.149 becomes 114.9 and shows 1.14.
void EquipStatViewer::Apply(double oldValue, double newValue, double extra, bool immediately) {
  const StatFormats formats = FormatsOf(equipStatType);
  const int maxTricks = MasterTable::Const()->MaxTrickPoint;
  // Rounded so that tiny floating-point differences raise no arrow: 0.004 counts as no change.
  const double change = RoundHalfAway(newValue - oldValue, kDigits);
  // Cut rather than rounded, but not fooled by a sum such as 1.14999999.
  double total = std::floor(RoundHalfAway((newValue + extra) * 100, kDigits + 1)) / 100;
  // Caps the counter only; the tooltip gets the uncapped values together with the maximum.
  if (equipStatType == StatType::IncreaseTrickPoint) total = std::min<double>(total, maxTricks);
  value->SetTargetValue(total, immediately);
  value->text->color = extra == 0 ? ViewColor::kWhite : ViewColor::kModified;

  updownArrow->SetActive(change != 0);
  updownArrow->color = change < 0 ? ViewColor::kWorse : ViewColor::kBetter;
  updownArrow->flip = change < 0 ? Flip::Vertically : Flip::Nothing;
  // The text key is built from the enumerator's name, so renaming one means renaming its text.
  tooltip->SetDesc(GetLocalStr("Tooltip_" + EnumName(equipStatType), false,
                               ValueText(formats, oldValue, newValue, extra), maxTricks));
  if (diff) {
    diff->SetText(change == 0 ? "" : (change > 0 ? "+" : "") + Format(formats.change, change));
    diff->color = change > 0 ? upColor : downColor;
  }
}

// A missing old ability counts as 0, but the new one must exist, as it supplies title and format.
// Both parameters are added: 0.05 and 0.02 under a "Ratio" name read "+7%".
void EquipStatChangeViewer::Apply(const Ref<ExtraAbility>& oldAbility, const Ref<ExtraAbility>& newAbility, int level) {
  const auto total = [level](const Ref<ExtraAbility>& ability) {
    return ability ? ability->GetParam1(level) + ability->GetParam2(level) : 0;
  };
  const std::string& magic = newAbility->Magic;
  const char* format = Text::Contains(magic, "Ratio") ? "+0.##%" : magic == "CombinationMultiplier" ? "+0.00" : "";
  Apply(GetStatTitle(newAbility), total(oldAbility), total(newAbility), format);
}

void EquipStatChangeViewer::Apply(const std::string& statTitle, double oldValue, double newValue,
                                  const std::string& format) {
  title->SetText(statTitle);
  oldStat->SetText(FormatValue(oldValue, format));
  newStat->SetText(FormatValue(newValue, format));
}

std::string EquipStatChangeViewer::GetStatTitle(const Ref<ExtraAbility>& ability) {
  if (!ability) return "";
  for (const std::string stat : {"IncreaseMaxHP", "IncreaseAtk", "IncreaseRcv"}) {
    // Matching by prefix lets variants share a title: IncreaseAtkRatio takes the label of
    // IncreaseAtk.
    if (ability->Magic.starts_with(stat)) return GetLocalStr("LABEL_" + stat);
  }
  if (ability->Magic != "CombinationMultiplier") return GetLocalStr("LABEL_" + ability->Magic);
  // This label has a place for the translated ExtraParam.
  return GetLocalStr("LABEL_CombinationMultiplier", false, GetLocalStr(ability->ExtraParam));
}

void EquipStatChangeViewer::Show() { alphaTweener->PlayForward(); }
