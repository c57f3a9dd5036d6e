#include <algorithm>
#include <optional>
#include <tuple>

#include "app/hub/main_menu.h"
#include "app/road/newcomer_hour.h"
#include "base/json.h"
#include "battle/model/card_info.h"
#include "battle/view/scene/game_view.h"
#include "data/master/master_abyss_crack.h"
#include "data/master/master_corridor.h"
#include "data/master/master_table.h"
#include "data/player/user_info.h"
#include "features/modes/abysscrack/abyss_crack_menu.h"
#include "platform/scene/clock.h"
#include "platform/scene/scene.h"
#include "server/store/database.h"
#include "ui/framework/scene_popup_controller.h"

namespace {

constexpr int kDevil = 29;  // a devil hero: the red dragon is fought only with one in the deck

// The names that a screen's own close button goes by.
constexpr const char* kCloseButtons[] = {"close", "closeBtn", "btnClose", "Close", "exit", "closeButton", "back"};
// The side drawers are out while their shade shows; the back key or the hub's back button puts them away.
constexpr const char* kDrawers[] = {"passMenuShade", "chatShade", "diaryShade"};

// The world map's tokens, by which the map is dragged.
constexpr const char* kMapTokens[] = {"OutpostList",    "StoryDungeon", "MastersLab",  "PvP",
                                      "MonsterDungeon", "Mine",         "TrialTower",  "AbyssCrack",
                                      "Rank",           "Arena",        "LegendArena", "GuildMenu",
                                      "Raid",           "Invasion",     "Expedition",  "TimedExpedition",
                                      "CorridorDungeon"};

}  // namespace

void NewcomerHour::SecondHalfHour() {
  const double before = GameSeconds();
  ComesBackAFewWeeksOn();
  ToursTheHub();
  ToursTheHome();
  ToursTheMap();
  SendsTheExpeditionOut();
  PlaysTheTrialTower();
  ReadsTheStoryLibrary();
  WalksTheCorridor();
  DefendsAgainstTheInvasion();
  GoesDownTheAbyssCrack();
  DigsTheMine();
  FightsInTheLairs();
  FightsTheRedDragon();
  PlaysTheFairsDungeon();
  WorksInTheMastersLab();
  ClimbsTheRank();
  RunsTheArena();
  DuelsInTheLobby();
  SparsWithTheLobbysBot();
  SummonsARaidBossWithFriends();
  JoinsAGuild();
  ChecksTheChatPassAndQuests();
  ComesBackAMonthOn();
  PaintsTheMural();
  BringsTheExpeditionHome();
  FindsItAllAfterARestart();
  RecordProperty("secondHalfGameSeconds", Format("{0:0}", GameSeconds() - before));
}

