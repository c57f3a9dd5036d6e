/*
 * Turns a guild log or chat entry into a line of text and shows it in a list row. The pattern for
 * the entry's type is looked up first, and then each value of the message is converted according
 * to its key and put in place of that key in brackets. Applying a row also looks for the player
 * through its host screens, picks the line's colour and lays the tap area over the writer's name.
 * A tap is handed to the chat or home screen above the row.
 */
#include "features/guild/guild_log_row.h"

#include "features/guild/guild_chat.h"
#include "features/guild/guild_home.h"
#include "features/meta/social/chat/chat_menu.h"

#include "core/forbidden_words.h"
#include "core/server_clock.h"
#include "data/master/general_reward.h"
#include "data/master/master_guild.h"
#include "data/master/master_guild_battle.h"
#include "data/master/master_guild_skill.h"
#include "data/master/master_table.h"
#include "data/master/reward_text.h"
#include "data/player/chat_info.h"
#include "data/player/guild_info.h"
#include "data/player/user_base.h"
#include "data/player/user_info.h"
#include "features/guild/guild_permission.h"
#include "ui/framework/screen.h"

namespace {

// A finger's width: the narrowest the name's tap area may be.
constexpr float kMinTouchWidth = 44;

// Indexed by DayOfWeek(), so the order matters; each name is also the tail of a text key, such as
// "LABEL_Monday".
constexpr const char* kWeekdays[] = {"Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"};

// The member's name as it is now, when they are still in the guild.
std::string CurrentNick(const GuildInfo* guild, const Dict& msg, const char* idKey, const std::string& sent) {
  // The entry keeps the name as it was when sent, so the ID is looked up among the guild's members
  // first. Without a guild, a member or an owner, the sent name stands.
  const Ref<GuildUser> member = guild ? guild->GetGuildUser(msg.GetOr(idKey).ToString()) : nullptr;
  return member && member->Owner ? member->Owner->Nickname : sent;
}

// The ID may come as a number or as text, so it is compared through its text form. The result is
// null both for text that is no number and for an ID without a row, and callers must check for it.
template <class Row>
Ref<Row> RowByID(const List<Ref<Row>>& rows, const Value& id) {
  const std::optional<int64_t> wanted = Text::TryParseInt64(id.ToString());
  if (!wanted) return nullptr;
  return rows.Find([&](const Ref<Row>& row) { return row->ID == *wanted; });
}

// An amount may come with earlier ones under the same key plus "List". Gold 300 with a GoldList of
// 100 and 200 reads as the sum 600, followed by "(100,200,300)"; without a list it is just the
// 300. An amount that is not a whole number gives an empty text.
std::string Amount(const std::string& currency, const Value& amount, const Dict& msg) {
  const std::optional<int64_t> value = Text::TryParseInt64(amount.ToString());
  if (!value) return "";
  const std::string name = ClientUtil::GetLocalStr(currency);
  const Value earlier = msg.GetOr(currency + "List");
  if (!earlier.IsList()) return ClientUtil::GetLocalStr("ItemCountFormat", false, name, *value);
  int64_t sum = *value;
  List<std::string> parts;
  for (const Value& each : earlier.AsList()) {
    sum += each.As<int64_t>();
    parts.Add(each.ToString());
  }
  return Format("{0} ({1},{2})", ClientUtil::GetLocalStr("ItemCountFormat", false, name, sum), Text::Join(parts, ","),
                *value);
}

// What a value of the log reads as, by its key; empty when it names nothing that exists.
std::string Converted(const std::string& key, const Value& value, const Dict& msg, const GuildInfo* guild) {
  // A key that none of the cases below knows falls through to the end and reads as its plain text,
  // so a new kind of entry needs code here only when its value must be translated.
  const MasterTable& tables = MasterTable::Instance();
  const std::string text = value.ToString();
  if (key == "Nick") return CurrentNick(guild, msg, "UserId", text);
  if (key == "TargetNick") return CurrentNick(guild, msg, "TargetUserId", text);
  if (key == "Role" || key == "TargetUserRole") return ClientUtil::GetLocalStr(GuildPermissionChecker::RoleKey(text));
  if (key == "Msg") return ClientUtil::ConvertForbiddenWord(text, ClientUtil::ForbiddenWordType::Chat);
  if (key == "QuestID") {
    const Ref<MasterGuildQuest> quest = RowByID(tables.MasterGuildQuest, value);
    return quest ? quest->GetName() : "";
  }
  if (key == "Overachieving") {
    const std::optional<double> times = Text::TryParseDouble(text);
    if (!times) return "";
    // Below 1 the text only says that the quest is complete; from 1 upwards the number itself is
    // put into the text.
    return *times < 1 ? ClientUtil::GetLocalStr("LABEL_COMPLETE")
                      : ClientUtil::GetLocalStr("CODE_OVER_COMPLETE", false, *times);
  }
  if (key == "IncMaxMember") {
    const std::optional<int64_t> more = Text::TryParseInt64(text);
    // The entry holds only the increase, while the line shows the resulting limit: a base of 30
    // and an increase of 5 read as 35. The check for an empty table guards the access to its first
    // row.
    return more && !tables.MasterGuild.Empty() ? ToText(tables.MasterGuild[0]->MaxMember + *more) : "";
  }
  if (key == "UpgradeShopID") {
    const Ref<MasterGuildShop> level = RowByID(tables.MasterGuildShop, value);
    return level ? ToText(level->Level) : "";
  }
  if (key == "SkillID") {
    const Ref<MasterGuildSkill> skill = RowByID(tables.MasterGuildSkill, value);
    return skill ? skill->GetName() : "";
  }
  if (key == "BattleTimeID") {
    const Ref<GuildBattleTime> slot = RowByID(tables.GuildBattleTime, value);
    if (!slot) return "";
    // The shift must come before the weekday is read, because it can cross midnight: with an
    // offset of two hours, Monday 01:00 becomes Sunday 23:00.
    const DateTime start = slot->GetBattleStartTime() - Util::TimeZoneOffset();
    return ClientUtil::GetLocalStr(Format("LABEL_{0}", kWeekdays[start.DayOfWeek()])) + " " + start.ToString("HH:mm");
  }
  if (key == "GBResult") return ClientUtil::GetLocalStr(Text::ToUpper(text));
  if (key == "ReviewJoin") {
    return ClientUtil::GetLocalStr(Text::ToLower(text) == "true" ? "LABEL_REVIEW_JOIN" : "LABEL_FREE_JOIN");
  }
  if (key == "Gold" || key == "Cash") return Amount(key, value, msg);
  if (key == "Items") {
    if (!value.IsList()) return "";
    // An item that is not a map becomes a default reward instead of being read as one.
    const List<Ref<GeneralReward>> rewards = value.AsList().Select(
        [](const Value& item) { return item.IsMap() ? New<GeneralReward>(item.AsMap()) : New<GeneralReward>(); });
    return ClientUtil::GetRewardsInfoStr(rewards);
  }
  return text;
}

}  // namespace

