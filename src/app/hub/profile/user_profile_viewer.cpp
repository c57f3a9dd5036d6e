/*
 * Shows a player's profile: counters, a list of figures, and buttons that open further screens.
 * Apply stores the player and UpdateUI writes the counters, then hands the player to the rows,
 * which turn their type into text. ProfileMenu builds those rows from a template, so they are
 * looked up once it has done so. Membership rows rewrite themselves every second, and the latest
 * action is fetched from the server. Messages and stacking requests from screens opened here
 * travel on to the hub.
 */
#include "app/hub/profile/user_profile_viewer.h"
#include "core/social_queries.h"
#include "data/master/master_quest.h"
#include "data/player/player_host.h"
#include "features/meta/social/profile/user_action_log.h"

#include "app/startup/login/nickname_window.h"
#include "battle/model/card_info.h"
#include "core/time_text.h"
#include "data/master/master_records.h"
#include "data/master/record_helpers.h"
#include "data/player/user_info.h"
#include "features/meta/comfort_level_setting.h"
#include "features/meta/daily_attendance.h"
#include "features/meta/social/titles/user_title_book.h"
#include "platform/device/preferences.h"
#include "platform/widgets/controls.h"
#include "platform/widgets/layouts.h"
#include "ui/framework/rewards/tooltip.h"
#include "ui/framework/screen.h"
#include "ui/widgets/star_count_viewer.h"

namespace {

using ClientUtil::GetLocalStr;

// 1234567 becomes 1,234,567, and 0 stays 0.
std::string Grouped(int64_t number) { return Format("{0:#,##0}", number); }

std::string ShortDateAndTime(DateTime local) { return Format("{0} {1}", local.ToString("d"), local.ToString("t")); }

std::string TimeLeft(DateTime end) {
  const TimeSpan left = end - Util::GetServerTime();
  // An end that is past, or exactly now, shows a dash.
  return left > TimeSpan{} ? ClientUtil::GetRemainTimeStr(left) : "-";
}

}  // namespace

void ProfileInfoViewer::Apply(const Ref<UserInfo>& player) {
  user = player;
  // The range check relies on the membership types standing together in the enum, from DiaMember
  // to SummonMember; a type inserted between them becomes tappable and, through OnEnable,
  // refreshed every second.
  if (tap) tap->SetEnabled(type >= Type::DiaMember && type <= Type::SummonMember);
  caption->SetText(GetLocalStr("PROFILE_" + Value(type).ToString()));
  value->SetText(Describe());
  // A hidden row leaves the fetch to OnEnable. Both use the name "latest", and restarting here
  // replaces a fetch begun for the previous player.
  if (type == Type::LatestUserLog && IsActiveInScene()) {
    RestartRoutine(FetchLatestUserLog(), "latest");
  }
}

void ProfileInfoViewer::OnTapped() {
  const Handle<UserProfileViewer> profile = GetInParents<UserProfileViewer>();
  if (!profile) return;
  switch (type) {
    case Type::DiaMember: return profile->ShowDiaMemberPopup();
    case Type::GoldMember: return profile->ShowGoldMemberPopup();
    case Type::LoginMember: return profile->ShowLoginMemberPopup();
    case Type::StaminaMember:
    case Type::SummonMember: return profile->ShowSuggestMembershipPopup();
    default: return;
  }
}

