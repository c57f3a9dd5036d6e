/*
 * Decides when a timed event applies, which cards it suits and how it is shown. OccurrenceAt turns
 * the stored first window and the repeat rule into the window that matters at a given moment;
 * IsOpen and the real begin and end dates all go through it, so they agree with each other.
 */
#include "data/master/enchant_event.h"

#include "battle/model/card_info.h"
#include "data/master/gacha_shop_price.h"
#include "data/master/record_helpers.h"
#include "data/master/rules_host.h"

namespace {

// In the server's clock, so that every time zone sees the same occurrence.
struct EventWindow {
  DateTime begin;
  DateTime end;
};

// The day and time of `pattern` in the month of `month`; a month that is too short uses its last day.
DateTime SameDayOfMonth(DateTime pattern, DateTime month) {
  // An event set for the 31st falls on the 30th in April.
  const int day = std::min(pattern.Day(), DateTime::DaysInMonth(month.Year(), month.Month()));
  return DateTime(month.Year(), month.Month(), day, pattern.Hour(), pattern.Minute(), pattern.Second());
}

// The n of "Every<n>Week"; 0 for any other text.
int WeeksOfRepeat(std::string_view repeat) {
  constexpr std::string_view kPrefix = "Every";
  constexpr std::string_view kSuffix = "Week";
  // "Every2Week" gives 2. "EveryWeek" has no number between the two parts and gives 0, so it does
  // not repeat.
  if (!repeat.starts_with(kPrefix) || !repeat.ends_with(kSuffix)) return 0;
  repeat.remove_prefix(kPrefix.size());
  repeat.remove_suffix(kSuffix.size());
  return Text::TryParseInt(repeat).value_or(0);
}

EventWindow OccurrenceAt(const EnchantEvent& event, DateTime now) {
  const EventWindow first{event.BeginDate, event.EndDate};
  // Also covers the time before the first begin, so callers can show an event that is still to
  // come.
  if (now < first.end) return first;

  if (event.Repeat == "EveryMonth") {
    DateTime end = SameDayOfMonth(first.end, now);
    if (now >= end) end = SameDayOfMonth(first.end, now.AddMonths(1));
    // The begin is counted back from the end, which keeps the first window's length across month
    // borders. For 28 January to 3 February, asked on 10 March, the end moves to 3 April and the
    // begin to 28 March.
    return {end - (first.end - first.begin), end};
  }
  if (const int weeks = WeeksOfRepeat(event.Repeat); weeks > 0) {
    const double period = 7.0 * weeks;
    // Moves both ends by whole periods: 30 days after the first begin, a two-week event shifts by
    // 28 days. Between two occurrences this gives the one just over, whereas the monthly branch
    // gives the next.
    const double shift = period * std::floor((now - first.begin).TotalDays() / period);
    return {first.begin.AddDays(shift), first.end.AddDays(shift)};
  }
  return first;
}

}  // namespace

bool EnchantEvent::IsOpen(DateTime now, const Ref<UserInfo>&) const {
  // The weekday wins over the dates and the repeat rule.
  if (now.DayOfWeek() == DayOfWeek) return true;
  const EventWindow window = OccurrenceAt(*this, now);
  return IsWithinWindow(window.begin, window.end, now);
}

ServerDateTime EnchantEvent::GetRealBeginDate(DateTime now) const { return MakeRealDate(true, now); }

ServerDateTime EnchantEvent::GetRealEndDate(DateTime now) const { return MakeRealDate(false, now); }

ServerDateTime EnchantEvent::MakeRealDate(bool begin, DateTime now) const {
  const EventWindow window = OccurrenceAt(*this, now);
  return ServerDateTime::FromServerTime(begin ? window.begin : window.end);
}

bool EnchantEvent::IsSuitable(const Ref<CardInfo>& card) const {
  const auto admits = [](const std::string& wanted, auto actual) {
    // An empty condition admits every card; otherwise the enum's name must match exactly.
    return wanted.empty() || wanted == EnumName(actual);
  };
  return admits(Atb, card->atb) && admits(Job, card->job) && admits(Class, card->jobCatagory());
}

bool EnchantEvent::IsGacha() const { return Atb == "CashGacha"; }

std::string EnchantEvent::GetDesc() const { return FormatLocal(Desc, Param2, Param2 - 1); }

std::string EnchantEvent::GetSpriteName() const {
  if (Action == "SetDefaultSkin" || Action == "AddAdditionalUISkin" || Action == "AddAdditionalUISkinSet")
    return "uiskin";
  return Action == "AddAdditionalCardBack" ? "new_social_icon_card" : "cash_3";
}

List<Ref<EnchantEvent>> EnchantEvent::GetAddToGachaEvent(const Ref<GachaShopPrice>& gacha) {
  return RowsWhere(RulesHost::Get().GetCurrEvent(), [&](const EnchantEvent& event) {
    return event.Action == "AddToGachaList" && (event.Param.GetOr("CurrencyType") == Value(gacha->CurrencyType1) ||
                                                event.Param.GetOr("ChanceType") == Value(gacha->ChanceType));
  });
}