std::string UIListItemGuildLog::LineText(const ChatInfo& entry, const GuildInfo* guild) {
  std::string line = ClientUtil::GetLocalStr("GuildLog_" + entry.Type);
  for (const auto& [key, value] : entry.Msg) {
    // A missing value leaves its bracketed key in the line; only the two currencies are cleared of
    // it after the loop.
    if (value.IsNone()) continue;
    std::string text;
    // The try surrounds a single value, so one that fails blanks its own place and the rest of the
    // line is still filled.
    try {
      text = Converted(key, value, entry.Msg, guild);
    } catch (const std::exception&) {
      text.clear();  // a value of the wrong kind names nothing
    }
    line = Text::Replace(line, "[" + key + "]", text);
  }
  // This must follow the loop, or the places would be gone before their amounts could be filled
  // in.
  for (const char* left : {"[Cash]", "[Gold]"}) line = Text::Replace(line, left, "");
  return line;
}

void UIListItemGuildLog::Apply(const Ref<ChatInfo>& entry) {
  UIListItem::Apply(entry);
  // Hidden first, so that the early return below leaves no tap area on a line without a writer's
  // name.
  if (touchArea) touchArea->SetActive(false);
  Ref<UserInfo> user = _userInfo;
  if (!user && guildHome) user = guildHome->user;
  if (!user && chatMenu) user = chatMenu->Player();
  const GuildInfo* guild = user && user->GuildInfo ? user->GuildInfo.Get() : nullptr;
  const bool chat = entry->Type == "AddGuildChat";
  label->markup = !chat;  // what a member writes is shown as written
  UpdateTime();
  label->SetText(LineText(*entry, guild));
  label->SetColor(chat && user && entry->Msg.GetOr("UserId").ToString() == user->objectId ? myColor
                                                                                          : Color{1, 1, 1, 1});
  const Value nick = entry->Msg.GetOr("Nick");
  // The raw pattern is searched, not the finished line, because there "[Nick]" has already been
  // replaced.
  if (!touchArea || nick.IsNone() ||
      ClientUtil::GetLocalStr("GuildLog_" + entry->Type).find("[Nick]") == std::string::npos) {
    return;
  }
  // The name's width in the line's own font, measured on the label before it takes its line.
  const std::string shown = label->GetText();
  label->SetText("[" + nick.ToString() + "]");
  const float width = label->PrintedSize().x;
  label->SetText(shown);
  touchArea->SetActive(true);
  // The right edge sits at the name's width less the area's own left offset, never closer than a finger's width.
  const float left = touchArea->anchors.left.absolute;
  // With a left offset of 10, a name 100 wide gives max(90, 54) = 90, while one 40 wide gives
  // max(30, 54) = 54, which is 44 past the left offset.
  touchArea->anchors.right = {.used = true, .relative = 0, .absolute = std::max(width - left, left + kMinTouchWidth)};
}

void UIListItemGuildLog::UpdateTime() {
  if (data) time->SetText(data->GetTimeStampText());
}

void UIListItemGuildLog::OnTouch() {
  // The chat is looked for first, and the home is asked only when no chat stands above the row.
  if (const Handle<GuildChat> chat = GetInParents<GuildChat>()) return chat->OnChatItemClick(this);
  if (const Handle<GuildHome> home = GetInParents<GuildHome>()) home->OnChatItemClick(this);
}