// Reads the player without a check, so callers make sure of one first: Apply has just set it, and
// UpdateByTime tests it.
std::string ProfileInfoViewer::Describe() const {
  switch (type) {
    case Type::None: return "";
    // Returning the present text keeps Apply from wiping an action that was already fetched.
    case Type::LatestUserLog: return value->GetText();  // its own fetch fills it
    case Type::LoginInfo: return GetLocalStr("Format_ChainLogin", false, user->ChainLogin);
    case Type::TotalAttackCount: return Grouped(GetValueFromAchievement("Attack"));
    case Type::KillMonster: return Grouped(GetValueFromAchievement("KillMonster"));
    case Type::TotalDamage: return Grouped(GetValueFromAchievement("AtkDamage"));
    case Type::TotalHeal: return Grouped(GetValueFromAchievement("Heal"));
    case Type::GainMileage: return Grouped(user->GainMileage);
    // The device's wall time of the stored moment: the server clock's drift since its last reading is no part of it,
    // or the same day of joining would read later after every reply and earlier between them.
    case Type::CreateDate: return ShortDateAndTime(user->createdAt - Util::TimeZoneOffset());
    case Type::UserTitle: return user->GetTitle(true).empty() ? "-" : user->GetTitle(true);
    case Type::Nickname: return user->GetFullname("33BBFF");
    case Type::Level: return std::to_string(user->Level);
    case Type::CurrentExp: return Format("{0} / {1}", user->CurrentExp, user->GetMaxExp());
    case Type::DiaMember: return TimeLeft(user->DiamondMemberDate);
    case Type::GoldMember: return TimeLeft(user->GoldMemberDate);
    case Type::LoginMember: return TimeLeft(user->ChainLoginBoostDate);
    case Type::StaminaMember: return TimeLeft(user->StaminaMemberDate);
    case Type::SummonMember: return TimeLeft(user->SummonMemberDate);
    case Type::ComfortLevel:
      // Levels 0 and 1 both count as no comfort mode.
      if (user->ComfortLevel < 2) return GetLocalStr("NO_COMFORT_MODE");
      return Format("{0} ({1})", GetLocalStr("LABEL_COMFORT"), user->ComfortLevel);
  }
  return "";
}

// Reads a running total out of the achievements that count single events of this condition.
// Several rows may follow the same count, so the highest progress is taken and not the sum: 120
// and 300 give 300. Without a matching row the result is 0.
int64_t ProfileInfoViewer::GetValueFromAchievement(const std::string& condition) const {
  int64_t furthest = 0;
  for (Ref<MasterAchievement> row : Tables().MasterAchievement) {
    if (row->ConditionType != condition || row->ConditionValue != 1 || row->ProcessBy != "GreaterOrEqual") continue;
    furthest = std::max(furthest, user->AchievementProgress.GetOr(row->ID));
  }
  return furthest;
}

void ProfileInfoViewer::OnEnable() {
  if (type >= Type::DiaMember && type <= Type::SummonMember) StartRoutine(UpdateByTime());
  // If no player is set yet, the fetch ends at once and Apply starts it again.
  if (type == Type::LatestUserLog) StartRoutine(FetchLatestUserLog(), "latest");
}

// The newest line of the player's action log, by its function's name, and when it was.
Routine ProfileInfoViewer::FetchLatestUserLog() {
  if (!user) co_return;
  value->SetText("-");
  const Handle<Label> when = GetNode()->FindDeep("Time") ? GetNode()->FindDeep("Time")->Get<Label>() : Handle<Label>();
  if (when) when->SetText("-");
  // Shared with the callback, so a reply that comes after this routine has ended still has a place
  // to be written. An unset optional means no reply yet, while an empty string is a reply without
  // a body.
  auto answer = std::make_shared<std::optional<std::string>>();
  PlayerHost::Get().QuerySocialGraph(std::string(SocialQueries::kLatestActionQuery),
                                     [answer](const std::string& body) { *answer = body; });
  co_await Until([answer] { return answer->has_value(); });
  try {
    const Value edges =
        (*answer)->empty() ? Value() : ParseJson(**answer).Get("data").Get("userActionLogs").Get("edges");
    // An empty body was turned into an empty value above, so it ends here with the same text as a
    // player without any logged action.
    if (!edges.IsList() || edges.AsList().Empty()) {
      value->SetText(GetLocalStr("NO_USER_LOG"));
      co_return;
    }
    const Value entry = edges.AsList()[0].Get("node");
    std::string key = entry.Get("Func").ToString();
    const Value param = entry.Get("Param");
    // Purchases in different shops are logged under one function name, so the shop's name picks
    // the text.
    if (key == "BuyShopItemWithCurrency") {
      key = UserActionRecordViewer::ConvertBuyWithCurrencyFuncName(param.Get("ShopName").ToString());
    }
    if (key != "ClaimDayProgressQuestReward") {
      value->SetText(GetLocalStr(key));
    } else if (param.IsMap() && !param.Get("ID").IsNone()) {
      const Ref<MasterDayProgressQuest> quest = Tables().MasterDayProgressQuest[param.Get("ID").To<int>()];
      value->SetText(GetLocalStr("Claim" + quest->EventType + "Reward"));
    }
    if (when) when->SetText(ShortDateAndTime(DateTime::ParseUtc(entry.Get("createdAt").ToString()).ToLocalTime()));
  } catch (const Error& error) {
    // A reply of an unexpected shape ends here, and the labels keep what they had by then: if only
    // the date cannot be read, the action's name stays with a dash for its time.
    Log::Warning("The latest action is not shown: {0}", error.what());
  }
}

