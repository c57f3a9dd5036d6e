/*
 * Collects the full-screen notices that apply to a player, shows them one after another and ends
 * with the attendance board. GetFullScreenNotice gathers candidates from the operators' list, the
 * events, the season pass, the quest and the attendance lists. TakeNoticesToShow removes the
 * hidden and used-up ones and records today's showing in two preferences, so calling it has a
 * lasting effect. The routine waits for the operators' data before it takes the list, and each
 * notice's close callback opens the next.
 */
#include "app/hub/game_manager.h"
#include "app/hub/main_menu.h"
#include "core/util.h"
#include "data/master/master_records.h"
#include "data/player/user_info.h"
#include "features/meta/daily_attendance.h"
#include "features/meta/full_screen_notice.h"
#include "platform/device/preferences.h"
#include "ui/framework/app_services.h"
#include "ui/framework/load_scene.h"

namespace {

constexpr const char* kHiddenKey = FullScreenNotice::kHiddenKey;
constexpr const char* kHistoryKey = "NotiShowInfos";

using Notice = Ref<NoticeInGame>;
using Events = List<Ref<EnchantEvent>>;

// Gives a notice made here the same shape as one from the operators. "FullScreen" is the type that
// GetFullScreenNotice asks for.
Notice MakeNotice(std::string id, const Dict& content, ServerDateTime start, ServerDateTime end) {
  const Notice notice = New<NoticeInGame>();
  notice->objectId = std::move(id);
  notice->Activated = true;
  notice->NoticeType = "FullScreen";
  notice->Notice = content;
  notice->StartDate = start;
  notice->EndDate = end;
  return notice;
}

// An entry of the content that is named like a field sets it, so operators can add a level range or a limit of days.
Notice WithOverrides(const Notice& notice) {
  // The content is copied first, because it is itself a field of the notice being written: an
  // entry named "Notice" would otherwise replace the map while it is read.
  Util::CopySameNameValues(Dict(notice->Notice), *notice);
  return notice;
}

Notice ForNewPlayer(const UserInfo& user, DateTime now) {
  const DateTime end = user.createdAt.AddDays(MasterTable::Const()->NewUserNoticeAppearDuration);
  // Runs from the day the account was made: with a duration of 7 days, an account of the 1st has
  // the notice until the 8th. Null means no notice, here and in the functions below, and
  // GetFullScreenNotice drops it.
  if (end < now) return nullptr;
  return WithOverrides(MakeNotice("NewUserNotice", MasterTable::Const()->NewUserNotice, ServerDateTime(user.createdAt),
                                  ServerDateTime(end)));
}

Notice ForOccurrence(const std::string& prefix, const Dict& content, const EnchantEvent& event, DateTime now) {
  const ServerDateTime end = event.GetRealEndDate(now);
  // The end date is part of the id, so each occurrence of a repeating event has its own history
  // and its own hidden mark. With a fixed id, a notice hidden in one occurrence could stay hidden
  // in the next.
  return WithOverrides(MakeNotice(prefix + end.date.ToString(), content, event.GetRealBeginDate(now), end));
}

Notice ForLegendFestival(const Events& running, DateTime now) {
  Events festivals = running.Where([](const auto& event) { return event->Atb == "Gacha"; });
  if (festivals.Empty()) return nullptr;
  // Of several festivals that run at once, only the one that ends last is announced.
  festivals.SortByDescending([&](const auto& event) { return event->GetRealEndDate(now); });
  const Ref<ConstValue> values = MasterTable::Const();
  const Dict& content = festivals[0]->Param2 == 3 ? values->NoticeForLegendFestival2 : values->NoticeForLegendFestival;
  return ForOccurrence("LegendFestival_", content, *festivals[0], now);
}

Notice ForWeeklyPack(const Events& running, DateTime now) {
  const auto event =
      running.Find([](const auto& one) { return one->Action == "OnePlusOne" && one->Param1 == "WeeklyShop"; });
  return event ? ForOccurrence("WeeklyPackOnePlusOne_", MasterTable::Const()->NoticeWeeklyPackOnePlusOne, *event, now)
               : nullptr;
}

Notice ForFirstDays(std::string id, const Dict& content, ServerDateTime start) {
  // The content's own "Duration" sets the days, or 2 without one: a start on the 10th then ends on
  // the 12th.
  const ServerDateTime end(start.date.AddDays(content.GetOr("Duration", 2).To<int>()));
  return MakeNotice(std::move(id), content, start, end);
}

Notice ForSeasonPass(const UserInfo& user, DateTime now) {
  const Ref<SeasonPassInfo>& pass = user.CurSeasonPass;
  const Ref<MasterSeasonPass> row = pass ? pass->GetMasterSeasonPass() : nullptr;
  // The order matters: the row is null without a pass, so once the row has been tested, both it
  // and the pass can be read.
  if (!row || row->NotiData.Empty() || pass->EndDate.ToServerTime() < now) return nullptr;
  return ForFirstDays(Format("SeasonPass_{0}", row->ID), row->NotiData, pass->StartDate);
}

Notice ForMythQuest(const UserInfo& user) {
  if (!user.MythQuest || user.MythQuest->Done) return nullptr;
  return ForFirstDays("MythQuestFullScreenNotice", MasterTable::Const()->MythQuestNotice, user.MythQuest->StartDate);
}

Notice ForAttendance(const Ref<EventAttendanceInfo>& attendance) {
  if (!attendance->IsActive()) return nullptr;
  const Ref<MasterEventAttendance> event = attendance->GetMasterEvent();
  // The beginning is the event's, but the end is that of the player's own attendance.
  return MakeNotice(Format("EventAttendanceFullScreenNotice_{0}", event->ID), event->FullScreenNotice, event->BeginDate,
                    attendance->EndDate);
}

// An entry without a bar is returned whole, since find then gives npos. TakeNoticesToShow relies
// on this, as its list mixes bare ids with "id|ticks" entries.
std::string IdOf(const std::string& hiddenEntry) { return hiddenEntry.substr(0, hiddenEntry.find('|')); }

// "id|ticks" entries of the preference that still hide one of the notices.
List<std::string> StillHidden(const List<Notice>& due) {
  return Text::Tokens(Preferences::GetString(kHiddenKey), ",").Where([&](const std::string& entry) {
    // An entry with no readable ticks counts as 0 and is dropped, and so is one whose notice is no
    // longer due. This keeps the preference from growing with old ids.
    const int64_t until = Text::TryParseInt64(Text::Split(entry, '|').GetOr(1)).value_or(0);
    return until > DateTime::Now().ticks &&
           due.Any([&](const Notice& notice) { return notice->objectId == IdOf(entry); });
  });
}

// The days on which each notice was shown. A damaged preference counts as none.
Dict ReadHistory() {
  // "{}" stands in for a preference that was never written, so a first run parses as an empty map.
  try {
    return ParseJson(Preferences::GetString(kHistoryKey, "{}")).AsMap();
  } catch (const Error&) {
    return {};
  }
}

}  // namespace

