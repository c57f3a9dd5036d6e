#include "features/meta/full_screen_notice.h"

#include "app/world_map/world_map.h"
#include "core/server_clock.h"
#include "core/services/cdn.h"
#include "core/services/textures.h"
#include "core/time_text.h"
#include "data/client/admin_data.h"
#include "data/client/outside/user_action_analyzer.h"
#include "data/master/dungeon_event_popup_info.h"
#include "data/master/dungeon_event_rules.h"
#include "data/master/master_dungeon_event.h"
#include "data/master/master_quest.h"
#include "data/master/master_table.h"
#include "data/player/event_records.h"
#include "data/player/pass_records.h"
#include "data/player/quest_records.h"
#include "data/player/user_info.h"
#include "platform/device/desktop.h"
#include "platform/device/preferences.h"
#include "platform/scene/scene_library.h"
#include "ui/framework/load_scene.h"
#include "ui/framework/screen.h"

namespace {

constexpr int64_t kHiddenTicks = 23LL * 60 * 60 * 10'000'000;  // 23 hours of 100 ns
constexpr float kScrollDelay = 0.33f;
constexpr float kScrollStrength = 5;

// As the settings' links escape an address before the browser gets it.
void OpenInBrowser(const std::string& url) {
  Links::Open(Text::Replace(Text::Replace(ClientUtil::EscapeUrl(url), "+", "%20"), "#", "%23"));
}

Ref<NoticeInGame> ActiveNotice(const Ref<UserInfo>& user, const std::string& id) {
  return AppServices::Get().GetFullScreenNotice(user).Find(
      [&](const Ref<NoticeInGame>& notice) { return notice->objectId == id; });
}

void OpenNotice(const Ref<UserInfo>& user, const Ref<NoticeInGame>& notice,
                const Handle<ScenePopupController>& listener) {
  ClientUtil::LoadScene<FullScreenNotice>(
      "FullScreenNoticePopup", [user, notice](Handle<FullScreenNotice> screen) { screen->Apply(user, notice, {}); },
      listener);
}

void GoToNpc(const Handle<ScenePopupController>& listener, const std::string& function) {
  listener->OnMessage(nullptr, EPopupMsg::GoToWorldMap, {});
  listener->OnMessage(nullptr, EPopupMsg::ActivateWorldMapNPCFunc, {function});
}

bool EventGachaIsOpen(const UserInfo& user, DateTime now) {
  const Ref<UserEventGacha>& gacha = user.EventGacha;
  if (!gacha || !gacha->Enabled || gacha->EndDate.ToServerTime() <= now) return false;
  int total = 0;
  for (const int count : gacha->GachaCount) total += count;
  return gacha->UseCount < total;
}

using Opened = std::function<void(const Handle<ScenePopupController>&)>;

// A place of the game by its scene, handed what the link gives through its method of that name, so that no feature's
// header is needed here. A scene that the game does not have yet is said so, and the caller stays open.
bool OpenPlace(const std::string& scene, const std::string& method, List<Value> arguments,
               const Handle<ScenePopupController>& listener, Opened opened = {}) {
  if (!SceneLibrary::Get().FindScene(scene)) {
    NotYet("the screen " + scene);
    return false;
  }
  const auto fill = [scene, method, arguments, opened](Handle<ScenePopupController> screen) {
    if (!screen->GetNode()->CallByName(method, arguments)) {
      Log::Error("The screen {0} has no {1} for what the link gives it", scene, method);
    }
    if (opened) opened(screen);
  };
  ClientUtil::LoadScene<ScenePopupController>(scene, fill, listener);
  return true;
}

Handle<ScenePopupController> OpenScreenNamed(const std::string& scene) {
  const Handle<ScenePopupController> hub = AppServices::Get().Hub();
  const auto found = hub->GetPopups().Find([&](const Handle<IPopup>& popup) { return popup->GetName() == scene; });
  return found.template As<ScenePopupController>();
}

// The skin of the deck last shown, or of the first one; none for a player who has no deck yet.
std::optional<int> ShownDeckSkin(const UserInfo& user) {
  const auto& decks = user.BattleSetting;
  if (decks.Empty()) return std::nullopt;
  const auto deck = decks.GetOr(Preferences::GetInt("CACHED_BATTLE_SETTING_INDEX"), decks.First());
  return deck ? std::optional<int>(deck->UISkinID) : std::nullopt;
}

// The gacha and the shop scroll an open screen to the target, or open one that does.
bool ScrollOrOpen(const std::string& scene, const std::optional<std::string>& target, const Ref<UserInfo>& user,
                  const Handle<ScenePopupController>& listener, Opened opened) {
  if (const Handle<ScenePopupController> open = OpenScreenNamed(scene)) {
    if (target) FullScreenNotice::ScrollToTarget(open, *target);
    return true;
  }
  return OpenPlace(scene, "Init", {user}, listener, std::move(opened));
}

// The menus and shops that a link opens, perhaps at one of their items. Nothing when the link is of another kind.
std::optional<bool> FollowMenuLink(const std::string& first, const std::optional<std::string>& second,
                                   const Ref<UserInfo>& user, const Handle<ScenePopupController>& listener) {
  if (first == "OpenNewsFeed") {
    const std::optional<int> skin = ShownDeckSkin(*user);
    return OpenPlace("SocialMenu", "Init", {user, 0, Value()}, listener,
                     [skin](const Handle<ScenePopupController>& menu) {
                       if (skin) menu->ApplyUISkin(*skin);
                     });
  }
  if (first == "OpenSeasonPassPopup") {
    const Ref<SeasonPassInfo>& pass = user->CurSeasonPass;
    if (!pass || pass->GetRemainTime().ticks <= 0) return false;
    return OpenPlace("SeasonPassPopup", "Init", {user, Value(), Value()}, listener);
  }
  if (first == "OpenMythQuestPopup") {
    const Ref<DayProgressEventInfo>& quest = user->MythQuest;
    const Ref<MasterDayProgressEvent> event = quest && !quest->Done ? quest->GetMasterEvent() : nullptr;
    return event && OpenPlace("DayProgressQuestPopup", "Init", {user, event->Type}, listener);
  }
  if (first == "OpenCostumePackage") return second && OpenPlace("CardSkinBuyPopup", "Init", {*second, user}, listener);
  if (first == "OpenGacha" || first == "GoToGacha") {
    return ScrollOrOpen("GachaMenu", second, user, listener, [second](const Handle<ScenePopupController>& menu) {
      if (second) FullScreenNotice::ScrollToTarget(menu, *second);
    });
  }
  if (first == "OpenShop" || first == "GoToShop") {
    // The shop hands the page link on to its tree of pages.
    return ScrollOrOpen("ShopMenu", second, user, listener, [second](const Handle<ScenePopupController>& shop) {
      if (second) shop->GetNode()->CallByName("OnLink", {Text::Split(*second, '-')});
    });
  }
  if (first == "OpenChargingStation") {
    if (!second) return false;
    return OpenPlace(*second == "Stamina" ? "StaminaChargingStation" : "ChargingStationPopup", "Apply", {*second, user},
                     listener);
  }
  return std::nullopt;
}

// The screens of the events that run now: none opens for an event that is over. Nothing when the link is of another
// kind.
std::optional<bool> FollowEventLink(const std::string& first, const std::optional<std::string>& second,
                                    const Ref<UserInfo>& user, const Handle<ScenePopupController>& listener) {
  const DateTime now = Util::GetServerTime();
  if (first == "OpenEventGachaPopup") {
    return EventGachaIsOpen(*user, now) && OpenPlace("EventGachaMenu", "Init", {user}, listener);
  }
  if (first == "OpenEventAttendance") {
    const Ref<EventAttendanceInfo> board = second ? user->CurEventAttendanceList.Find([&](const auto& each) {
      return std::to_string(each->MasterID) == *second;
    })
                                                  : nullptr;
    return board && OpenPlace("EventAttendancePopup", "Init", {user, board}, listener);
  }
  if (first == "OpenZuduZoredeEventPopup") {
    const Ref<ZuduZoredeEventInfo>& board = user->CurZuduZoredeEvent;
    return board && board->RealEndDate > now &&
           OpenPlace("ZuduZoredeEventPopup", "Apply", {user}, listener,
                     [](const Handle<ScenePopupController>&) { AppServices::Get().HideBoardDiceBadge(); });
  }
  if (first == "OpenDungeonEventDungeonPopup") {
    const Ref<MasterDungeonEvent> event = DungeonEventRules::EventWithPopupButton(now);
    if (!event) return false;
    const bool collects =
        event->DungeonPopupInfo && event->DungeonPopupInfo->PopupName == "CardCollectDungeonEventPopup";
    return OpenPlace(collects ? "CardCollectDungeonEventPopup" : "DungeonEventInfoPopup", "Init", {user, event},
                     listener);
  }
  return std::nullopt;
}

// The home's selectors and the places of the map, which the hub brings up in place of a screen. Nothing when the link
// is of another kind.
std::optional<bool> FollowPlaceLink(const std::string& first, const std::optional<std::string>& second,
                                    const Ref<UserInfo>& user, const Handle<ScenePopupController>& listener) {
  if (first == "OpenUISkinSelector" || first == "OpenCardBackSelector") {
    const int item = second ? Text::TryParseInt(*second).value_or(-1) : -1;
    AppServices::Get().OpenHomeSelector(first == "OpenCardBackSelector", item);
    return false;
  }
  if (first == "OpenWorldMapToken") {
    if (!second) return false;
    listener->OnMessage(nullptr, EPopupMsg::GoToWorldMap, {});
    if (WorldMap::Instance) WorldMap::Instance->SelectWorldMapToken(*second, -1);
    return true;
  }
  if (first == "OpenWorldMapNPCToken") {
    if (second) GoToNpc(listener, *second);
    return false;
  }
  if (first == "OpenTradeShop") {
    GoToNpc(listener, "ShowPopup:TradeShop");
    return false;
  }
  return std::nullopt;
}

// Another notice, or the link that another notice's text holds. Nothing when the link is of another kind.
std::optional<bool> FollowNoticeLink(const std::string& first, const std::optional<std::string>& second,
                                     const Ref<UserInfo>& user, const Handle<ScenePopupController>& listener) {
  if (first == "OpenFullScreenNotice") {
    if (!second) {
      AppServices::Get().ShowFullScreenNotice(listener);
    } else if (const Ref<NoticeInGame> notice = ActiveNotice(user, *second)) {
      OpenNotice(user, notice, listener);
    }
    return false;
  }
  if (first == "OpenFullScreenNoticeURL") {
    const Ref<NoticeInGame> notice = second ? ActiveNotice(user, *second) : nullptr;
    const List<std::string> parts = notice ? Text::Split(notice->Localize().value_or(""), ',') : List<std::string>();
    if (parts.Count() > 1) FullScreenNotice::OnLink(parts.GetRange(1, parts.Count() - 1), user, listener);
    return false;
  }
  return std::nullopt;
}

}  // namespace

