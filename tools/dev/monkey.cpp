#include "dev/monkey_player.h"

#include <fstream>
#include <iostream>
#include <thread>

#include "app/hub/game_manager.h"
#include "app/hub/main_menu.h"
#include "app/startup/title_scene.h"
#include "app/tutorial/tutorial_system.h"
#include "battle/view/scene/game_view.h"
#include "core/server_clock.h"
#include "data/master/master_table.h"
#include "data/player/user_info.h"
#include "dev/commands.h"
#include "platform/device/app_folders.h"
#include "platform/device/preferences.h"
#include "platform/net/http_client.h"
#include "platform/scene/scene.h"
#include "platform/widgets/controls.h"
#include "server/store/database.h"
#include "ui/framework/boxes/wait_boxes.h"

namespace MonkeyPlay {

Monkey::Monkey(uint64_t seed, std::string dataDir, bool grown, bool drawn)
    : dice_(seed * 0x9E3779B97F4A7C15ull + 1), dataDir_(std::move(dataDir)), grown_(grown), drawn_(drawn) {
  serverDir_ = dataDir_ + "/server";
  File::MakeFolder(serverDir_);
  Http::SetAnswerLoss([this](const HttpRequest&) {
    if (answersToLose_ == 0) return false;
    --answersToLose_;
    ++answersLost_;
    return true;
  });
}

Monkey::~Monkey() {
  Quit();
  Http::SetAnswerLoss({});
  server_.reset();
  AppFolders::SetRoot("");
  Localization::Clear();
}

void Monkey::Play(int events) {
  StartServer();
  Launch();
  for (event_ = 1; event_ <= events; ++event_) {
    if (dice_.Between(1, kOneIn) == 1) {
      ++gameRestarts_;
      Launch();
      continue;
    }
    if (dice_.Between(1, kOneIn) == 1) {
      ++serverRestarts_;
      StartServer();
    }
    if (dice_.Percent(1)) answersToLose_ += dice_.Between(1, 3);
    try {
      Act();
      Frames(dice_.Between(2, 20));
      Observe();
    } catch (const std::exception& error) {
      // Out of the game's own frame, so the app would have crashed: the player starts it again.
      Notice();
      Count({LogLevel::Exception, std::string("the game crashed: ") + error.what(), ""});
      ++gameRestarts_;
      Launch();
    }
    if (event_ % kProgressEvery == 0) {
      std::cerr << Format("monkey: event {0}, exceptions {1}, stuck {2}, screens {3}\n", event_, exceptions_,
                          stuck_.Count(), screens_.Count());
    }
  }
  Quit();
  HearServer();
}

int Monkey::Report() const {
  List<std::string> screens;
  for (const auto& [name, seen] : screens_) screens.Add(name);
  std::cout << Format("screens reached ({0}): {1}\n", screens.Count(), Text::Join(screens, ", "));
  std::cout << Format("not built yet, reached {0} times: {1}\n", notYet_,
                      hearing_.notBuilt.Empty() ? "nothing" : Text::Join(hearing_.notBuilt, "; "));
  for (const auto& [text, screen] : rawKeys_)
    std::cout << Format("raw text key on screen: \"{0}\" on {1}\n", text, screen);
  for (int run = 0; run < hubVisits_.Count(); ++run) {
    if (hubVisits_[run].Empty()) continue;
    const List<std::string> counts = hubVisits_[run].Select(
        [](const LiveCount& count) { return Format("{0}/{1}/{2}", count.nodes, count.components, count.objects); });
    std::cout << Format("hub visits of run {0} (nodes/components/objects): {1}\n", run + 1, Text::Join(counts, " "));
    for (const std::string& growth : GrowthAcrossVisits(hubVisits_[run], kLastingPieces))
      std::cout << Format("live objects grew in run {0}: {1}\n", run + 1, growth);
  }
  for (const auto& [key, thrown] : thrown_) {
    std::cout << Format("exception, {0} times, first at event {1} on {2}: {3}\n{4}\n", thrown.count, thrown.firstEvent,
                        thrown.screen, thrown.message, thrown.stack);
  }
  for (const std::string& stuck : stuck_) std::cout << "stuck: " << stuck << "\n";
  for (const std::string& lost : lostData_) std::cout << "lost data: " << lost << "\n";
  if (grown_) {
    std::cout << (grownAt_ > 0 ? Format("grown at event {0}\n", grownAt_)
                               : std::string("never grown: the hub was not reached\n"));
  }
  std::cout << Format(
      "restarts: game {0} (by itself {1}), server {2}; answers lost {3}; battle moves made as a player "
      "would {4}; battles shown {5}, ended while shown {6}; game time {7:0} s\n",
      gameRestarts_, selfQuits_, serverRestarts_, answersLost_, skilledMoves_, battlesShown_, battlesEnded_,
      gameSeconds_);
  std::cout << Format("events {0} exceptions {1} stuck {2} screens {3}", event_ - 1, exceptions_, stuck_.Count(),
                      screens.Count())
            << std::endl;
  return exceptions_ == 0 && stuck_.Empty() && lostData_.Empty() ? 0 : 1;
}

void Monkey::StartServer() {
  const int port = server_ ? server_->Port() : 0;
  std::optional<Map<std::string, std::string>> before;
  if (server_) {
    server_->Kill();
    before = StoredPlayer();
  }
  server_.reset();
  server_.emplace(LocalServer::Options{
      .dataFolder = serverDir_, .port = port, .errorLog = serverLog_, .bots = grownAt_ > 0 ? kGrownBots : 0});
  if (before) CompareStored(*before, StoredPlayer());
}

Map<std::string, std::string> Monkey::StoredPlayer() const {
  Map<std::string, std::string> rows;
  if (!File::Exists(StorePath())) return rows;
  Database store(StorePath());
  for (const Dict& row : store.Query("SELECT id, profile, notes FROM players WHERE account_id IN "
                                     "(SELECT account_id FROM sessions)")) {
    rows.Set(row["id"].AsText(), ToJson(Value(row)));
  }
  for (const Dict& row :
       store.Query("SELECT player_id, list, key, record FROM belongings WHERE player_id IN "
                   "(SELECT id FROM players WHERE account_id IN (SELECT account_id FROM sessions))")) {
    rows.Set(Format("{0} {1} {2}", row["player_id"].AsText(), row["list"].AsText(), row["key"].AsText()),
             row["record"].AsText());
  }
  return rows;
}

void Monkey::CompareStored(const Map<std::string, std::string>& before, const Map<std::string, std::string>& after) {
  for (const auto& [row, stored] : before) {
    const std::string* now = after.Find(row);
    if (!now || *now != stored) {
      lostData_.Add(
          Format("at event {0} the server's restart {1} the stored row {2}", event_, now ? "changed" : "lost", row));
      return;
    }
  }
}

void Monkey::HearServer() {
  std::ifstream log(serverLog_, std::ios::binary);
  log.seekg(static_cast<std::streamoff>(serverLogRead_));
  std::string text{std::istreambuf_iterator<char>(log), {}};
  const size_t complete = text.rfind('\n');
  if (complete == std::string::npos) return;
  text.resize(complete + 1);
  serverLogRead_ += text.size();
  for (const LogEntry& entry : ExceptionsInLog(text)) {
    Count({entry.level, "the server: " + entry.message, entry.stackTrace});
  }
}

void Monkey::Kill() {
  if (!game_) return;
  Preferences::Reload();
  AppFolders::SetRoot(afterKill_.Path());
  Quit();
}

void Monkey::Launch() {
  Kill();
  AppFolders::SetRoot(dataDir_);
  Preferences::Reload();
  // The server plays the one on the game's folder, so the player found there later is still signed in.
  game_.emplace(LaunchOptions{
      .dataDir = dataDir_, .serverUrl = server_->Address(), .ownServerRunApart = true, .headless = !drawn_});
  hubVisits_.Add({});
  hubShown_ = false;
  touchables_.Clear();
  blockedSince_ = gameSeconds_;
  Frames(1);
}

void Monkey::Quit() {
  if (game_) {
    game_.reset();
    Notice();
  }
  MasterTable::Instance().Reset();
  Util::ResetServerClock();
}

void Monkey::Frame() {
  if (GetEngine().IsAwaitingOutside()) {
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
    GetEngine().Step(0.002f, drawn_);
    gameSeconds_ += 0.002f;
  } else {
    GetEngine().Step(Engine::kFrameSeconds, drawn_);
    gameSeconds_ += Engine::kFrameSeconds;
  }
  Notice();
}

void Monkey::Frames(int count) {
  for (int frame = 0; frame < count && !GetEngine().IsQuitting(); ++frame) Frame();
}

void Monkey::Notice() {
  for (const LogEntry& entry : hearing_.TakeExceptions()) Count(entry);
}

void Monkey::Count(const LogEntry& entry) {
  ++exceptions_;
  const std::string key = entry.message.substr(0, entry.message.find_first_of("0123456789"));
  Thrown& thrown = thrown_.GetOrAdd(key);
  if (thrown.count++ == 0)
    thrown = {1, event_, game_ ? ScreenName() : "start-up or shut-down", entry.message, entry.stackTrace};
}

std::string Monkey::ScreenName() {
  const List<Ref<Scene>> scenes = Scenes::Loaded();
  return scenes.Empty() ? "no scene" : scenes.Last()->Name();
}

std::string Monkey::OpenScreens() {
  if (!MainMenu::Instance) return "(no hub)";
  List<std::string> names;
  for (const Handle<IPopup>& popup : MainMenu::Instance->GetPopups()) names.Add(popup ? popup->GetName() : "(gone)");
  return names.Empty() ? "(none)" : Text::Join(names, " > ");
}

bool Monkey::Known() {
  const Ref<UserInfo> player = GameManager::Instance() ? GameManager::Instance()->user_deprecated : nullptr;
  return player && !player->objectId.empty();
}

bool Monkey::HubShown() {
  const Handle<MainMenu> hub = MainMenu::Instance;
  return hub && hub->ready && !TitleScene::IsOn() && hub->GetPopupCount() == 0 && !Scenes::Find<GameView>() &&
         !IsWaitBoxUp() && !hub->IsBattleLoadingShown();
}

bool Monkey::CoversScreen(const Rect& place) {
  const Vec2 size = Front().Size();
  return place.Left() <= 1 && place.Bottom() <= 1 && place.Right() >= size.x - 1 && place.Top() >= size.y - 1;
}

std::string Monkey::Blocker(const List<Touchable>& touchables) {
  if (const List<Handle<PacketWaitBox>> boxes = Scenes::FindAll<PacketWaitBox>(); !boxes.Empty())
    return "the wait box " + boxes.First()->GetNode()->Path();
  if (const List<Handle<WaitBox>> boxes = Scenes::FindAll<WaitBox>(); !boxes.Empty())
    return "the unseen wait box " + boxes.First()->GetNode()->Path();
  if (MainMenu::Instance && MainMenu::Instance->IsBattleLoadingShown()) return "the battle's loading cover";
  if (touchables.Empty()) return "a screen with nothing to touch";
  // A shade or blocker over the whole screen that every press goes to, whatever lies below.
  if (touchables.Count() == 1 && CoversScreen(touchables[0].place))
    return "the cover " + touchables[0].node->Path() + ", which takes every press";
  return "";
}

void Monkey::Observe() {
  HearServer();
  if (GetEngine().IsQuitting()) {
    // The game closed itself, as on a fatal answer: the player starts it again.
    ++selfQuits_;
    ++gameRestarts_;
    Quit();
    Launch();
    return;
  }
  notYet_ = NotYetReached();
  for (const Ref<Scene>& scene : Scenes::Loaded()) screens_.Set(scene->Name(), true);
  CountBattle();

  const List<SeenWidget> widgets = Front().VisibleWidgets();
  touchables_ = Touchables(widgets);
  const List<Touchable>& touchables = touchables_;
  for (const SeenWidget& widget : widgets) {
    if (IsRawTextKey(widget.text, texts_) && !rawKeys_.Contains(widget.text))
      rawKeys_.Set(widget.text, Format("{0}, in {1}, at event {2}", ScreenName(), widget.node->Path(), event_));
  }

  const std::string blocker = Blocker(touchables);
  if (blocker.empty()) {
    blockedSince_ = gameSeconds_;
  } else if (gameSeconds_ - blockedSince_ > kStuckSeconds) {
    List<std::string> texts;
    for (const SeenWidget& widget : widgets) {
      if (!widget.text.empty() && texts.Count() < 12) texts.Add(Text::Replace(widget.text, "\n", " "));
    }
    const std::string lesson = TutorialSystem::Instance ? TutorialSystem::Instance->NowPlaying() : "";

    stuck_.Add(
        Format("{0} stayed for {1:0} s of game time, at event {2}, with the screens {3} open{4}, showing \"{5}\"",
               blocker, gameSeconds_ - blockedSince_, event_, OpenScreens(),
               lesson.empty() ? "" : ", in the lesson's " + lesson, Text::Join(texts, "\", \"")));
    ++gameRestarts_;
    Launch();
    blockedSince_ = gameSeconds_;
    return;
  }

  if (!grownLessons_.Empty() && HubReady()) CheckLessonsKept();
  const bool hub = HubShown();
  if (hub && grown_ && grownAt_ == 0 && Known()) {
    Grow();
    return;
  }
  if (hub && !hubShown_) {
    WaitFor(kHubRestSeconds);
    if (HubShown()) hubVisits_.Last().Add(CountLive());
    touchables_ = Touchables(Front().VisibleWidgets());
  }
  hubShown_ = hub;
}

bool Monkey::HubReady() {
  const Handle<MainMenu> hub = MainMenu::Instance;
  return hub && hub->ready && !TitleScene::IsOn() && Known();
}

bool Monkey::IsWaitBoxUp() { return !Scenes::FindAll<PacketWaitBox>().Empty() || !Scenes::FindAll<WaitBox>().Empty(); }

}  // namespace MonkeyPlay

int RunMonkey(uint64_t seed, int events, const std::string& dataDir, bool grown, bool drawn) {
  const File::TemporaryFolder scratch;
  int result = 0;
  {
    MonkeyPlay::Monkey monkey(seed, dataDir.empty() ? scratch.Path() : dataDir, grown, drawn);
    try {
      monkey.Play(events);
    } catch (const std::exception& error) {
      std::cout << "the monkey could not go on: " << error.what() << "\n";
      result = 1;
    }
    result = std::max(result, monkey.Report());
  }
  return result;
}