List<Notice> GameManager::MakeEventComboShopNotices(const UserInfo& user) const {
  // Taken from all events, running or not, because the EndDate in the player's own record decides
  // whether a set is still on. An event belongs to a set when its Param2 equals the SetID.
  const Events sets = AllEvents().Where([](const auto& event) { return event->Action == "EventComboSet"; });
  const DateTime now = Util::GetServerTime();
  List<Notice> made;
  for (const Ref<EventSetIDInfo>& active : user.ActivatedEventSetID) {
    if (active->EndDate.ToServerTime() <= now) continue;  // a set that has run out has nothing to announce
    const auto event = sets.Find([&](const auto& set) { return set->Param2 == active->SetID; });
    if (!event || !event->Param.Contains("Notice")) continue;
    made.Add(MakeNotice(Format("EventComboShop_{0}", active->SetID), event->Param["Notice"].AsMap(), event->BeginDate,
                        active->EndDate));
  }
  return made;
}

List<Notice> GameManager::GetFullScreenNotice(const Ref<UserInfo>& user) {
  const DateTime now = Util::GetServerTime();
  // The order of the candidates is the order in which the notices appear.
  List<Notice> candidates{ForNewPlayer(*user, now), ForLegendFestival(GetCurrEvent(), now),
                          ForWeeklyPack(GetCurrEvent(), now)};
  candidates.AddRange(notices);
  candidates.AddRange(MakeEventComboShopNotices(*user));
  candidates.AddRange({ForSeasonPass(*user, now), ForMythQuest(*user)});
  candidates.AddRange(user->CurEventAttendanceList.Select(ForAttendance));
  // The test for null has to come first, as the makers above return null for what does not apply.
  return candidates.Where([&](const Notice& notice) { return notice && notice->Activatable("FullScreen", user); });
}