Routine ProfileInfoViewer::UpdateByTime() {
  while (true) {
    // The text is worked out anew from the end date and the server time, so a late tick adds no
    // error. Before a player is set the loop just waits, which is why Apply need not start it
    // again.
    if (user) value->SetText(Describe());
    co_await RealSeconds(1);
  }
}

void ProfileMenu::OnCreate() {
  rowTemplate->SetActive(false);
  for (ProfileInfoViewer::Type type : EnumValues<ProfileInfoViewer::Type>()) {
    if (type == ProfileInfoViewer::Type::None) continue;
    const Handle<ProfileInfoViewer> row = Instantiate(rowTemplate, grid);
    // The type comes before activation, because OnEnable picks the row's routine by it.
    row->type = type;
    row->SetActive(true);
  }
  // Runs after the loop so that the layout takes in all the new rows.
  grid->Reposition();
  closeBtn->GetNode()->SetLocalScale(0);
  SlidePanel::OnCreate();
}

void ProfileMenu::OnLateFrame() {
  const float closed = GetTargetPos(false).y;
  // 0 when closed and 1 when open. With closed at -800, open at 0 and the panel at -400, the ratio
  // is 0.5 and the blocker's alpha 0.25.
  const float ratio = (closed - slide->LocalPosition().y) / (closed - GetTargetPos(true).y);
  // A panel at rest gives exactly the same ratio again, so the alpha is not set anew in each
  // frame.
  if (ratio == prevRatio) return;
  prevRatio = ratio;
  blocker->SetAlpha(0.5f * ratio);
}

void UserProfileViewer::Apply(const Ref<UserInfo>& player) {
  user = player;
  UpdateUI();
  // Refreshed here and not in UpdateUI, so calling UpdateUI alone leaves the title mark as it was.
  userTitleNoti->SetActive(NotiData::IsUserTitleNoti(user));
}

void UserProfileViewer::UpdateUI() {
  // May be called before Apply has set a player.
  if (!user) return;
  const std::pair<Handle<Label>, int> counts[] = {
      {fireGem, user->FireGem},
      {waterGem, user->WaterGem},
      {earthGem, user->EarthGem},
      {superGem, user->SuperGem},
      {friendPoint, user->FriendPoint},
      {mileage, user->Mileage},
      {soulStone, user->SoulStone},
      {darkPiece, user->DarkPiece},
      {diaSummonTicket, user->DiaSummonTicket},
      {mythSummonTicket, user->MythSummonTicket},
      {legendTicket, user->LegendTicket},
      {trTicket, user->TRTicket},
      {trEvolveTicket, user->TREvolveTicket},
      {equipmentTicket, user->EquipmentTicket},
      {runeTicket, user->RuneTicket},
      {skipTicket, user->SkipTicket},
      {trSkillTicket, user->TRSkillTicket},
  };
  for (const auto& [label, count] : counts) {
    // A counter whose label is not set is passed over, so a layout may leave some out.
    if (label) label->SetText(std::to_string(count));
  }
  if (friendPoint) {
    // Turns red on reaching the maximum, not just beyond it.
    friendPoint->SetColor(user->FriendPoint >= MasterTable::Const()->MaxFriendPoint ? Color{1, 0, 0, 1} : Color{});
  }
  if (starCountViewer) {
    // Grades count from zero, so a card of Grade 0 adds one star: grades 0, 1 and 3 give 1 + 2 + 4
    // = 7.
    starCountViewer->Apply(user->allCards.Sum([](const Ref<CardInfo>& card) { return card->Grade + 1; }),
                           user->allCards.Sum([](const Ref<CardInfo>& card) { return card->TrGrade + 1; }));
  }
  // The figure rows are gathered once they are there: the template is not one of them.
  if (profileList.Empty()) {
    // Inactive rows are included, so a closed panel's figures are filled too. While no rows exist
    // the list stays empty and the next update searches again; once filled, it is not searched
    // anew.
    profileList = GetAllInChildren<ProfileInfoViewer>(Search::WithInactive).Where([](const auto& row) {
      return row->type != ProfileInfoViewer::Type::None;
    });
  }
  for (const Handle<ProfileInfoViewer>& row : profileList) {
    if (row) row->Apply(user);
  }
}

