/*
 * Turns a chat or log entry into display text: a localized template whose bracketed keys are
 * filled in from Msg, and the entry's age in words.
 */
#include "data/player/chat_info.h"

#include "core/client_util.h"
#include "core/server_clock.h"

using ClientUtil::GetLocalStr;

DateTime ChatInfo::GetTime() const { return DateTime::UnixEpoch() + TimeSpan{TimeStamp * TimeSpan::kMillisecond}; }

std::string ChatInfo::GetChatText() const {
  std::string line = GetLocalStr("GuildLog_AddGuildChat");
  for (const auto& [key, value] : Msg) {
    if (value.IsNone()) continue;
    std::string text = value.ToString();
    // The word filter runs on the value under "Msg" alone; other values go in unchanged.
    if (key == "Msg") text = ClientUtil::ConvertForbiddenWord(text, ClientUtil::ForbiddenWordType::Chat);
    line = Text::Replace(line, "[" + key + "]", text);
  }
  return line;
}

std::string ChatInfo::GetTimeStampText() const {
  const TimeSpan age = Util::GetServerTime() - GetTime();
  // The largest unit that has reached one wins, so 26 hours reads as 1 day. A time stamp ahead of
  // the server's clock passes every test and reads as JUST_NOW.
  if (age.Days() >= 1) return GetLocalStr("DAYS_AGO", false, age.Days());
  if (age.Hours() >= 1) return GetLocalStr("HOURS_AGO", false, age.Hours());
  if (age.Minutes() >= 1) return GetLocalStr("MINUTES_AGO", false, age.Minutes());
  return GetLocalStr("JUST_NOW");
}