List<Notice> GameManager::TakeNoticesToShow(const Ref<UserInfo>& user) {
  const List<Notice> due = GetFullScreenNotice(user);
  const std::string today = Util::GetServerTime().ToString("MM/dd/yyyy");
  List<std::string> hidden = StillHidden(due);
  Dict notiShowInfos = ReadHistory();
  const auto daysOf = [&](const Notice& notice) {
    return Text::Tokens(notiShowInfos.GetOr(notice->objectId).ToString(), ",");
  };
  // The days counted are those before today's showing: strictly more, so a notice gets one day beyond its count, as
  // the operators' data allows for.
  for (const Notice& notice : due) {
    // With a MaxAppearCnt of 2, a notice with 0, 1 or 2 recorded days is still shown and one with
    // 3 is hidden. A count below 1 sets no limit.
    if (notice->MaxAppearCnt >= 1 && daysOf(notice).Count() > notice->MaxAppearCnt &&
        !hidden.Contains(notice->objectId)) {
      // Added without ticks, so StillHidden drops it at the next call and the count decides
      // afresh.
      hidden.Add(notice->objectId);
    }
  }
  // Cuts the ticks off, so that both kinds of entry can be compared with a notice's id.
  const List<std::string> hiddenIds = hidden.Select(IdOf);
  const List<Notice> toShow = due.Where([&](const Notice& notice) { return !hiddenIds.Contains(notice->objectId); });
  for (const Notice& notice : toShow) {
    List<std::string> days = daysOf(notice);
    // Several showings on one day count as one.
    if (!days.Contains(today)) days.Add(today);
    notiShowInfos.Set(notice->objectId, Text::Join(days, ","));
  }
  Preferences::SetString(kHiddenKey, Text::Join(hidden, ","));
  Preferences::SetString(kHistoryKey, ToJson(notiShowInfos));
  return toShow;
}

// Father and user are taken by value, since the routine outlives the call that starts it. If a
// fetch fails, it goes on waiting for a later one.
Routine GameManager::ShowFullScreenNotice(Handle<ScenePopupController> father, Ref<UserInfo> user) {
  co_await Until([this] { return adminDataFetched; });
  const List<Notice> toShow = TakeNoticesToShow(user);
  if (toShow.Empty()) co_return ShowDailyAttendance(father);
  ShowFullScreenNotice(toShow, 0, user, father);
}

void GameManager::ShowFullScreenNotice(const List<Notice>& notices, int index, const Ref<UserInfo>& user,
                                       const Handle<ScenePopupController>& father) {
  const auto fill = [this, notices, index, user, father](Handle<FullScreenNotice> screen) {
    // Held weakly, so that the callback given to the screen does not keep that same screen alive.
    const Weak<FullScreenNotice> shown(screen.Lock());
    screen->Apply(user, notices[index], BindWeak([this, notices, index, user, father, shown] {
                    // A tutorial ends the chain: neither a further notice nor the attendance board
                    // opens over it.
                    if (AppServices::Get().IsTutorialShowing()) return;
                    const Ref<FullScreenNotice> closed = shown.Lock();
                    const bool linked = closed && closed->onLinked;
                    // With three notices, closing index 0 or 1 opens the next; at index 2 the test
                    // 3 < 3 fails and the board follows.
                    if (!linked && index + 1 < notices.Count())
                      return ShowFullScreenNotice(notices, index + 1, user, father);
                    ShowDailyAttendance(father);
                  }));
  };
  ClientUtil::LoadScene<FullScreenNotice>("FullScreenNoticePopup", BindWeak(fill), father);
}

void GameManager::ShowDailyAttendance(const Handle<ScenePopupController>& father) {
  MainMenu::Instance->showDailyAttendance = true;
  // The flag on the main menu is set before this, so it holds even when no board opens. The second
  // test keeps a repeated call from loading another board while one is on its way; the loaded
  // board clears it.
  if (Util::IsToday(user_deprecated->LoginGiftTakenTime) || loadingDailyAttendance) return;
  loadingDailyAttendance = true;
  const auto fill = [this](Handle<DailyAttendance> board) {
    loadingDailyAttendance = false;
    const List<Ref<BattleSetting>>& decks = user_deprecated->BattleSetting;
    board->Apply(user_deprecated);
    // A player without any deck has the plain skin.
    const int deck = Preferences::GetInt("CACHED_BATTLE_SETTING_INDEX");
    // The remembered index may lie beyond the player's decks, for which the first deck stands in.
    board->ApplyUISkin(decks.Empty() ? BattleSetting{}.UISkinID : decks.GetOr(deck, decks.First())->UISkinID);
  };
  ClientUtil::LoadScene<DailyAttendance>("DailyAttendance", BindWeak(fill), father);
}
