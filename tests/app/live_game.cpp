#include "app/live_game.h"

#include <chrono>
#include <limits>
#include <random>
#include <thread>

#include "app/hub/game_manager.h"
#include "app/hub/main_menu.h"
#include "app/hub/top_bar.h"
#include "app/startup/title_scene.h"
#include "app/tutorial/tutorial_system.h"
#include "base/file.h"
#include "base/paths.h"
#include "battle/engine/game_master.h"
#include "battle/model/battle_snapshot.h"
#include "battle/model/card_info_in_battle.h"
#include "battle/model/user_action.h"
#include "battle/view/scene/game_view.h"
#include "core/backend_protocol.h"
#include "core/local_text.h"
#include "core/server_clock.h"
#include "data/client/rankings/abyss_crack_season.h"
#include "data/client/rankings/pvp_season.h"
#include "data/client/rankings/rank_event_cache.h"
#include "data/client/rankings/trial_tower_season.h"
#include "data/master/master_table.h"
#include "data/master/outpost_rules.h"
#include "data/player/user_info.h"
#include "dev/lessons_by_touch.h"
#include "features/meta/social/feed/news_feed_menu.h"
#include "features/meta/social/friends/friend_menu.h"
#include "features/meta/social/mail/mail_box_menu.h"
#include "features/modes/outpost/outpost_result.h"
#include "features/modes/rank/rank_ready.h"
#include "platform/device/child_process.h"
#include "platform/device/preferences.h"
#include "platform/driver/shot_fixture.h"
#include "platform/render/camera.h"
#include "platform/render/screen.h"
#include "platform/scene/clock.h"
#include "platform/scene/front_end.h"
#include "platform/scene/scene.h"
#include "platform/widgets/input.h"
#include "platform/widgets/label.h"
#include "platform/widgets/layouts.h"
#include "platform/widgets/panel.h"
#include "platform/widgets/sprite.h"
#include "server/store/database.h"

namespace {

// What the game keeps from its start to its end, which a new process of the game would begin without: the social
// pages' last fetches and requests, and the standings with the moment they were fetched. That moment is on the game's
// clock, which starts again at nought with each run: one kept from a run before stands in the new run's future, and
// the game would go on showing the old standings until its clock caught up with it, the longer the slower the frames.
void ForgetTheLastRun() {
  FriendMenu::lastFetch = {};
  MailBoxMenu::lastFetch = {};
  SearchMenu::reqedFriend.Clear();
  NewsFeedMenu::ForgetAll();
  AbyssCrackRanks::AbyssCrackTopInfos.Clear();
  AbyssCrackRanks::AbyssCrackTopRankInfoTimeStamp = -1;
  AbyssCrackRanks::MyAbyssCrackRank = std::numeric_limits<int>::max();
  AbyssCrackRanks::TotalRecordCnt = 1;
  TrialTowerRanks::TrialTowerTopRankInfoTimeStamp = -1;
  PvPPage::PvPTopRankInfoTimeStamp = -1;
  RankReady::rankInfo = nullptr;
  RankReady::rankViewState = ERankViewState::Ready;
  RankMenuCache::myRankInfo = nullptr;
  RankMenuCache::myRankInfoTimeStamp = -1;
}

// Below the ports that the system hands out at random, for outgoing connections and to servers that ask for any free
// one: many tests run side by side, and one of theirs could take a port of ours while our server is down. Tests that
// pick here pick at random too, but only once, at their start. 0 (any free port) where that range is unusual.
int PortToComeBackTo() {
  const std::optional<std::string> range = File::TryRead("/proc/sys/net/ipv4/ip_local_port_range");
  const int lowest = range ? Text::TryParseInt(Text::Split(Text::Trim(*range), '\t').First()).value_or(0) : 0;
  if (lowest < 8192) return 0;
  static std::mt19937 random{std::random_device{}()};
  return std::uniform_int_distribution<int>(lowest / 2, lowest - 1)(random);
}

// What ctest gives a test (cmake/modules.cmake): a road that takes longer has failed already.
constexpr TimeSpan kLongestRoad{15 * TimeSpan::kMinute};

}  // namespace

TimeSpan ClockLagClearOfTheDaysTurn(DateTime now) {
  const DateTime turn = now.Date().AddDays(1);
  return turn - now < kLongestRoad ? kLongestRoad : TimeSpan{};
}

LiveGameTest::~LiveGameTest() {
  Quit();
  Localization::Clear();
}

