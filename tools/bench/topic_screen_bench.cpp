#include <benchmark/benchmark.h>

#include <cstdlib>
#include <fstream>
#include <iostream>

#include "app/hub/main_menu.h"
#include "app/live_game.h"
#include "data/master/const_value.h"
#include "data/master/master_card.h"
#include "data/master/master_equipment.h"
#include "data/master/master_rune.h"
#include "data/master/master_table.h"
#include "data/master/tutorial_step.h"
#include "data/player/user_info.h"
#include "features/modes/outpost/outpost_result.h"
#include "frame_times.h"
#include "platform/device/app_folders.h"
#include "platform/device/preferences.h"
#include "platform/render/frame_renderer.h"
#include "platform/render/gl/gl_device.h"
#include "platform/render/screen.h"
#include "platform/render/sprite_pages.h"
#include "platform/scene/scene.h"
#include "server/store/database.h"

namespace {

// The busiest screen of each of the game's topics, reached by touch from the hub as a player of some years reaches it.
struct TopicScreen {
  const char* topic;
  const char* screen;     // what the frames show
  const char* road;       // from the hub, in the driver's script (docs/scenes.md); it ends on the screen at rest
  bool newcomer = false;  // on a device and account of its own, from the title, before any lesson is played
  bool swipe = false;     // the second half of the frames drags across the middle of the screen, as a scroll does
};

const TopicScreen kTopics[] = {
    {"Hub", "the hub of a veteran, the event column full", "wait 2", false, true},
    {"Decks", "the deck editor", "tap homeBtn\nwait 6\ntap editDeck\nwait 3"},
    {"CardBook", "the book of 2,000 heroes", "tap homeBtn\nwait 6\ntap cards\nwait 3", false, true},
    {"CardGrowth", "a hero's enchanting, fed from 2,000 heroes",
     "tap homeBtn\nwait 6\ntap cards\nwait 3\ntap mv#1\nwait 3\ntap enchant\nwait 3", false, true},
    {"Collection", "the collection's sets", "tap homeBtn\nwait 6\ntap collection\nwait 3\ndismiss", false, true},
    {"Equipment", "the inventory of 500 pieces", "tap homeBtn\nwait 6\ntap equipment\nwait 3", false, true},
    {"Runes", "the rune bag of 1,000 runes", "tap homeBtn\nwait 6\ntap runes\nwait 3", false, true},
    {"Gacha", "the summon circle and its offers", "tap summon\nwait 3", false, true},
    {"Shop", "the shop's first page", "tap shop\nwait 3", false, true},
    {"Tutorials", "the first lesson's battle under its cover",
     "wait-for allButton\ntap allButton\ntap start\nwait-for guest\ntap guest\nwait-for text\nwait 3\ntap blocker\n"
     "wait 3\ntap blocker\nwait-for attackArea\nwait 4",
     true},
    {"WorldMap", "the world map with every token", "tap mapBtn\nwait 3", false, true},
    {"ModeReady", "a campaign battle's ready screen",
     // The first tap on a chapter chooses it and the second opens it.
     "tap mapBtn\nwait 2\ntap OutpostList\nwait 2\ntap chapter#1\nwait 1\ntap chapter#1\nwait 2\n"
     "tap OutpostDungeonToken0/btn\nwait 3"},
    {"Lairs", "the monster lairs", "tap mapBtn\nwait 3\ntap MonsterDungeon\nwait 3\ndismiss"},
    {"TrialTower", "the trial tower's floors", "tap mapBtn\nwait 3\ntap TrialTower\nwait 3\ndismiss\nwait 1"},
    {"StoryLibrary", "the story library's books", "tap mapBtn\nwait 3\ntap StoryDungeon\nwait 3\ndismiss"},
    {"Raids", "a summoned raid boss's page",
     "tap mapBtn\nwait 2\ntap TokenRaid\nwait 2\ntap summon\nwait-for SummonRaidBoss/summon\ntap "
     "SummonRaidBoss/summon\n"
     "tap YesNoPopupBox/yes\nwait-for raidRow\nwait 1\ntap raidRow\nwait 3"},
    {"PvP", "the duels' arena tab",
     "tap mapBtn\nwait 2\ntap PvP\nwait-for PvPNewSeasonPopup/ok\ntap PvPNewSeasonPopup/ok\ntap arenaTab\n"
     "wait-for arenaRun\nwait 2"},
    {"Guilds", "the guild's home", "tap mapBtn\nwait 3\ntap GuildHome\nwait 3"},
    {"GuildBattle", "the guild battle's week",
     "tap mapBtn\nwait 3\ntap GuildHome\nwait 3\ntap guildBattle\nwait 2\ndismiss\nwait 2"},
    {"Events", "the dice event's board", "tap zuduZoredeEvent\nwait 3"},
    {"Quests", "the diary's errands", "tap diaryBtn\nwait 3", false, true},
    {"SeasonPass", "the season pass", "tap passMenuBtn\nwait 2\ntap seasonPassCard\nwait 3", false, true},
    {"Chat", "the world chat", "tap chatBtn\nwait 3", false, true},
    {"Friends", "the friends' page", "tap mail\nwait 2\ntap friendsTab\nwait 3", false, true},
};

const List<const char*> kBoxButtons{"RewardPopUp/button",
                                    "RewardPopup/button",
                                    "PopupBox/ok",
                                    "OkPopupBox/ok",
                                    "GuildBattleRequestMenu/seasonOk",
                                    "TrialTowerSeasonEndRewardPopup/closeBtn"};

// The veteran's guild, founded by touch before the rows are played.
constexpr const char* kFoundTheGuild =
    "tap mapBtn\nwait 2\ntap GuildMenu\nwait 1\ntap create\nwait-for CreateGuildPopup/found\n"
    "tap CreateGuildPopup/name\ntype Lanterns\ntap CreateGuildPopup/found\nwait 4";

constexpr int kFrames = 300;  // five seconds at rest, or two and a half at rest and as long of a swipe
constexpr int kWarmFrames = 60;
constexpr double kMostSeconds = 60;  // of the wall clock for the frames of one pass, which stops early beyond it
constexpr int kBots = 4;             // the server's own players, for the friends, the duels and the guilds
constexpr int kCards = 2000;         // a veteran's collection
constexpr int kRunes = 1000;
constexpr int kEquipment = 500;

// The real game in a real window on the off-screen video driver, against a real server process that keeps a veteran:
// the top level, full purses, the campaign cleared, every lesson played, and a collection of 2,000 heroes, 1,000 runes
// and 500 pieces of equipment, given through the server's store as its test seeding gives them; and a guild, founded by
// touch.
class VeteranWorld : public LiveGameTest {
 public:
  VeteranWorld() {
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    veteranRoot_ = AppFolders::Root();
    bots = kBots;
    StartServer();
    FirstStart();
    Seed(Player()->objectId);
    WaitForTheBotsDay();
    Launch();
    WaitForHub();
    driver->RunScript(kFoundTheGuild, "the guild's founding", [](const std::string&) {});
    Quit();
  }
  ~VeteranWorld() override { unsetenv("SDL_VIDEODRIVER"); }

