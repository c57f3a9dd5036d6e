/*
 * Turns a mail's stored fields into what the player sees: its texts in the current language and
 * the time left.
 */
#include "data/player/user_mail.h"

#include "core/client_util.h"
#include "core/util.h"
#include "data/master/general_reward.h"

std::string UserMail::GetLocalized(const Dict& byLanguage, const std::string& text) {
  if (!text.empty() && Localization::Exists(text)) return ClientUtil::GetLocalStr(text);
  // A text that is itself a localization key has already returned; emoji are removed just from
  // texts written into the mail.
  std::string shown = byLanguage.GetOr(Localization::Language()).ToString();
  if (shown.empty()) shown = text;
  return Util::RemoveEmoji(shown.empty() ? "Untitle" : shown);
}

std::string UserMail::GetTitle() const { return GetLocalized(MulLangTitle, Title); }

std::string UserMail::GetMsg() const { return GetLocalized(MulLangMsg, Msg); }

TimeSpan UserMail::LeftTime() const { return ExpireAt - Util::GetServerTime(); }

std::string UserMail::GetRemain() const {
  const TimeSpan left = LeftTime();
  if (left.Days() >= 4) return ClientUtil::GetLocalStr("LABEL_MAILBOX_REMAIN_DAYS", false, left.Days());
  if (left <= TimeSpan{}) return "";
  // Hours are the total, not the hours of a day: 3 days, 5 hours, 7 minutes and 9 seconds show as
  // 77 : 07 : 09.
  return Format("{0:D2} : {1:D2} : {2:D2}", ToInt32(left.TotalHours()), left.Minutes(), left.Seconds());
}

bool UserMail::IsNewUserGiftMail() const {
  const auto isCash = [](const auto& reward) { return reward->RewardType == "Cash" && reward->RewardValue >= 90; };
  const auto isGift = [](const auto& reward) {
    return reward->RewardType == "CustomEvent" && reward->RewardValue == 17;
  };
  return !Claimed && Rewards.Any(isCash) && Rewards.Any(isGift);
}
