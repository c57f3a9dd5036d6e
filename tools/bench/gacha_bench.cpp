#include <benchmark/benchmark.h>

#include <cstdlib>

#include "app/hub/main_menu.h"
#include "app/startup/application.h"
#include "base/paths.h"
#include "battle/model/card_info.h"
#include "battle/view/results/reward_popup.h"
#include "data/master/gacha_shop_price.h"
#include "data/master/master_table.h"
#include "dev/lessons_by_touch.h"
#include "features/gacha/gacha_screens.h"
#include "frame_times.h"
#include "platform/device/app_folders.h"
#include "platform/driver/driver.h"
#include "platform/render/frame_renderer.h"
#include "platform/render/gl/gl_device.h"
#include "platform/render/screen.h"
#include "platform/scene/scene.h"
#include "platform/widgets/controls.h"
#include "platform/widgets/input.h"
#include "ui/framework/load_scene.h"

namespace {

constexpr int kHeroSummon = 1;
constexpr int kFrames = 900;  // fifteen seconds: the table's summon, the cards laid out, turned and shown alone
// Two legends, one of them new to the player and so shown alone, among eight others.
constexpr int kDrawn[] = {3, 12, 29, 7, 21, 44, 15, 2, 25, 9};

// The game in a real window on the off-screen video driver, at the hub after a new player's first start.
class SummonOnScreen {
 public:
  SummonOnScreen() {
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    game_ = std::make_unique<Application>(LaunchOptions{});
    Driver driver(game_->GetEngine(), game_->GetFrontEnd());
    // A newcomer's first start as the game's own road test plays it: the lesson, the name, the day's gift.
    const std::string road = File::Read(Paths::SourceDir() + "/tests/app/newcomer.drive");
    const std::string untilTheHub = road.substr(0, road.find("expect gold"));
    AddLessonCommands(driver);
    driver.RunScript(untilTheHub, "newcomer.drive", [](const std::string&) {});
    driver.WaitUntil([] { return MainMenu::Instance && MainMenu::Instance->ready; }, "the hub");
    driver.Wait(3);
    for (int frame = 0; frame < 60; ++frame) Frame();
  }
  ~SummonOnScreen() {
    game_.reset();
    MasterTable::Instance().Reset();
    unsetenv("SDL_VIDEODRIVER");
  }

  // A ten-hero summon's reveal over the hub, with the cards the server would have answered.
  Handle<CardGachaGetView> Open() {
    const Ref<UserInfo> user = MainMenu::Instance->user;
    const Ref<CardGachaShop> shop = MasterTable::Instance().CardGachaShop.Find(
        [](const Ref<CardGachaShop>& row) { return row->ID == kHeroSummon; });
    const auto opened = New<Handle<CardGachaGetView>>();
    ClientUtil::LoadScene<CardGachaGetView>(
        "GachaGetView",
        [opened, user, shop](Handle<CardGachaGetView> view) {
          *opened = view;
          view->Init(user, shop, GachaType::Multi);
          List<Ref<GachaCardInfo>> cards;
          int id = -1;
          for (const int master : kDrawn) {
            const auto one = New<GachaCardInfo>();
            one->ci = CardInfo::CreateMockCardInfo(id--, master, 1, 0);
            one->ci->UpdateBasicInfo(0, false);
            one->user = user;
            cards.Add(one);
          }
          view->Apply(cards, false, {}, {}, std::nullopt);
        },
        MainMenu::Instance);
    while (!*opened) Frame();
    return *opened;
  }

  void Frame() {
    game_->GetEngine().Step(Engine::kFrameSeconds, true);
    Device().Finish();
  }
  GlDevice& Device() { return game_->GetEngine().Use<FrameRenderer>().Device(); }

 private:
  const AppFolders::Temporary install_;
  std::unique_ptr<Application> game_;
};

// Budget: 8 ms of processor time at the 99th percentile for every frame of a ten-hero summon from its first frame to
// its end: the table's build-up, the cards flying into place, all of them turned at once and the new legend shown
// alone until a touch. The time column is the whole process's, the software rasteriser's threads included; the
// columns of `FrameTimes` tell the game's own side from the driver's and the rasteriser's.
void TenHeroSummonReveal(benchmark::State& state) {
  SummonOnScreen game;
  GlDevice& device = game.Device();
  FrameTimes times(&device);
  for (auto _ : state) {
    const Handle<CardGachaGetView> view = game.Open();
    times.Start();
    for (int frame = 0; frame < kFrames; ++frame) {
      if (!view->IsSummoning() && !view->Rows().Empty() && !view->IsFinished()) {
        if (!view->waiting) view->FlipAll();
        // A touch ends a card shown alone, a little after it came.
        if (view->waiting && frame % 90 == 0) Input::InjectPointer({270, 480}, true);
        if (frame % 90 == 3) Input::InjectPointer({270, 480}, false);
      }
      // The pop-up that names the new heroes is closed once its button stands, as a player taps it away.
      if (const Handle<RewardPopUp> popup = Scenes::Find<RewardPopUp>(); popup && popup->button->IsActiveInScene()) {
        popup->ReqClose();
      }
      times.Begin();
      game.Frame();
      times.End();
    }
    times.Stop();
    if (!view->IsFinished()) state.SkipWithError("the reveal did not come to its end");
    view->Close();
    for (int frame = 0; frame < 30; ++frame) game.Frame();
    state.SetIterationTime(times.ProcessSeconds(0.99));
    times.Report(state);
    // What a frame draws on average, as parts of the picture: triangles, and clearing, copying and effects.
    const double picture =
        static_cast<double>(Screen::Width()) * Screen::Height() * Screen::RenderScale() * Screen::RenderScale();
    state.counters["overdraw"] = device.counts.coveredPixels / kFrames / picture;
    state.counters["pass_overdraw"] = device.counts.passPixels / kFrames / picture;
    state.counters["unblended_overdraw"] = device.counts.unblendedPixels / kFrames / picture;
    // The triangles' corners sent a frame, once for each draw call: the driver's work on the main thread follows them.
    state.counters["drawn_corners"] = static_cast<double>(device.counts.drawnCorners) / kFrames;
    for (const auto [kind, name] : {std::pair{Brush::kImage, "images"},
                                    {Brush::kGlyph, "glyphs"},
                                    {Brush::kBox, "boxes"},
                                    {Brush::kSolid, "solids"}}) {
      state.counters[Format("overdraw_{0}", name)] = device.counts.coveredByBrush.at(kind) / kFrames / picture;
    }
  }
}
BENCHMARK(TenHeroSummonReveal)->UseManualTime()->Iterations(2)->Unit(benchmark::kMillisecond);

}  // namespace