  // A new start of the game, drawn, and the topic's road from the hub or, for a newcomer, from the title of a device of
  // its own. Throws DriveError.
  void Open(const TopicScreen& topic) {
    Quit();
    AppFolders::SetRoot(veteranRoot_);
    Preferences::Reload();
    newcomerFolder_.reset();
    LaunchOptions options{.serverUrl = address};
    if (topic.newcomer) {
      newcomerFolder_.emplace();
      options.dataDir = newcomerFolder_->Path();
    }
    game.emplace(options);
    driver.emplace(game->GetEngine(), game->GetFrontEnd());
    // The boxes of rewards and notices that a road may meet, closed as a player closes them.
    driver->AddCommand("dismiss", 0, [this](const List<std::string>&) {
      for (int box = 0; box < 40; ++box) {
        const char* shown = kBoxButtons.Find([&](const char* button) { return driver->IsVisible(button); });
        if (!shown) return;
        driver->Tap(shown);
        driver->Wait(1);
      }
    });
    if (!topic.newcomer) {
      WaitForHub();
      // A run that passes midnight meets the new day's calendar of gifts over the hub, as a player does.
      driver->Wait(1);
      if (driver->IsVisible("takeBtn")) TakeTheDaysGift();
    }
    driver->RunScript(topic.road, topic.topic, [](const std::string& text) { std::cerr << text; });
  }