NoticeContent NoticeContent::Of(const NoticeInGame& notice, const std::string& text) {
  List<std::string> parts = Text::Split(text, ',');
  NoticeContent content;
  content.picture = Text::Trim(parts.GetOr(0));
  if (const Value* link = notice.Notice.Find("Link")) {
    content.link = Text::Split(link->ToString(), ',');
  } else if (parts.Count() > 1) {
    content.link = parts.GetRange(1, parts.Count() - 1);
  }
  return content;
}

void FullScreenNotice::Apply(const Ref<UserInfo>& player, const Ref<NoticeInGame>& shown, Callback closed) {
  user = player;
  notice = shown;
  onClose = std::move(closed);
  link.reset();
  linkButton->SetInteractable(false);
  doNotShowButton->GetNode()->SetActive(true);
  remainTime->GetNode()->SetActive(notice->ForLegendFestival() || notice->ForEventComboShop());

  const std::optional<std::string> text = notice->Localize();
  if (!text || text->empty()) return Close();
  const NoticeContent content = NoticeContent::Of(*notice, *text);
  link = content.link;
  linkButton->SetInteractable(!content.link.Empty());

  wait->SetActive(true);
  tex->SetTexture(nullptr);
  StartRoutine(ClientUtil::LoadTexture(ClientUtil::ReplaceCDN(content.picture), BindWeak(&FullScreenNotice::OnPicture),
                                       FilterMode::Bilinear));
  AfterFrames(1, &FullScreenNotice::FitTouchBox);
  RestartRoutine(UpdateRemainTime(), "UpdateRemainTime");
}