void LiveGameTest::StartServer() {
  // A first server takes a port that it can come back to after a restart, where a running game and its saved login
  // look for it; one taken meanwhile by a passing connection may free again a moment later.
  const bool first = port == 0;
  if (first) clockLag = ClockLagClearOfTheDaysTurn(DateTime::UtcNow());
  const std::string clock = !serverClock.empty()  ? serverClock
                            : clockLag.ticks != 0 ? ServerNow().ToString("o")
                                                  : std::string();
  for (int attempt = 1;; ++attempt) {
    try {
      server.emplace(LocalServer::Options{.dataFolder = serverFolder.Path(),
                                          .port = first ? PortToComeBackTo() : port,
                                          .bots = bots,
                                          .pvpBotAfterMs = pvpBotAfterMs,
                                          .pvpAcceptMs = pvpAcceptMs,
                                          .clock = clock});
      break;
    } catch (const IoError&) {
      if (attempt == 20) throw;
      if (!first) std::this_thread::sleep_for(std::chrono::milliseconds(250));
    }
  }
  port = server->Port();
  address = server->Address();
}

void LiveGameTest::WaitForTheBotsDay() {
  ASSERT_GT(bots, 0);
  ASSERT_TRUE(server->WaitForTheBotsDay(120)) << "the bots' day took longer than two minutes";
}

void LiveGameTest::Launch() {
  Quit();
  Preferences::Reload();
  ForgetTheLastRun();
  game.emplace(LaunchOptions{.serverUrl = address, .headless = true});
  driver.emplace(game->GetEngine(), game->GetFrontEnd());
}

void LiveGameTest::Quit() {
  if (game) earlierGamesSeconds += FrameClock::RealNow();
  driver.reset();
  game.reset();
  MasterTable::Instance().Reset();
  Util::ResetServerClock();
}

// As a player does, a tap waits for its target to show and come to rest, and for whatever passes over it to go.
void LiveGameTest::Tap(const std::string& target) {
  DragInTheEventButton(target);
  driver->WaitFor(target);
  driver->TapWhenFree(target);
}

void LiveGameTest::TapOnceStill(const std::string& target, float seconds) {
  driver->WaitFor(target);
  driver->Wait(seconds);
  Tap(target);
}

void LiveGameTest::TapLesson(const std::string& target) {
  WaitForLesson(target);
  ExpectHandClearOfWords(target);
  Tap(target);
}

void LiveGameTest::ExpectHandClearOfWords(const std::string& target) {
  const Handle<TutorialSystem> lesson = TutorialSystem::Instance;
  const Handle<Node> guide = lesson->guideRoot->Find("TouchGuide");
  const Handle<Node> shown = lesson->highlightRoot->GetNode()->FindDeep(target);
  if (!guide || !guide->IsActiveInScene() || !shown) return;
  // Through a whole beat of the tap, as the hand swells and shrinks: off the words of what it points at, and off the
  // lesson's own words.
  const Vec2 size = Screen::Size();
  for (int look = 0; look < 8; ++look) {
    const List<SeenWidget> drawn = game->GetFrontEnd().VisibleWidgets();
    const int hand = drawn.FindIndex([&](const SeenWidget& seen) { return seen.node && seen.node->IsInside(guide); });
    ASSERT_GE(hand, 0) << "the hand over " << target;
    for (const SeenWidget& seen : drawn) {
      const Handle<Label> label = seen.node ? seen.node->Get<Label>() : Handle<Label>();
      if (!label || seen.text.empty()) continue;
      if (!seen.node->IsInside(shown) && label != lesson->text) continue;
      // The words within the label's box, as the window shows that box.
      const Rect box = label->LocalRect(), printed = label->PrintedRect();
      const Vec2 scale{seen.place.width / box.width, seen.place.height / box.height};
      const Rect words{seen.place.x + (printed.x - box.x) * scale.x, seen.place.y + (printed.y - box.y) * scale.y,
                       printed.width * scale.x, printed.height * scale.y};
      EXPECT_FALSE(drawn[hand].place.Overlaps(words))
          << "the hand over \"" << seen.text << "\" of " << target << " at " << size.x << "x" << size.y;
    }
    driver->Wait(0.1f);
  }
  Shot("lesson-hand-" + target);
}