  // With VORENDAL_SHOTS=DIR, DIR/topic-NAME.png: what the frames show.
  void ShotIfAsked(const std::string& name) {
    if (const char* folder = std::getenv("VORENDAL_SHOTS")) driver->Shot(Format("{0}/topic-{1}.png", folder, name));
  }

  std::string Tree() { return driver ? driver->Tree() : std::string(); }

  // From the campaign's first battle, started alone from its ready screen, played by the bot's drags, and its win
  // claimed and read through, to the result that offers its ways on. Throws DriveError.
  void WinTheFirstBattle() {
    const TopicScreen& ready = *std::ranges::find(kTopics, std::string_view("ModeReady"), &TopicScreen::topic);
    Open({"ReturnFromBattle", ready.screen, ready.road});
    Tap("helper#1");
    Tap("start");
    // The veteran's full purse of soul stones and full rune bag each ask first whether to use them before fighting.
    driver->WaitFor("enterAnyway");
    for (int asked = 0; asked < 4 && driver->IsVisible("enterAnyway"); ++asked) {
      Tap("enterAnyway");
      driver->Wait(1);
    }
    PlayBattle(BestCombinationBot);
    driver->WaitUntil([] { return bool(Scenes::Find<OutpostResult>()); }, "the result");
    driver->WaitFor("btnJustClaim");
    driver->Wait(1);  // the multiplier rolls to its value
    ClaimThePick();
    ReadOn([&] { return driver->IsVisible("btnMenu"); });
    driver->Wait(1);  // the ways on have come in
  }
  // Where a press lands on the visible widget of that name.
  Vec2 PointOf(const std::string& name) {
    const List<SeenWidget> seen = game->GetFrontEnd().VisibleWidgets();
    const SeenWidget widget = seen.Find([&](const SeenWidget& each) { return each.node && each.node->Name() == name; });
    if (!widget.node) throw DriveError("there is no " + name + " on the screen");
    return widget.place.Center();
  }
  // The hub is back whole: no result, no battle and no cover over it, and the map's chapter list shows.
  bool HubIsBack() {
    return !Scenes::Find<OutpostResult>() && !Battle() && MainMenu::Instance &&
           !MainMenu::Instance->IsBattleLoadingShown() && driver->IsVisible("OutpostList");
  }
  void Pointer(Vec2 point, bool down) { game->GetFrontEnd().InjectPointer(point, down); }

  GlDevice& Device() { return game->GetEngine().Use<FrameRenderer>().Device(); }

  // One frame as the game's loop makes it, until OpenGL has drawn it all.
  void Frame() {
    game->GetEngine().Step(Engine::kFrameSeconds, true);
    Device().Finish();
  }

 private:
  void TestBody() override {}