void FullScreenNotice::OnPicture(const Ref<Texture>& texture) {
  if (sceneClosed) return;
  wait->SetActive(false);
  if (!texture) return Close();
  tex->SetTexture(texture);
  black->SetActive(false);
}

// The button catches taps on its label and a margin around it, not on the whole bar, centred a little below the
// button's place: the button's own box goes down by that much, and its label back up, so that the words stay put.
void FullScreenNotice::FitTouchBox() {
  if (sceneClosed) return;
  const Handle<Node> button = doNotShowButton->GetNode();
  const Handle<Node> label = doNotShowLabel->GetNode();
  if (!scenePlaces) scenePlaces = std::pair{button->LocalPosition(), label->LocalPosition()};
  constexpr Vec3 kBelow{0, -3, 0};
  doNotShowLabel->UpdateLayout();
  doNotShowButton->Face()->SetSize({doNotShowLabel->Width() + 40, 30});
  button->SetLocalPosition(scenePlaces->first + kBelow);
  label->SetLocalPosition(scenePlaces->second - kBelow);
}

Routine FullScreenNotice::UpdateRemainTime() {
  if (!remainTime->GetNode()->IsActive()) co_return;
  if (notice->ForEventComboShop()) {
    remainTime->GetNode()->SetLocalPosition({0, 37, 0});
    remainTime->weight = FontWeight::Bold;
    remainTime->italic = true;
    remainTime->fontSize = 25;
    remainTime->outline = ClientUtil::ParseColor("#FF4175FF");
  } else {
    remainTime->GetNode()->SetLocalPosition({0, 99, 0});
    remainTime->weight = FontWeight::Regular;
    remainTime->italic = false;
    remainTime->fontSize = 15;
  }
  bool ended = false;
  while (!ended) {
    const TimeSpan remaining = notice->EndDate.ToServerTime() - Util::GetServerTime();
    remainTime->SetText(
        Format(ClientUtil::GetLocalStr("CODE_REMAIN_TIME"), ClientUtil::GetRemainTimeStr(remaining, false, false)));
    ended = remaining.ticks <= 0;
    co_await Seconds(1);
  }
  remainTime->GetNode()->SetActive(false);
}