// The server's clock stands on a day of a PvP season's week, inside the seasons of the tower, the corridor, the abyss
// crack, the invasion, the rank event and the Frost Fair; twelve of the house's players play their day on it.
void NewcomerHour::ComesBackAFewWeeksOn() {
  const std::string me = Player()->objectId;
  int next = 0;
  for (const Ref<CardInfo>& card : Player()->allCards) next = std::max(next, card->ID + 1);
  const Ref<CardInfo> shape = CardInfo::CreateMockCardInfo(-1, kDevil, 1, 0);
  const int slot = static_cast<int>(shape->atb) * JOB_COUNT + static_cast<int>(shape->job);
  Quit();
  server.reset();
  bots = 12;
  serverClock = "2026-12-31T12:00:00Z";
  StartServer();
  {
    Database store(serverFolder.Path() + "/vorendal.sqlite");
    const Dict devil{{"objectId", "earnedDevil"}, {"ID", next}, {"MasterCardID", kDevil}, {"Level", 1}};
    store.Run("INSERT INTO belongings VALUES (?, 'allCards', ?, ?)", me, ToText(next), ToJson(Value(devil)));
  }
  SeedPlayer([&](Dict& profile) {
    profile.Set("Level", std::max(profile.GetOr("Level").IsNumber() ? profile["Level"].As<int>() : 0, 30));
    for (const auto& [purse, amount] : List<std::pair<const char*, int>>{{"Gold", 250'000},
                                                                         {"Cash", 3'000},
                                                                         {"Stamina", 900},
                                                                         {"SoulStone", 5},
                                                                         {"SkipTicket", 10},
                                                                         {"FriendPoint", 500},
                                                                         {"LegendArenaTicket", 1},
                                                                         {"PvPArenaTicket", 5}}) {
      profile.Set(purse, std::max(profile.GetOr(purse).IsNumber() ? profile[purse].As<int>() : 0, amount));
    }
    profile["BattleSetting"][0].AsMap()["CardList"].AsList()[slot] = next;
  });
  Launch();
  WaitForHub();
  WaitForTheBotsDay();
  LeavesForTheHub();
  Shot("second-half-hub");
  EXPECT_GE(Player()->Level, 30);
}

// A month on, in the Winter Mural's weeks: the party sent out on the expedition has been away all the while. The
// player looks in once on the way, as the login's life of thirty days asks of a guest.
void NewcomerHour::ComesBackAMonthOn() {
  for (const char* day : {"2027-01-20T12:00:00Z", "2027-02-03T12:00:00Z"}) {
    Quit();
    server.reset();
    serverClock = day;
    StartServer();
    Launch();
    WaitForHub();
    LeavesForTheHub();
  }
}

void NewcomerHour::StartsAgain() {
  Quit();
  Launch();
  WaitForHub();
}

bool NewcomerHour::AtTheHub() {
  const Handle<MainMenu> hub = MainMenu::Instance;
  if (!hub || !hub->ready || hub->GetPopupCount() > 0 || Battle() || hub->IsBattleLoadingShown()) return false;
  const List<std::string> shown = ShownNames();
  const auto any = [&](const auto& names) {
    return std::ranges::any_of(names, [&](const char* name) { return shown.Contains(name); });
  };
  return shown.Contains("mapBtn") && !any(kDrawers);
}

bool NewcomerHour::ResultShows() {
  for (const char* way : {"btnMenu", "btnRetry", "retryBtn", "goNextBtn", "btnNext"}) {
    if (driver->IsVisible(way)) return true;
  }
  return false;
}

void NewcomerHour::LeavesForTheHub() {
  for (int back = 0; back < 10 && !AtTheHub(); ++back) {
    driver->Wait(1);
    if (AtTheHub()) break;
    // A result goes back to the map by its own button, as does a defeat's box by its way home; a notice that greets
    // a start, or a screen left open, by the back key.
    if (ResultShows() && driver->IsVisible("YesNoPopupBox/yes")) {
      Tap("YesNoPopupBox/yes");  // a gift to the friends whose heroes fought beside the player
    } else if (driver->IsVisible("OkPopupBox/ok")) {
      Tap("OkPopupBox/ok");
    } else if (driver->IsVisible("btnMenu")) {
      Tap("btnMenu");
    } else if (driver->IsVisible("RewardPopup/button")) {
      Tap("RewardPopup/button");
    } else if (ResultShows() && driver->IsVisible("homeBtn")) {
      Tap("homeBtn");
    } else if (driver->IsVisible("takeBtn")) {
      Tap("takeBtn");
      driver->Wait(3);
    } else {
      driver->Back();
    }
  }
  driver->WaitUntil([&] { return AtTheHub(); }, "the hub with nothing over it");
  ExpectNoNotYet("the way back to the hub");
}

void NewcomerHour::ClosesTheTop(bool byBackKey) {
  if (!byBackKey) {
    const Ref<IPopup> top = MainMenu::Instance->GetTop();
    const std::string name = top ? top->GetName() : "";
    for (const char* close : kCloseButtons) {
      const std::string own = name + "/" + close;
      if (!name.empty() && driver->IsVisible(own)) return Tap(own);
    }
  }
  driver->Back();
}

List<std::string> NewcomerHour::ShownNames() {
  // Those on the screen: the side menus wait beside it.
  const Vec2 size = game->GetFrontEnd().Size();
  const Rect screen{0, 0, size.x, size.y};
  List<std::string> names;
  for (const SeenWidget& widget : game->GetFrontEnd().VisibleWidgets()) {
    if (widget.node && screen.Contains(widget.place.Center()) && !names.Contains(widget.node->Name()))
      names.Add(widget.node->Name());
  }
  return names;
}

void NewcomerHour::OpensAndCloses(const std::string& button, bool byBackKey) {
  // From the hub, or from a screen over it such as the home table, and back to where it was.
  const bool fromTheHub = AtTheHub();
  const int under = MainMenu::Instance->GetPopupCount();
  const List<std::string> before = ShownNames();
  Tap(button);
  // A screen of its own, or a panel that slides over the hub: either way, much that was not shown before.
  driver->WaitUntil(
      [&] { return ShownNames().Count([&](const std::string& name) { return !before.Contains(name); }) >= 4; },
      "a screen from " + button);
  driver->Wait(1.5f);  // read, as a player would
  ExpectNoNotYet(button);
  EXPECT_FALSE(driver->IsVisible("\"This part of Vorendal is not open yet.\"")) << button;
  Shot("tour-" + button);  // and looked at
  ClosesTheTop(byBackKey);
  driver->Wait(0.5f);
  if (fromTheHub) return LeavesForTheHub();
  for (int back = 0; back < 5 && MainMenu::Instance->GetPopupCount() > under; ++back) {
    driver->Back();
    driver->Wait(1);
  }
  driver->WaitUntil([&] { return MainMenu::Instance->GetPopupCount() == under && driver->IsVisible(button); },
                    "the way back from " + button);
}

// The home table's buttons, from the home that the hub's button opens; its gathering of the cards into the deck is
// no screen, and is left to the table's own tests.
void NewcomerHour::ToursTheHome() {
  LeavesForTheHub();
  Tap("homeBtn");
  driver->WaitFor("editDeck");
  driver->Wait(1);
  Shot("tour-home");
  bool byBackKey = false;
  for (const char* button : {"cards", "collection", "editDeck", "runes", "equipment", "skins", "backs", "pieces",
                             "friendBtn", "newsFeedBtn"}) {
    if (!driver->IsVisible(button)) {
      ADD_FAILURE() << "the home shows no " << button;
      continue;
    }
    OpensAndCloses(button, byBackKey);
    byBackKey = !byBackKey;
  }
  LeavesForTheHub();
}

// The map's tokens that no mode of the half plays: the chapter list, the other arenas and the long expedition.
void NewcomerHour::ToursTheMap() {
  bool byBackKey = true;
  for (const char* token : {"OutpostList", "LegendArena", "ChocoArena", "TimedExpedition"}) {
    OpensFromTheMap(token);
    driver->Wait(1.5f);
    ExpectNoNotYet(token);
    EXPECT_FALSE(driver->IsVisible("\"This part of Vorendal is not open yet.\"")) << token;
    ClosesTheTop(byBackKey);
    byBackKey = !byBackKey;
    driver->Wait(0.5f);
    LeavesForTheHub();
  }
}

void NewcomerHour::ToursTheHub() {
  bool byBackKey = true;
  for (const char* button :
       {"summon", "shop", "mail", "settings", "profile", "staminaPill", "goldPill", "cashPill", "packmanShop",
        "lastOutpost", "shortcutRank", "newUserPresentBtn", "cardCollectEventBtnImg", "eventDungeonEventBtnImg",
        "zuduZoredeEvent", "bannerRow", "diaryBtn", "passMenuBtn", "chatBtn"}) {
    DragInTheEventButton(button);  // the column shows one column of its buttons at a time
    if (!driver->IsVisible(button)) {
      ADD_FAILURE() << "the hub shows no " << button;
      continue;
    }
    OpensAndCloses(button, byBackKey);
    byBackKey = !byBackKey;
  }
}

// Where a widget of that name stands on the screen, and whether a touch there reaches it.
std::optional<Vec2> NewcomerHour::TouchPoint(const std::string& name) {
  for (const SeenWidget& widget : game->GetFrontEnd().VisibleWidgets()) {
    if (!widget.node || widget.node->Name() != name) continue;
    const Vec2 point = widget.place.Center();
    // The hub's columns stand at the screen's sides: a token is free in the middle, clear of them.
    const Vec2 size = game->GetFrontEnd().Size();
    if (point.x < 190 || point.x > size.x - 100 || point.y < 110 || point.y > size.y - 100) continue;
    const Handle<Node> hit = game->GetFrontEnd().HitTest(point);
    if (hit && (hit == widget.node || hit->IsInside(widget.node))) return point;
  }
  return std::nullopt;
}

void NewcomerHour::BringsIntoView(const std::string& token) {
  // The map's tokens may stand under the hub's columns of buttons: the player drags the map until the token is
  // free, from one token that a finger reaches onto another that lies the way the map must go.
  const Vec2 size = game->GetFrontEnd().Size();
  driver->WaitFor(token);  // at rest
  // The columns stand at the screen's sides: a token is free in the middle, clear of them.
  for (int drag = 0; drag < 4 && !TouchPoint(token); ++drag) {
    const auto seen = game->GetFrontEnd().VisibleWidgets().Where(
        [&](const SeenWidget& widget) { return widget.node && widget.node->Name() == token; });
    ASSERT_FALSE(seen.Empty()) << token << " on the map";
    const Vec2 way = size * 0.5f - seen[0].place.Center();
    std::string from, to;
    float best = 1e9f;
    for (const char* a : kMapTokens) {
      const auto pa = TouchPoint(a);
      if (!pa) continue;
      for (const char* b : kMapTokens) {
        const auto pb = TouchPoint(b);
        if (!pb || a == b) continue;
        const float miss = (*pb - *pa - way).Length();
        if (miss < best) std::tie(best, from, to) = std::tuple(miss, a, b);
      }
    }
    ASSERT_FALSE(from.empty()) << "a token to drag the map by";
    driver->Drag(from, to);
    driver->Wait(1);
    driver->WaitFor(token);
  }
}

void NewcomerHour::OpensFromTheMap(const std::string& token) {
  LeavesForTheHub();
  Tap("mapBtn");
  driver->Wait(2);
  BringsIntoView(token);
  if (!driver->IsVisible(token)) DragToTheShore();
  Tap(token);
  ExpectNoNotYet(token);
  // A mode's first visit opens its guide over its menu, read and closed.
  driver->Wait(2);
  if (GuideIsOpen()) {
    driver->Wait(1);
    Tap("GuidePopup/close");
    driver->WaitUntil([] { return !GuideIsOpen(); }, "the guide of " + token + " closed");
  }
  Shot("map-" + token);
}

void NewcomerHour::StartsAlone() {
  driver->WaitFor("dungeonStart");
  WaitForTheCover();
  driver->Wait(0.5f);
  if (driver->IsVisible("helper#1")) Tap("helper#1");
  Tap("dungeonStart");
}

void NewcomerHour::PlaysToTheResult(const std::string& mode, bool pictured) {
  PlayBattle(BestCombinationBot);
  ReadsTheResult(mode, pictured);
}

void NewcomerHour::ReadsTheResult(const std::string& mode, bool pictured) {
  ReadOn([&] {
    for (const char* answer : {"btnJustClaim", "stopBtn", "YesNoPopupBox/yes", "PopupBox/ok", "OkPopupBox/ok"}) {
      if (driver->IsVisible(answer)) {
        driver->Tap(answer);
        return false;
      }
    }
    return !Battle() || ResultShows();
  });
  // A result whose battle friends' heroes fought in offers to send them a gift, which the player does.
  driver->Wait(2);
  if (driver->IsVisible("YesNoPopupBox/yes")) {
    Tap("YesNoPopupBox/yes");
    driver->WaitUntil([&] { return !driver->IsVisible("YesNoPopupBox/yes"); }, "the gift sent");
    // A result may ask again whatever the first answer was: the gift has gone, so the later questions are declined,
    // and the word of the gift sent, which a later question can stand over, is read once they are answered.
    for (int round = 0; round < 8; ++round) {
      driver->Wait(1);
      if (driver->IsVisible("YesNoPopupBox/no")) {
        Tap("YesNoPopupBox/no");
      } else if (driver->IsVisible("OkPopupBox/ok")) {
        Tap("OkPopupBox/ok");
      } else {
        break;
      }
    }
    ReadOn([&] { return ResultShows(); });
  }
  if (pictured) Shot(mode + "-result");
  ExpectNoNotYet(mode);
}

// The chat, the season's pass and the quests, each opened and read before the game is left.
void NewcomerHour::ChecksTheChatPassAndQuests() {
  LeavesForTheHub();
  Tap("chatBtn");
  driver->WaitFor("chatInput");
  Tap("chatInput");
  driver->Type("Good evening, all");
  Tap("chatSend");
  driver->WaitUntil(
      [&] {
        return game->GetFrontEnd().VisibleWidgets().Any(
            [](const SeenWidget& widget) { return widget.text.ends_with(": Good evening, all"); });
      },
      "the line said, under the player's name");
  Shot("chat");
  driver->Back();
  LeavesForTheHub();
  Tap("passMenuBtn");
  driver->WaitUntil([&] { return ShownNames().Contains("passMenuShade"); }, "the passes");
  driver->Wait(1.5f);
  driver->Back();
  LeavesForTheHub();
  Tap("diaryBtn");
  driver->WaitUntil([&] { return ShownNames().Contains("diaryShade"); }, "the quests");
  driver->Wait(1.5f);
  driver->Back();
  LeavesForTheHub();
}

// A restart finds the level, the gold and the stars where the hour left them.
void NewcomerHour::FindsItAllAfterARestart() {
  const int level = Player()->Level;
  const int gold = Player()->Gold;
  const Dict stars = ParseJson(ToJson(Player()->ModStarRecord)).AsMap();
  StartsAgain();
  LeavesForTheHub();
  EXPECT_EQ(Player()->Level, level);
  EXPECT_EQ(Player()->Gold, gold);
  EXPECT_EQ(ToJson(Player()->ModStarRecord), ToJson(Value(stars)));
  Shot("hour-end");
}