void UserProfileViewer::SetButtonDir(bool up) {
  // Stops a turn still running, so that quick changes of direction do not leave two tweens pulling
  // at the button.
  Tween::CancelAll(button);
  Tween::Rotate(button, {0, 0, up ? 180.0f : 0.0f}, 0.2f).Eased(Ease::OutSine);
}

void UserProfileViewer::ShowUserTitleBook() {
  // The player is captured by value, so the book shows the one from the moment of the tap even if
  // Apply brings another while the scene loads.
  const auto fill = [player = user](Handle<UserTitleBookPopup> book) { book->Apply(player); };
  ClientUtil::LoadScene<UserTitleBookPopup>("UserTitleBookPopup", fill, this);
}
void UserProfileViewer::ShowUserActionLog() {
  ClientUtil::LoadScene<UserActionRecordViewer>(
      "UserActionLog", [player = user](Handle<UserActionRecordViewer> log) { log->Init(player); }, this);
}

void UserProfileViewer::ChangeUserName() {
  ClientUtil::LoadScene<NicknameWindow>("NicknamePopup", [player = user](auto window) { window->Init(player); }, this);
}

void UserProfileViewer::ShowDailyRewardPopup() {
  const auto fill = [player = user](Handle<DailyAttendance> board) {
    board->Apply(player);
    const int deck = Preferences::GetInt("CACHED_BATTLE_SETTING_INDEX");
    // A player without any deck has the plain skin.
    const auto& decks = player->BattleSetting;
    // The emptiness test has to come first, because decks.First() is evaluated even when the
    // cached index is valid. An index beyond the list falls back to the first deck.
    board->ApplyUISkin(decks.Empty() ? BattleSetting{}.UISkinID : decks.GetOr(deck, decks.First())->UISkinID);
  };
  ClientUtil::LoadScene<DailyAttendance>("DailyAttendance", fill, this);
}

void UserProfileViewer::ShowComfortLevelSetting() {
  const auto fill = [player = user](Handle<ComfortLevelSetting> screen) { screen->Init(player); };
  ClientUtil::LoadScene<ComfortLevelSetting>("ComfortLevelSetting", fill, this);
}

void UserProfileViewer::ShowSuggestMembershipPopup() { ClientUtil::ShowSuggestMembershipPopup(user, this); }

void UserProfileViewer::OnMessage(const Ref<IPopup>& sender, EPopupMsg msg, const List<Value>& param) {
  // The screen keeps its own list of what is open over it, and the hub still hears the same
  // message afterwards.
  if (msg == EPopupMsg::Opened) popups.Add(sender);
  if (msg == EPopupMsg::Closed) popups.Remove(sender);
  AppServices::Get().Hub()->OnMessage(sender, msg, param);
}

void UserProfileViewer::StackingRequest(const Ref<IPopup>& popup, const Ref<RequestData>& req) {
  // The original popup is passed on as the owner, since the hub withdraws requests by the screen
  // that made them.
  AppServices::Get().Hub()->StackingRequest(popup, req);
}