void LiveGameTest::WaitForLesson(const std::string& target) {
  driver->WaitUntil(
      [&] {
        const Handle<TutorialSystem> lesson = TutorialSystem::Instance;
        return lesson && lesson->IsShowing() && lesson->highlightRoot->GetNode()->FindDeep(target);
      },
      "the lesson to point at " + target);
  driver->Wait(0.3f);
}

bool LiveGameTest::LessonShows(const std::string& tag) {
  return TutorialSystem::Instance && TutorialSystem::Instance->IsShowing(tag);
}

void LiveGameTest::ReadLessonText() {
  driver->WaitUntil(
      [] {
        const Handle<TutorialSystem> lesson = TutorialSystem::Instance;
        return lesson && lesson->IsShowing() && lesson->next->IsActiveInScene();
      },
      "the lesson's text to wait for a touch");
  driver->Wait(0.2f);
  Tap("blocker");
  driver->WaitUntil([] { return !TutorialSystem::Instance->next->IsActiveInScene(); }, "the text to be read");
}

void LiveGameTest::ClaimThePick() {
  driver->WaitUntil([&] { return LessonShows("ThreeCardPickerMulligan") || driver->IsVisible("btnJustClaim"); },
                    "the pick");
  if (LessonShows("ThreeCardPickerMulligan")) return PlayPickLesson();
  Tap("btnJustClaim");
}

void LiveGameTest::PlayPickLesson() {
  driver->WaitUntil([] { return LessonShows("ThreeCardPickerMulligan"); }, "the pick's lesson");
  driver->WaitUntil([] { return TutorialSystem::Instance->next->IsActiveInScene(); }, "the lesson's first words");
  ExpectTheLessonsWordsClearOfTheResults("the pick's lesson");
  ReadLessonText();
  WaitForLesson("ThreeCardPicker_Card2");
  ExpectTheLessonsWordsClearOfTheResults("the pick's lesson at the hero");
  Tap("ThreeCardPicker_Card2");
  WaitForLesson("btnTutorial");
  Shot("lesson-pick-claim");
  ExpectTheLessonsWordsClearOfTheResults("the pick's lesson at the claim");
  Tap("btnTutorial");
  driver->WaitUntil([] { return !LessonShows("ThreeCardPickerMulligan"); }, "the pick lesson's end");
}

void LiveGameTest::ExpectTheHubsBackButtonAlone(const Handle<Node>& screen, const std::string& where) {
  ASSERT_TRUE(screen) << where;
  const Handle<Node> own = screen->FindDeep("back");
  EXPECT_FALSE(own && own->IsActiveInScene()) << where << ": a back button of its own besides the hub's";
  EXPECT_TRUE(driver->IsFree("backBtn")) << where << ": the hub's back button is covered";
  const List<SeenWidget> drawn = game->GetFrontEnd().VisibleWidgets();
  const Handle<Node> disc = MainMenu::Instance->backBtnDisc;
  const int button = drawn.FindIndex([&](const SeenWidget& seen) { return seen.node == disc; });
  ASSERT_GE(button, 0) << where << ": the hub's back button is not drawn";
  const Rect place = drawn[button].place;
  const float backdrop = Screen::Size().x * Screen::Size().y / 4;  // a screen's backdrop lies under everything
  for (const SeenWidget& seen : drawn) {
    const bool painted = seen.node->Get<Label>() || seen.node->Get<BasicSprite>();
    if (!painted || !seen.node->IsInside(screen) || seen.place.width * seen.place.height >= backdrop) continue;
    EXPECT_FALSE(seen.place.Overlaps(place))
        << where << ": the hub's back button over the screen's " << seen.node->Path();
  }
}

void LiveGameTest::CloseByTheHubsBackButton(const std::string& scene) {
  const auto root = [&] {
    for (const Ref<Scene>& loaded : Scenes::Loaded()) {
      if (loaded->Name() != scene) continue;
      for (const Handle<Node>& node : loaded->Roots()) {
        if (node->IsActiveInScene()) return node;
      }
    }
    return Handle<Node>();
  };
  driver->WaitUntil([&] { return bool(root()); }, scene + " to show");
  driver->Wait(0.5f);  // the box has grown to its size
  const Handle<Node> screen = root();
  const Handle<Node> own = screen->FindDeep("close");
  EXPECT_FALSE(own && own->IsActiveInScene()) << scene << ": a close of its own besides the hub's back button";
  ExpectTheHubsBackButtonAlone(screen, scene);
  Shot(scene + "-back");
  Tap("backBtn");
  driver->WaitUntil([&] { return !root(); }, scene + " to close");
}