void FullScreenNotice::DoNotShowToday() {
  const std::string before = Preferences::GetString(kHiddenKey);
  const int64_t until = DateTime::Now().ticks + kHiddenTicks;
  Preferences::SetString(kHiddenKey, before + Format("{0}{1}|{2}", before.empty() ? "" : ",", notice->objectId, until));
  Close();
}

void FullScreenNotice::Link() {
  if (!link) return;
  onLinked = OnLink(*link, user, this);
  if (onLinked) Close();
  UserActionAnalyzer::Instance().OnCustomEvent("FullScreenNotice_Clicked", {"FullScreenNoticeID", notice->objectId});
}

// The close action runs once, however often the screen is closed: it may open the next notice.
void FullScreenNotice::Close() {
  ScenePopupController::Close();
  if (const Callback closed = std::exchange(onClose, {})) closed();
}

bool FullScreenNotice::OnLink(const List<std::string>& tokens, const Ref<UserInfo>& user,
                              const Handle<ScenePopupController>& listener) {
  if (tokens.Empty()) return false;
  const std::string& first = tokens[0];
  if (first.starts_with("http")) {
    OpenInBrowser(first);
    return false;
  }
  const std::optional<std::string> second =
      tokens.Count() > 1 ? std::optional<std::string>(tokens[1]) : std::optional<std::string>();
  for (const auto follow : {FollowMenuLink, FollowEventLink, FollowPlaceLink, FollowNoticeLink}) {
    if (const std::optional<bool> opened = follow(first, second, user, listener)) return *opened;
  }
  return false;
}

void FullScreenNotice::ScrollToTarget(const Handle<Component>& screen, const std::string& target) {
  const Handle<Node> found = Scenes::FindNode(target.substr(0, target.find(':')));
  if (!found || !screen) return;
  screen->After(kScrollDelay, [found] {
    if (!found) return;
    const Handle<ScrollView> view = found->GetInParents<ScrollView>();
    if (!view) return;
    // The window's middle comes to the target, a little below it, wherever in the content the target lies.
    const Vec3 at = view->GetNode()->ToLocal(found->WorldPosition());
    view->SpringTo({at.x, at.y - 5}, kScrollStrength);
  });
}