  void Seed(const std::string& player) {
    const MasterTable& masters = MasterTable::Instance();
    const List<int> heroes =
        masters.MasterCard.Where([](const Ref<MasterCard>& card) { return card && card->isEnabled; })
            .Select([](const Ref<MasterCard>& card) { return card->ID; });
    const List<int> runes =
        masters.MasterRune.Where([](const Ref<MasterRune>& rune) { return rune && rune->UseCount == 0; })
            .Select([](const Ref<MasterRune>& rune) { return rune->ID; });
    const List<int> pieces =
        masters.MasterEquipment.Where([](const Ref<MasterEquipment>& piece) { return bool(piece); })
            .Select([](const Ref<MasterEquipment>& piece) { return piece->ID; });
    const int dungeons = masters.MasterOutpostDungeon.Count();
    const Ref<ConstValue> tunables = MasterTable::Const();
    List<std::string> lessons;
    for (const Ref<TutorialStep>& step : masters.TutorialStep) {
      if (step && !step->Tag.empty() && !lessons.Contains(step->Tag)) lessons.Add(step->Tag);
    }
    Quit();

    SeedPlayer([&](Dict& profile) {
      profile.Set("Level", tunables->MaxUserLevel);
      for (const char* purse : {"Gold", "Cash", "SoulStone", "FireGem", "WaterGem", "EarthGem", "SuperGem", "Mileage",
                                "GuildPoint", "SkipTicket", "DiaSummonTicket", "LegendTicket"})
        profile.Set(purse, 9'000'000);
      profile.Set("Stamina", 9'999);
      profile.Set("LegendArenaTicket", tunables->MaxLegendArenaTicket);
      profile.Set("PvPArenaTicket", tunables->MaxPvPArenaTicket);
      profile.Set("ModStarRecord", Dict{{"Outpost", List<int>::Filled(dungeons, 3)}});
      profile.Set("ModClearRecord", Dict{{"Outpost", List<int>::Filled(dungeons, 6)}});
    });
    Database store(serverFolder.Path() + "/vorendal.sqlite");
    for (int i = 0; i < kCards; ++i) {
      const int id = 100'000 + i;
      const Dict card{{"objectId", Format("veteranCard{0}", i)},
                      {"ID", id},
                      {"MasterCardID", heroes[i % heroes.Count()]},
                      {"Level", 1 + i % 60},
                      {"Grade", i % 4}};
      store.Run("INSERT INTO belongings VALUES (?, 'allCards', ?, ?)", player, ToText(id), ToJson(Value(card)));
    }
    for (int i = 0; i < kRunes; ++i) {
      const Dict rune{{"objectId", Format("veteranRune{0}", i)}, {"MasterID", runes[i % runes.Count()]}, {"Count", 1}};
      store.Run("INSERT INTO belongings VALUES (?, 'allRunes', ?, ?)", player, rune["objectId"].AsText(),
                ToJson(Value(rune)));
    }
    for (int i = 0; i < kEquipment; ++i) {
      const Dict piece{
          {"objectId", Format("veteranGear{0}", i)}, {"MasterID", pieces[i % pieces.Count()]}, {"Level", 1 + i % 9}};
      store.Run("INSERT INTO belongings VALUES (?, 'allEquipItems', ?, ?)", player, piece["objectId"].AsText(),
                ToJson(Value(piece)));
    }
    // The lessons that the device counts as played, each as often as the most that any of them asks.
    Preferences::Reload();
    for (const std::string& lesson : lessons) Preferences::SetInt("TutorialDone_" + lesson, 2);
    for (const char* played : {"BattleSpeed", "TutorialDone_UseCard"}) Preferences::SetInt(played, 2);
    Preferences::Save();
  }

  std::string veteranRoot_;
  std::optional<File::TemporaryFolder> newcomerFolder_;
};

VeteranWorld& World() {
  static VeteranWorld* world = nullptr;
  if (!world) {
    world = new VeteranWorld();
    // Ended before the statics that it uses, which were all made while it was.
    std::atexit([] { delete world; });
  }
  return *world;
}

// The frames of a topic's busiest screen, drawn under Mesa's software rasteriser in a 540 x 960 window: the process's
// processor time a frame, the rasteriser's threads included, at the 99th percentile (the figure), with the columns of
// every screen frame's benchmark (`FrameTimes`) and the most draw calls of a frame. The goal is the still screen's:
// 33 ms of processor time a frame.
void TopicScreenFrame(benchmark::State& state, const TopicScreen& topic) {
  VeteranWorld& world = World();
  try {
    world.Open(topic);
  } catch (const std::exception& error) {
    std::cerr << world.Tree();
    return state.SkipWithError(Format("the road to {0} failed: {1}", topic.screen, error.what()).c_str());
  }
  // Uploads the art.
  const double warmedBy = Clock::MonotonicSeconds() + kMostSeconds / 2;
  for (int frame = 0; frame < kWarmFrames && Clock::MonotonicSeconds() < warmedBy; ++frame) world.Frame();
  world.ShotIfAsked(topic.topic);
  GlDevice& device = world.Device();
  const Vec2 size = Screen::Size();
  FrameTimes times(&device);
  int64_t mostDrawCalls = 0;
  int spriteRestarts = 0;
  for (auto _ : state) {
    times.Start();
    const double giveUp = Clock::MonotonicSeconds() + kMostSeconds;
    for (int frame = 0; frame < kFrames && Clock::MonotonicSeconds() < giveUp; ++frame) {
      // The swipe: down at a third of the height from the bottom, up by a third over a second, lifted, and left to
      // settle.
      const int swiped = frame - kFrames / 2;
      if (topic.swipe && swiped >= 0 && swiped <= 60) {
        const Vec2 at{size.x / 2, size.y * (1.0f / 3 + static_cast<float>(swiped) / 180)};
        world.Pointer(at, swiped < 60);
      }
      const int64_t callsBefore = device.counts.drawCalls;
      const size_t spritesBefore = SpritePages::Shared().PixelsHeld();
      times.Begin();
      world.Frame();
      times.End();
      mostDrawCalls = std::max(mostDrawCalls, device.counts.drawCalls - callsBefore);
      // The shared pages of art start afresh when a frame finds them over their budget, and rasterise again.
      if (SpritePages::Shared().PixelsHeld() < spritesBefore) ++spriteRestarts;
    }
    times.Stop();
    state.SetIterationTime(times.ProcessSeconds(0.99));
  }
  state.SetLabel(topic.screen);
  times.Report(state);
  state.counters["most_draw_calls"] = static_cast<double>(mostDrawCalls);
  state.counters["frames"] = times.Frames();
  state.counters["sprite_restarts"] = spriteRestarts;
  state.counters["sprite_Mpx"] = static_cast<double>(SpritePages::Shared().PixelsHeld()) / 1e6;
}

double ResidentMegabytes() {
  long totalPages = 0, residentPages = 0;
  std::ifstream("/proc/self/statm") >> totalPages >> residentPages;
  return static_cast<double>(residentPages) * static_cast<double>(sysconf(_SC_PAGESIZE)) / (1 << 20);
}

// The hub's return from a won battle, drawn as the game's loop draws it in a 540 x 960 window: the frames from the
// press on the result's way back to the map until the first frame that shows the hub whole (`HubIsBack`). The figure
// is the process's processor time over those frames, the rasteriser's threads included; `frames`, the wall's time and
// the resident memory after them go beside it.
void ReturnFromBattle(benchmark::State& state) {
  constexpr int kMostFrames = 600;
  VeteranWorld& world = World();
  GlDevice* device = nullptr;
  FrameTimes times;
  double wall = 0;
  for (auto _ : state) {
    state.PauseTiming();
    try {
      world.WinTheFirstBattle();
    } catch (const std::exception& error) {
      std::cerr << world.Tree();
      return state.SkipWithError(Format("the battle to its result failed: {0}", error.what()).c_str());
    }
    device = &world.Device();
    times = FrameTimes(device);
    const Vec2 press = world.PointOf("btnMenu");
    state.ResumeTiming();
    times.Start();
    const double started = Clock::MonotonicSeconds();
    int frame = 0;
    for (; frame < kMostFrames && (frame < 2 || !world.HubIsBack()); ++frame) {
      if (frame < 2) world.Pointer(press, frame == 0);  // pressed for a frame, then lifted
      times.Begin();
      world.Frame();
      times.End();
    }
    wall = Clock::MonotonicSeconds() - started;
    times.Stop();
    if (frame == kMostFrames) return state.SkipWithError("the hub did not come back");
    state.SetIterationTime(times.MeanProcessSeconds() * times.Frames());
  }
  state.SetLabel("the hub's return from a won battle, drawn");
  state.counters["frames"] = times.Frames();
  state.counters["wall_ms"] = wall * 1e3;
  state.counters["resident_MB"] = ResidentMegabytes();
  state.counters["sprite_Mpx"] = static_cast<double>(SpritePages::Shared().PixelsHeld()) / 1e6;
}
BENCHMARK(ReturnFromBattle)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

const bool registered = [] {
  for (const TopicScreen& topic : kTopics) {
    benchmark::RegisterBenchmark(Format("TopicScreenFrame/{0}", topic.topic).c_str(), TopicScreenFrame, topic)
        ->UseManualTime()
        ->Iterations(1)
        ->Unit(benchmark::kMillisecond);
  }
  return true;
}();

}  // namespace