void LiveGameTest::CloseByTheHubsBackButtonOnItsBar(const std::string& scene) {
  const auto root = [&] {
    for (const Ref<Scene>& loaded : Scenes::Loaded()) {
      if (loaded->Name() != scene) continue;
      for (const Handle<Node>& node : loaded->Roots()) {
        if (node->IsActiveInScene()) return node;
      }
    }
    return Handle<Node>();
  };
  driver->WaitUntil([&] { return bool(root()); }, scene + " to show");
  driver->Wait(0.5f);
  const Handle<Node> screen = root();
  const Handle<Node> own = screen->FindDeep("back");
  EXPECT_FALSE(own && own->IsActiveInScene()) << scene << ": a back button of its own besides the hub's";
  ASSERT_TRUE(driver->IsFree("backBtn")) << scene << ": the hub's back button is covered";
  const List<SeenWidget> drawn = game->GetFrontEnd().VisibleWidgets();
  const Handle<Node> button = MainMenu::Instance->backBtn;
  const int at = drawn.FindIndex([&](const SeenWidget& seen) { return seen.node == button; });
  ASSERT_GE(at, 0) << scene << ": the hub's back button is not drawn";
  const Rect place = drawn[at].place;
  const float unit = Screen::Scale();
  EXPECT_LT(place.Left(), 30 * unit) << scene << ": not at the bar's left end";
  EXPECT_GT(place.Bottom(), Screen::Size().y - 80 * unit) << scene << ": not in the bar";
  const float backdrop = Screen::Size().x * Screen::Size().y / 4;  // the backdrop and the bar's plate lie under all
  for (const SeenWidget& seen : drawn) {
    const bool painted = seen.node->Get<Label>() || seen.node->Get<BasicSprite>();
    if (!painted || !seen.node->IsInside(screen) || seen.place.width * seen.place.height >= backdrop) continue;
    EXPECT_FALSE(seen.place.Overlaps(place))
        << scene << ": the hub's back button over the page's " << seen.node->Path();
  }
  Shot(scene + "-back");
  Tap("backBtn");
  driver->WaitUntil([&] { return !root(); }, scene + " to close");
}

void LiveGameTest::ExpectTheBarsPurseOver(const Handle<Node>& screen, const List<std::pair<std::string, int>>& amounts,
                                          const std::string& where) {
  const Handle<MainMenuTopBar> bar = MainMenu::Instance->topbar;
  ASSERT_TRUE(bar && bar->extra && screen) << where;
  driver->Wait(0.5f);  // the extra row has slid in
  const List<SeenWidget> drawn = game->GetFrontEnd().VisibleWidgets();
  for (const auto& [field, amount] : amounts) {
    const Handle<Node> label = bar->extra->GetNode()->FindDeep(field);
    ASSERT_TRUE(label) << where << ": the bar has no " << field;
    int at = -1;
    for (int i = 0; i < drawn.Count(); ++i) {
      if (drawn[i].node == label) at = i;
    }
    ASSERT_GE(at, 0) << where << ": the bar's " << field << " is not drawn";
    EXPECT_TRUE(drawn[at].text == std::to_string(amount) || drawn[at].text.starts_with(Format("{0} /", amount)))
        << where << ": the bar's " << field << " reads " << drawn[at].text;
    for (int i = at + 1; i < drawn.Count(); ++i) {
      const bool painted = drawn[i].node->Get<Label>() || drawn[i].node->Get<BasicSprite>();
      EXPECT_FALSE(painted && drawn[i].node->IsInside(screen) && drawn[i].place.Overlaps(drawn[at].place))
          << where << ": the screen's " << drawn[i].node->Name() << " covers the bar's " << field;
    }
    // The whole counter, its symbol too, on the screen and clear of the screen's back button.
    const Handle<Node> counter = label->Parent();
    const Rect whole{0, 0, Screen::Size().x, Screen::Size().y};
    // The screen's own back button, or the hub's, which stands at the left end of a page under the bar.
    const Handle<Node> back = screen->FindDeep("back") ? screen->FindDeep("back") : MainMenu::Instance->backBtn;
    for (const SeenWidget& part : drawn) {
      if (!part.node->IsInside(counter)) continue;
      EXPECT_EQ(part.place.Intersection(whole), part.place)
          << where << ": the bar's " << field << " runs off the screen";
      for (const SeenWidget& other : drawn) {
        EXPECT_FALSE(back && other.node->IsInside(back) && other.place.Overlaps(part.place))
            << where << ": the bar's " << field << " lies under the back button";
      }
    }
  }
}

void LiveGameTest::ExpectTheLessonsWordsClearOfTheResults(const std::string& where) {
  const Handle<TutorialSystem> lesson = TutorialSystem::Instance;
  const Handle<OutpostResult> result = Scenes::Find<OutpostResult>();
  ASSERT_TRUE(lesson && lesson->text->IsActiveInScene() && result) << where;
  const Handle<Node> space = lesson->text->GetNode()->Parent();
  const std::optional<Rect> words = Widget::BoundsOf(lesson->text->GetNode(), space);
  ASSERT_TRUE(words) << where;
  for (const SeenWidget& seen : game->GetFrontEnd().VisibleWidgets()) {
    if (!seen.node->Get<Label>() || Text::Trim(seen.text).empty() || !seen.node->IsInside(result->GetNode())) continue;
    const std::optional<Rect> place = Widget::BoundsOf(seen.node, space);
    EXPECT_FALSE(place && place->Overlaps(*words)) << where << ": the lesson's words over \"" << seen.text << "\"";
  }
  // Nor the heroes that the pick is about.
  for (int i = 1; i <= 3; ++i) {
    const Handle<Node> card = result->GetNode()->FindDeep("ThreeCardPicker_Card" + std::to_string(i));
    if (!card || !card->IsActiveInScene()) continue;
    const std::optional<Rect> place = Widget::BoundsOf(card, space);
    EXPECT_FALSE(place && place->Overlaps(*words)) << where << ": the lesson's words over " << card->Name();
  }
}

void LiveGameTest::PlayBattleLessons() {
  driver->Wait(1);
  if (LessonShows("FirstOutpost0")) PlayFirstOutpostLesson();
  if (LessonShows("BattleSpeed")) {
    TapLesson("speed");
    driver->WaitUntil([] { return !LessonShows("BattleSpeed"); }, "the speed lesson's end");
  }
}

void LiveGameTest::PlayFirstOutpostLesson(LessonSwap swap) {
  const Ref<GameMaster> engine = Scenes::Find<GameView>()->master;
  const auto played = [engine] { return engine->battleStatus->userActions.Count(); };
  const auto last = [engine] { return engine->battleStatus->userActions.Last()->Action; };
  ReadLessonText();  // the welcome
  ReadLessonText();  // the swap
  int before = played();
  driver->Wait(1);
  Shot("lesson-outpost-swap");
  // The server deals the lesson's battle a field without a combination that the swap its finger shows gives one.
  // The multiplier after a swap of hand place `hand` for field place `field`, then after the best swap that follows
  // it; -1 where no such swap is.
  const auto tryOn = [](const BattleSnapShot& dealt, int hand, int field) -> Ref<GameMaster> {
    const Ref<CardInfoInBattle> leaving = dealt.GetBCB(dealt.field[field]);
    if (!dealt.GetBCB(dealt.hand[hand]) || !leaving || !leaving->OkayToBeInHand) return nullptr;
    const Ref<GameMaster> tried = GameMaster::Preview(dealt);
    tried->testfunc(hand, field);
    tried->UpdateCombination();
    return tried;
  };
  const auto bestAfter = [&](const BattleSnapShot& dealt) {
    double best = -1;
    for (int hand = 0; hand < dealt.hand.Count(); ++hand) {
      for (int field = 0; field < dealt.field.Count(); ++field) {
        if (const Ref<GameMaster> tried = tryOn(dealt, hand, field))
          best = std::max(best, tried->battleStatus->currentMultiplier());
      }
    }
    return best;
  };
  const double unswapped = engine->battleStatus->currentMultiplier();
  EXPECT_EQ(unswapped, 1.0) << "a first deal that holds a combination already";
  EXPECT_GT(bestAfter(*engine->battleStatus), unswapped)
      << "a first deal of the lesson's battle at " << unswapped << " that no swap raises";
  const auto asksAgain = [] {
    const Handle<TutorialSystem> lesson = TutorialSystem::Instance;
    return lesson && lesson->text->IsActiveInScene() &&
           lesson->text->GetText() == ClientUtil::GetLocalStr("TUTORIAL_OUTPOST_SWAP_AGAIN");
  };
  // The words ask for any hero of the hand onto any of the field. A swap that makes no combination is taken, and the
  // words then say that a combination is what is wanted, until a swap makes one.
  if (swap == LessonSwap::Barren) {
    std::optional<std::pair<int, int>> barren;
    for (int hand = 0; hand < engine->battleStatus->hand.Count() && !barren; ++hand) {
      for (int field = 0; field < engine->battleStatus->field.Count() && !barren; ++field) {
        const Ref<GameMaster> tried = tryOn(*engine->battleStatus, hand, field);
        if (tried && tried->battleStatus->currentMultiplier() <= unswapped && bestAfter(*tried->battleStatus) > 1)
          barren = {hand, field};
      }
    }
    ASSERT_TRUE(barren) << "a deal with a swap that makes nothing and leaves one that does";
    driver->Drag(Format("HandPlace{0}", barren->first), Format("field{0}", barren->second));
    driver->WaitUntil([&] { return played() > before; }, "the player's own swap");
    EXPECT_EQ(last(), "SwapCard");
    driver->WaitUntil(asksAgain, "the words that ask for a swap again");
    driver->Wait(2);
    EXPECT_TRUE(asksAgain()) << "a swap that makes nothing";
    Shot("lesson-outpost-swap-again");
    std::optional<std::pair<int, int>> good;
    for (int hand = 0; hand < engine->battleStatus->hand.Count() && !good; ++hand) {
      for (int field = 0; field < engine->battleStatus->field.Count() && !good; ++field) {
        const Ref<GameMaster> tried = tryOn(*engine->battleStatus, hand, field);
        if (tried && tried->battleStatus->currentMultiplier() > unswapped) good = {hand, field};
      }
    }
    ASSERT_TRUE(good) << "a swap that makes a combination after the player's own";
    before = played();
    driver->Drag(Format("HandPlace{0}", good->first), Format("field{0}", good->second));
    driver->WaitUntil([&] { return played() > before; }, "the swap");
    EXPECT_EQ(last(), "SwapCard");
  } else {
    // The finger's swap makes a combination: the words that ask again are never drawn on the way to its words.
    driver->Drag(Format("HandPlace{0}", OutpostRules::kLessonSwapHand),
                 Format("field{0}", OutpostRules::kLessonSwapField));
    bool askedAgain = false;
    driver->WaitUntil(
        [&] {
          askedAgain = askedAgain || asksAgain();
          const Handle<TutorialSystem> lesson = TutorialSystem::Instance;
          return lesson && lesson->IsShowing() && lesson->next->IsActiveInScene();
        },
        "the combination's words after the finger's swap");
    EXPECT_EQ(last(), "SwapCard");
    EXPECT_FALSE(askedAgain) << "a swap that makes a combination, asked again";
  }
  EXPECT_GT(engine->battleStatus->currentMultiplier(), unswapped) << "the swap the lesson moves on with";
  driver->WaitUntil(
      [] {
        const Handle<TutorialSystem> lesson = TutorialSystem::Instance;
        return lesson && lesson->IsShowing() && lesson->next->IsActiveInScene();
      },
      "the combination's words");
  Shot("lesson-outpost-combination");
  ReadLessonText();  // the combination, over its multiplier
  ReadLessonText();  // the target
  before = played();
  driver->Wait(1);
  Shot("lesson-outpost-target");
  Tap("target");
  driver->WaitUntil([&] { return played() > before; }, "the target");
  EXPECT_EQ(last(), "SetFirstTarget");
  ReadLessonText();  // the attack
  before = played();
  driver->Wait(1);
  driver->Drag("field1", "attackArea");
  driver->WaitUntil([&] { return played() > before; }, "the attack");
  EXPECT_EQ(last(), "Attack");
  ReadLessonText();  // the end, once the attack has played out
  driver->WaitUntil([] { return !LessonShows("FirstOutpost0"); }, "the first battle's lesson to end");
}

void LiveGameTest::WaitForHub() {
  driver->WaitUntil([] { return MainMenu::Instance && MainMenu::Instance->ready && !TitleScene::IsOn(); }, "the hub");
}

void LiveGameTest::PlayIntroLesson() {
  PlayIntroLessonByTouch(*driver, [this](const std::string& name) { Shot(name); });
}

void LiveGameTest::NameTheNewcomer() {
  driver->WaitFor("nameInput");
  Tap("nameInput");
  driver->Type(kFirstPlayer);
  driver->Wait(2);
  Tap("okBtn");
  WaitForHub();
}

void LiveGameTest::FirstStart() {
  Launch();
  driver->WaitFor("allButton");
  Shot("title");
  Tap("allButton");
  Tap("start");
  Tap("guest");
  PlayIntroLesson();
  NameTheNewcomer();
  // Named, the newcomer is led to the summon circle. A road that is not about the lessons goes on as a player who has
  // played them: the game is ended there, and the next start finds them played.
  driver->WaitUntil([] { return LessonShows("Gacha9"); }, "the summon lesson");
  Quit();
  SeedLessonsPlayed();
  Launch();
  WaitForHub();
  TakeTheDaysGift();
}

void LiveGameTest::SeedLessonsPlayed() {
  // Those the server keeps, as marks of the player's that their claims leave.
  SeedPlayer([](Dict& profile) {
    List<Value> marks =
        profile.GetOr("EasterEggRewardHistory").IsList() ? profile["EasterEggRewardHistory"].AsList() : List<Value>{};
    for (const char* mark : {"Tutorial_Gacha9", "MythCardTutorial", "Tutorial_BatchExtraction"}) {
      if (!marks.Any([&](const Value& each) { return each.ToString() == mark; })) marks.Add(Value(std::string(mark)));
    }
    profile.Set("EasterEggRewardHistory", marks);
  });
  // Those the device keeps, as counts of how often each was played to its end.
  Preferences::Reload();
  for (const char* played : {"BattleSpeed", "TutorialDone_UseCard", "TutorialDone_SetLegendCardRep",
                             "TutorialDone_EquipRune", "TutorialDone_FirstOutpost0"}) {
    Preferences::SetInt(played, 1);
  }
  Preferences::SetInt("TutorialDone_EnchantCardSkill", 2);  // shown until two skills have been raised
  Preferences::Save();
}

void LiveGameTest::TakeTheDaysGift() {
  Tap("takeBtn");
  driver->Wait(5);
  driver->Back();
  driver->Wait(1);
  driver->Back();
  driver->Wait(3);
}

std::unique_ptr<ChildProcess> LiveGameTest::StartSecondGame(const std::string& nickname, const std::string& script) {
  const std::string folder = secondGameFolder.Path();
  File::WriteAtomic(folder + "/second.drive", FirstStartScript(nickname) + script);
  return std::make_unique<ChildProcess>(
      Paths::BuildDir() + "/vorendal-dev",
      List<std::string>{"drive", "--server", address, "--data-dir", folder + "/data", folder + "/second.drive"},
      folder + "/errors.log");
}

bool LiveGameTest::WaitInRealTime(const std::function<bool()>& done, int seconds) {
  const auto patience = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
  while (!done() && std::chrono::steady_clock::now() < patience) driver->Wait(0.5f);
  return done();
}

std::string LiveGameTest::FirstStartScript(const std::string& nickname) {
  return Text::Replace(R"(wait-for allButton
tap allButton
tap start
wait-for guest
tap guest
play-intro-lesson
wait-for nameInput
tap nameInput
type NICKNAME
wait 2
tap okBtn
play-first-lessons
wait-for takeBtn
wait 1
tap takeBtn
wait 5
back
wait 1
back
wait 3
)",
                       "NICKNAME", nickname);
}

void LiveGameTest::Shot(const std::string& name) {
  ShotAtEachSize(*driver, name, [&] { driver->Wait(0.1f); });
}

Ref<UserInfo> LiveGameTest::Player() { return GameManager::Instance()->user_deprecated; }

void LiveGameTest::SeedPlayer(const std::string& nickname, const std::function<void(Dict& profile)>& change) {
  SeedColumn(nickname, "profile", change);
}

void LiveGameTest::SeedNotes(const std::function<void(Dict& notes)>& change) {
  SeedColumn(kFirstPlayer, "notes", change);
}

namespace {

// The stored rows of the players of that name, with their id, profile and notes.
List<Dict> PlayersNamed(Database& store, const std::string& nickname) {
  // The server's own players live in the same store, and a name is stored with its number ("Rowan#1234").
  return store.Query("SELECT id, profile, notes FROM players").Where([&](const Dict& row) {
    const std::string stored = ParseJson(row["profile"].AsText()).AsMap().GetOr("Nickname").ToString();
    return stored == nickname || stored.starts_with(nickname + "#");
  });
}

}  // namespace

Dict LiveGameTest::StoredNotes(const std::string& nickname) {
  Database store(serverFolder.Path() + "/vorendal.sqlite");
  const List<Dict> named = PlayersNamed(store, nickname);
  if (named.Count() != 1) throw ArgumentError("no one player is named " + nickname);
  return ParseJson(named[0]["notes"].AsText()).AsMap();
}

Dict LiveGameTest::StoredProfile(const std::string& nickname) {
  Database store(serverFolder.Path() + "/vorendal.sqlite");
  const List<Dict> named = PlayersNamed(store, nickname);
  if (named.Count() != 1) throw ArgumentError("no one player is named " + nickname);
  return ParseJson(named[0]["profile"].AsText()).AsMap();
}

void LiveGameTest::SeedColumn(const std::string& nickname, const std::string& column,
                              const std::function<void(Dict& record)>& change) {
  Database store(serverFolder.Path() + "/vorendal.sqlite");
  const List<Dict> named = PlayersNamed(store, nickname);
  ASSERT_EQ(named.Count(), 1) << "no one player is named " << nickname;
  Dict record = ParseJson(named[0][column].AsText()).AsMap();
  change(record);
  if (column == "notes") {
    store.Run("UPDATE players SET notes = ? WHERE id = ?", ToJson(record), named[0]["id"].AsText());
  } else {
    store.Run("UPDATE players SET profile = ? WHERE id = ?", ToJson(record), named[0]["id"].AsText());
  }
}

void LiveGameTest::SeedGuild(const std::string& name, const std::function<void(Dict& guild)>& change) {
  Database store(serverFolder.Path() + "/vorendal.sqlite");
  const List<Dict> named = store.Query("SELECT id, record FROM guilds WHERE name = ?", name);
  ASSERT_EQ(named.Count(), 1) << "no one guild is named " << name;
  Dict record = BackendProtocol::Read(named[0]["record"].AsText()).AsMap();
  change(record);
  store.Run("UPDATE guilds SET record = ? WHERE id = ?", BackendProtocol::Write(Value(record)),
            named[0]["id"].AsText());
}

void LiveGameTest::DragInTheEventButton(const std::string& name) {
  const Handle<MainMenu> hub = MainMenu::Instance;
  if (!hub || !hub->leftTopBtnGrid || !hub->eventButtonArea->IsActiveInScene()) return;
  // The template of the attendance buttons keeps its name in its copies and stays hidden itself: the shown one counts.
  const auto shown_button = [&] {
    return hub->leftTopBtnGrid->GetNode()->Children().Find(
        [&](const Handle<Node>& one) { return one->Name() == name && one->IsActiveInScene(); });
  };
  if (!hub->leftTopBtnGrid->GetNode()->Children().Any([&](const Handle<Node>& one) { return one->Name() == name; }))
    return;
  driver->WaitUntil([&] { return static_cast<bool>(shown_button()); }, name + " to show");
  const Handle<Node> button = shown_button();
  driver->Wait(0.2f);  // laid out in its place
  const List<Handle<Node>> buttons = hub->leftTopBtnGrid->ArrangedChildren();
  const int wanted = buttons.IndexOf(button);
  const int perColumn = std::max(1, hub->leftTopBtnGrid->maxPerLine);
  const auto onScreen = [](const Handle<Node>& node) {
    return Camera::ForLayer(node->Layer())->WorldToScreen(node->WorldPosition()).XY();
  };
  for (int drag = 0; drag < 12 && !driver->IsVisible(name); ++drag) {
    const List<Handle<Node>> shown =
        buttons.Where([&](const Handle<Node>& one) { return driver->IsVisible(one->Name()); });
    if (shown.Empty()) return;
    // Sideways by one column, from a button that shows, as the column scrolls only that way: the column beyond it
    // comes to where it stood.
    const bool ahead = buttons.IndexOf(shown.Last()) < wanted;
    const Handle<Node> from = ahead ? shown.Last() : shown.First();
    const int beyond = (buttons.IndexOf(from) / perColumn + (ahead ? 1 : -1)) * perColumn;  // the next column's first
    if (beyond < 0 || beyond >= buttons.Count()) return;
    const Vec2 start = onScreen(from), way{onScreen(from).x - onScreen(buttons[beyond]).x, 0};
    for (int step = 0; step <= 10; ++step) {
      Input::InjectPointer(start + way * (static_cast<float>(step) / 10), true);
      driver->Wait(0.02f);
    }
    Input::InjectPointer(start + way, false);
    driver->Wait(0.6f);
  }
}

void LiveGameTest::DragToTheShore() {
  driver->Drag("Expedition", "MonsterDungeon");
  driver->Wait(1);
}
