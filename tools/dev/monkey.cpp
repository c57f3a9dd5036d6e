#include "dev/monkey.h"

#include <fstream>
#include <iostream>
#include <mutex>
#include <regex>
#include <thread>

#include "app/hub/game_manager.h"
#include "app/hub/home/card_on_table.h"
#include "app/hub/home/main_card_table.h"
#include "app/hub/main_menu.h"
#include "app/startup/title_scene.h"
#include "app/tutorial/tutorial_system.h"
#include "base/log_hush.h"
#include "battle/engine/battle_bots.h"
#include "battle/engine/game_master.h"
#include "battle/model/battle_snapshot.h"
#include "battle/model/user_action.h"
#include "battle/view/scene/game_view.h"
#include "battle/view/widgets/card_control_center.h"
#include "battle/view/widgets/replay_controller.h"
#include "core/server_clock.h"
#include "data/client/game_server_client.h"
#include "data/client/local_server.h"
#include "data/master/const_value.h"
#include "data/master/master_table.h"
#include "data/master/tutorial_step.h"
#include "data/player/user_info.h"
#include "dev/commands.h"
#include "dev/soak/dice.h"
#include "platform/device/app_folders.h"
#include "platform/device/preferences.h"
#include "platform/net/http_client.h"
#include "platform/physics/physics.h"
#include "platform/render/camera.h"
#include "platform/scene/scene.h"
#include "platform/widgets/controls.h"
#include "server/store/database.h"
#include "ui/framework/boxes/wait_boxes.h"

namespace MonkeyWatch {

bool IsRawTextKey(std::string_view shown) {
  const std::string text = Text::Trim(shown);
  if (text.empty()) return false;
  if (Localization::Exists(text) && Localization::Get(text) != text) return true;
  // Spelt like a key: a capital first, then capitals, digits and underscores, with at least one underscore.
  if (text.size() < 3 || text.front() < 'A' || text.front() > 'Z' || !Text::Contains(text, "_")) return false;
  return std::ranges::all_of(text, [](char c) { return (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_'; });
}

List<LogEntry> ExceptionsInLog(std::string_view text) {
  static const std::regex start(R"(^\d\d:\d\d:\d\d (\w+): (.*)$)");
  List<LogEntry> found;
  bool inException = false;
  for (const std::string& line : Text::Split(text, '\n')) {
    std::smatch parts;
    if (std::regex_match(line, parts, start)) {
      inException = parts[1] == "critical";
      if (inException) found.Add({LogLevel::Exception, parts[2].str(), ""});
    } else if (inException && !Text::Trim(line).empty()) {
      std::string& stack = found.Last().stackTrace;
      stack += (stack.empty() ? "" : "\n") + line;
    }
  }
  return found;
}

namespace {

void CountBelow(const Node& node, LiveCount& count) {
  ++count.nodes;
  count.components += static_cast<int64_t>(node.ComponentView().size());
  for (const Ref<Node>& child : node.ChildView()) CountBelow(*child, count);
}

}  // namespace

LiveCount CountLive() {
  LiveCount count;
  for (const Handle<Node>& root : Scenes::Roots(Search::WithInactive)) CountBelow(*root, count);
  count.objects = Object::LiveCount();
  return count;
}

List<std::string> GrowthAcrossVisits(const List<LiveCount>& visits, int lastingPieces) {
  List<std::string> rises;
  for (int visit = 1; visit < visits.Count(); ++visit) {
    const auto most = [&](int64_t LiveCount::* field) {
      int64_t found = 0;
      for (int earlier = 0; earlier < visit; ++earlier) found = std::max(found, visits[earlier].*field);
      return found;
    };
    const LiveCount& now = visits[visit];
    const int64_t nodes = most(&LiveCount::nodes), components = most(&LiveCount::components);
    if (now.nodes > nodes || now.components > components) {
      rises.Add(Format("visit {0} holds {1} nodes and {2} components, before at most {3} and {4}", visit + 1, now.nodes,
                       now.components, nodes, components));
    }
  }
  return rises.Count() > lastingPieces ? rises : List<std::string>();
}

}  // namespace MonkeyWatch

namespace {

using namespace MonkeyWatch;

constexpr float kStuckSeconds = 180;  // of game time that a wait box or blocker may stay
constexpr float kHubRestSeconds = 2;  // before the hub's live objects are counted
constexpr int kLastingPieces = 3;     // rises of the hub's counts in a run that the first openings of screens may leave
constexpr int kOneIn = 2000;          // chance of a restart of either program at each event
constexpr int kProgressEvery = 5000;  // events between lines on standard error
constexpr int kGrownBots = 4;         // the other players that a grown player's server seats
constexpr int kSkilledMovePercent = 30;  // of the events in a battle, which make the move that a good player would
const std::string kTypedLetters = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789 .,!?-'";
const List<std::string> kTypedWords = {"é", "ü", "ß", "한", "字", "😀", "\t", "%s", "{0}", "\"", "<b>", "\\n"};

// A place that a press would go to, and the node that would get it.
struct Touchable {
  Handle<Node> node;
  Vec2 point;
  Rect place;  // of the node
  bool typesText = false;
};

struct Thrown {
  int count = 0;
  int firstEvent = 0;
  std::string screen, message, stack;
};

// What the log says while the monkey plays, from any thread.
struct Hearing {
  std::mutex mutex;
  List<LogEntry> exceptions;
  List<std::string> notBuilt;
  Log::Listener listener{[this](const LogEntry& entry) {
    const std::lock_guard lock(mutex);
    if (entry.level == LogLevel::Exception) exceptions.Add(entry);
    if (entry.message.starts_with("not built yet: ")) notBuilt.Add(entry.message.substr(15));
  }};

  List<LogEntry> TakeExceptions() {
    const std::lock_guard lock(mutex);
    return std::exchange(exceptions, {});
  }
};

class Monkey {
 public:
  Monkey(uint64_t seed, std::string dataDir, bool grown)
      : dice_(seed * 0x9E3779B97F4A7C15ull + 1), dataDir_(std::move(dataDir)), grown_(grown) {
    serverDir_ = dataDir_ + "/server";
    File::MakeFolder(serverDir_);
    Http::SetAnswerLoss([this](const HttpRequest&) {
      if (answersToLose_ == 0) return false;
      --answersToLose_;
      ++answersLost_;
      return true;
    });
  }

  ~Monkey() {
    Quit();
    Http::SetAnswerLoss({});
    server_.reset();
    AppFolders::SetRoot("");
    Localization::Clear();
  }

  void Play(int events) {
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

  int Report() const {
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
      std::cout << Format("exception, {0} times, first at event {1} on {2}: {3}\n{4}\n", thrown.count,
                          thrown.firstEvent, thrown.screen, thrown.message, thrown.stack);
    }
    for (const std::string& stuck : stuck_) std::cout << "stuck: " << stuck << "\n";
    for (const std::string& lost : lostData_) std::cout << "lost data: " << lost << "\n";
    if (grown_) {
      std::cout << (grownAt_ > 0 ? Format("grown at event {0}\n", grownAt_)
                                 : std::string("never grown: the hub was not reached\n"));
    }
    std::cout << Format(
        "restarts: game {0} (by itself {1}), server {2}; answers lost {3}; battle moves made as a player "
        "would {4}; game time {5:0} s\n",
        gameRestarts_, selfQuits_, serverRestarts_, answersLost_, skilledMoves_, gameSeconds_);
    std::cout << Format("events {0} exceptions {1} stuck {2} screens {3}", event_ - 1, exceptions_, stuck_.Count(),
                        screens.Count())
              << std::endl;
    return exceptions_ == 0 && stuck_.Empty() && lostData_.Empty() ? 0 : 1;
  }

 private:
  // The server is killed, not stopped, and comes up again on the same port and folder. What it had answered was
  // committed before the answer went, so the players' records must come back as they were.
  void StartServer() {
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

  std::string StorePath() const { return serverDir_ + "/vorendal.sqlite"; }

  // The record and belongings of the monkey's player, who is the one that has logged in (the server's own players
  // never do), by row.
  Map<std::string, std::string> StoredPlayer() const {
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

  void CompareStored(const Map<std::string, std::string>& before, const Map<std::string, std::string>& after) {
    for (const auto& [row, stored] : before) {
      const std::string* now = after.Find(row);
      if (!now || *now != stored) {
        lostData_.Add(
            Format("at event {0} the server's restart {1} the stored row {2}", event_, now ? "changed" : "lost", row));
        return;
      }
    }
  }

  // The state of a player who has played for months, given through the store as the server's test seeding gives it,
  // once the new player has reached the hub: high level, full purses and passes, the campaign cleared and the
  // lessons played, and a name if it had none yet. The game is killed first and sees it at its next start.
  void Grow() {
    grownAt_ = event_;
    const std::string player = GameManager::Instance()->user_deprecated->objectId;
    const int dungeons = MasterTable::Instance().MasterOutpostDungeon.Count();
    const Ref<ConstValue> tunables = MasterTable::Const();
    List<std::string> lessons;
    for (const Ref<TutorialStep>& step : MasterTable::Instance().TutorialStep) {
      if (step && !step->Tag.empty() && !lessons.Contains(step->Tag)) lessons.Add(step->Tag);
    }
    Kill();
    {
      Database store(StorePath());
      const List<Dict> players = store.Query("SELECT id, profile FROM players WHERE id = ?", player);
      if (players.Empty()) throw Error("the server keeps no record of the player " + player);
      Dict profile = ParseJson(players[0]["profile"].AsText()).AsMap();
      if (profile.GetOr("Nickname").ToString().empty())
        profile.Set("Nickname", Format("Monkey#{0}", 1000 + event_ % 9000));
      profile.Set("Level", tunables->MaxUserLevel);
      for (const char* purse : {"Gold", "Cash", "SoulStone", "FireGem", "WaterGem", "EarthGem", "SuperGem", "Mileage",
                                "GuildPoint", "SkipTicket", "DiaSummonTicket", "LegendTicket"})
        profile.Set(purse, 9'000'000);
      profile.Set("Stamina", 9'999);
      profile.Set("LegendArenaTicket", tunables->MaxLegendArenaTicket);
      profile.Set("PvPArenaTicket", tunables->MaxPvPArenaTicket);
      Dict stars = profile.GetOr("ModStarRecord").IsMap() ? profile["ModStarRecord"].AsMap() : Dict();
      Dict clears = profile.GetOr("ModClearRecord").IsMap() ? profile["ModClearRecord"].AsMap() : Dict();
      stars.Set("Outpost", List<int>::Filled(dungeons, 3));
      clears.Set("Outpost", List<int>::Filled(dungeons, 6));
      profile.Set("ModStarRecord", stars);
      profile.Set("ModClearRecord", clears);
      List<Value> marks =
          profile.GetOr("EasterEggRewardHistory").IsList() ? profile["EasterEggRewardHistory"].AsList() : List<Value>();
      for (const char* mark : {"Tutorial_Gacha9", "MythCardTutorial", "Tutorial_BatchExtraction"})
        marks.Add(Value(mark));
      profile.Set("EasterEggRewardHistory", marks);
      store.Run("UPDATE players SET profile = ? WHERE id = ?", ToJson(Value(profile)), players[0]["id"].AsText());
    }
    // The lessons that the device counts as played, each as often as the most that any of them asks.
    AppFolders::SetRoot(dataDir_);
    Preferences::Reload();
    for (const std::string& lesson : lessons) Preferences::SetInt("TutorialDone_" + lesson, 2);
    Preferences::Save();
    // The server seats other players for the modes that need them.
    ++serverRestarts_;
    StartServer();
    Launch();
  }

  // What the server has logged since the last look, up to its last whole line.
  void HearServer() {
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

  // As a player kills the app: what it had not saved yet is lost, and nothing of its shutdown reaches its folder.
  void Kill() {
    if (!game_) return;
    Preferences::Reload();
    AppFolders::SetRoot(afterKill_.Path());
    Quit();
  }

  // Starts the game again after a kill, or after it quit by itself: whatever was on screen is gone, the data folder
  // stays.
  void Launch() {
    Kill();
    AppFolders::SetRoot(dataDir_);
    Preferences::Reload();
    game_.emplace(LaunchOptions{.dataDir = dataDir_, .serverUrl = server_->Address(), .headless = true});
    hubVisits_.Add({});
    hubShown_ = false;
    touchables_.Clear();
    blockedSince_ = gameSeconds_;
    Frames(1);
  }

  void Quit() {
    if (game_) {
      game_.reset();
      Notice();
    }
    MasterTable::Instance().Reset();
    Util::ResetServerClock();
  }

  Engine& GetEngine() { return game_->GetEngine(); }
  FrontEnd& Front() { return game_->GetFrontEnd(); }

  // While an answer is on its way the clock keeps the pace of the wall, or time-outs would always win the race.
  void Frame() {
    if (GetEngine().IsAwaitingOutside()) {
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
      GetEngine().Step(0.002f);
      gameSeconds_ += 0.002f;
    } else {
      GetEngine().Step();
      gameSeconds_ += Engine::kFrameSeconds;
    }
    Notice();
  }
  void Frames(int count) {
    for (int frame = 0; frame < count && !GetEngine().IsQuitting(); ++frame) Frame();
  }
  void WaitFor(float seconds) { Frames(static_cast<int>(seconds / Engine::kFrameSeconds)); }

  void Notice() {
    for (const LogEntry& entry : hearing_.TakeExceptions()) Count(entry);
  }
  void Count(const LogEntry& entry) {
    ++exceptions_;
    const std::string key = entry.message.substr(0, entry.message.find_first_of("0123456789"));
    Thrown& thrown = thrown_.GetOrAdd(key);
    if (thrown.count++ == 0)
      thrown = {1, event_, game_ ? ScreenName() : "start-up or shut-down", entry.message, entry.stackTrace};
  }

  // The screen on top: the newest scene that is loaded.
  static std::string ScreenName() {
    const List<Ref<Scene>> scenes = Scenes::Loaded();
    return scenes.Empty() ? "no scene" : scenes.Last()->Name();
  }

  // Only such a node can get a press; the hit test then says whether another covers it.
  static bool CatchesPointer(const Node& node) {
    const Widget* widget = Widget::On(node);
    if (widget && widget->touchable) return *widget->touchable;
    for (const Ref<Component>& component : node.ComponentView()) {
      if (dynamic_cast<const PointerListener*>(component.Get())) return true;
    }
    return false;
  }

  // Those over the hub, oldest first.
  static std::string OpenScreens() {
    if (!MainMenu::Instance) return "(no hub)";
    List<std::string> names;
    for (const Handle<IPopup>& popup : MainMenu::Instance->GetPopups()) names.Add(popup ? popup->GetName() : "(gone)");
    return names.Empty() ? "(none)" : Text::Join(names, " > ");
  }

  List<Touchable> Touchables(const List<SeenWidget>& widgets) {
    List<Touchable> found;
    const Vec2 size = Front().Size();
    const Rect screen{0, 0, size.x, size.y};
    for (const SeenWidget& widget : widgets) {
      const Vec2 point = widget.place.Center();
      if (!screen.Contains(point) || !CatchesPointer(*widget.node)) continue;
      const Handle<Node> hit = Front().HitTest(point);
      if (!hit || found.Any([&](const Touchable& each) { return each.node == hit; })) continue;
      const int seen = widgets.FindIndex([&](const SeenWidget& each) { return each.node == hit; });
      found.Add({hit, point, seen >= 0 ? widgets[seen].place : widget.place, static_cast<bool>(hit->Get<TextInput>())});
    }
    // The home table's line-up is no widget: its cards take presses through the camera that shows them, also
    // through a lesson's cover while the lesson points at one of them.
    const Handle<MainCardTable> table = MainCardTable::Instance;
    if (table && table->cam && table->cam->IsActiveInScene() && table->lineUpTouchArea &&
        table->lineUpTouchArea->IsActive()) {
      for (const Handle<CardOnTable>& card : table->GetAllCards()) {
        if (!card || !card->interactable || !card->GetNode()->IsActiveInScene()) continue;
        const Vec3 at = table->cam->WorldToScreen(card->GetNode()->WorldPosition());
        const Vec2 point{at.x, at.y};
        if (!screen.Contains(point)) continue;
        if (table->forceCardClick || !Front().HitTest(point))
          found.Add({card->GetNode(), point, Rect{point.x - 1, point.y - 1, 2, 2}});
      }
    }
    return found;
  }

  Vec2 Anywhere() {
    const Vec2 size = Front().Size();
    return {static_cast<float>(dice_.Between(0, ToInt32(size.x) - 1)),
            static_cast<float>(dice_.Between(0, ToInt32(size.y) - 1))};
  }
  // Mostly one of the things on screen that take a press, those pressed least so far the likeliest, so that the play
  // gets deep into the game.
  Vec2 SomewhereToPress(const List<Touchable>& touchables) {
    if (touchables.Empty() || dice_.Percent(15)) return Anywhere();
    const List<int> weights = touchables.Select(
        [&](const Touchable& each) { return std::max(1, 1000 / (1 + presses_.GetOr(each.node->Path()))); });
    int total = 0;
    for (const int weight : weights) total += weight;
    int roll = dice_.Between(0, total - 1);
    int chosen = 0;
    while (roll >= weights[chosen]) roll -= weights[chosen++];
    presses_.GetOrAdd(touchables[chosen].node->Path()) += 1;
    return touchables[chosen].point;
  }

  void Pointer(Vec2 point, bool down) {
    Front().InjectPointer(point, down);
    Frame();
  }

  // After what the last event saw, which nothing has changed since.
  void Act() {
    if (GetEngine().IsQuitting()) return;
    if (dice_.Percent(kSkilledMovePercent) && PlayBattleMove()) return;
    const List<Touchable> touchables = std::exchange(touchables_, {});
    const int roll = dice_.Between(0, 99);
    if (roll < 58) {
      const Vec2 point = SomewhereToPress(touchables);
      Pointer(point, true);
      Frames(dice_.Between(1, 4));
      Pointer(point, false);
    } else if (roll < 68) {
      const Vec2 point = SomewhereToPress(touchables);
      Pointer(point, true);
      WaitFor(dice_.Between(5, 25) / 10.0f);
      Pointer(point, false);
    } else if (roll < 80) {
      Drag(SomewhereToPress(touchables), dice_.Percent(50) ? Anywhere() : SomewhereToPress(touchables));
    } else if (roll < 85) {
      Type(touchables);
    } else if (roll < 89) {
      Front().InjectBackKey();
      Frames(2);
    } else {
      WaitFor(dice_.Between(5, 50) / 10.0f);
    }
  }

  // In a battle on the player's turn, the move that the best-combination bot would make, made by touch: a hero dragged
  // from the hand to a field card, a field card to the attack or the discard, or the first button of a pop-up. Random
  // presses alone rarely end a battle, and much of the game lies after its end.
  bool PlayBattleMove() {
    const Handle<GameView> view = Scenes::Find<GameView>();
    if (!view || !view->master || !view->ccc || view->waitingForProcess) return false;
    if (Scenes::Find<ReplayController>()) return false;  // a battle played back takes no moves
    const Ref<BattleSnapShot> battle = view->master->battleStatus;
    if (!battle || battle->IsOver) return false;
    const auto at = [&](const std::string& name) -> std::optional<Vec2> {
      const Handle<Node> node = Scenes::FindNode(name);
      return node && node->IsActiveInScene() ? Front().PointOf(*node) : std::nullopt;
    };
    if (battle->currentPopupBox) {
      const std::optional<Vec2> button = at("btn");
      if (!button) return false;
      Pointer(*button, true);
      Pointer(*button, false);
      ++skilledMoves_;
      return true;
    }
    if (!view->ccc->myTurn || view->ccc->IsBlock()) return false;
    const Ref<UserAction> move = BestCombinationBot(*battle);
    if (!move) return false;
    std::optional<Vec2> from, to;
    if (move->Action == "SwapCard") {
      from = at(Format("HandPlace{0}", move->Param2));
      to = at(Format("field{0}", move->Param1));
    } else if (move->Action == "Attack" || move->Action == "Discard") {
      from = at(Format("field{0}", move->Param1));
      to = at(move->Action == "Attack" ? "attackArea" : "discardArea");
    }
    if (!from || !to) return false;
    Drag(*from, *to);
    ++skilledMoves_;
    return true;
  }

  void Drag(Vec2 from, Vec2 to) {
    const int frames = dice_.Between(3, 20);
    for (int frame = 0; frame <= frames; ++frame) {
      Pointer(Lerp(from, to, static_cast<float>(frame) / frames), true);
    }
    if (dice_.Percent(70)) {
      for (int rest = dice_.Between(1, 30); rest > 0; --rest) Pointer(to, true);  // else it is a fling
    }
    Pointer(to, false);
  }

  void Type(const List<Touchable>& touchables) {
    const List<Touchable> fields = touchables.Where([](const Touchable& each) { return each.typesText; });
    if (!fields.Empty()) {
      const Vec2 point = dice_.Pick(fields).point;
      Pointer(point, true);
      Pointer(point, false);
    }
    std::string text;
    for (int letters = dice_.Between(1, 14); letters > 0; --letters) {
      if (dice_.Percent(8)) {
        text += dice_.Pick(kTypedWords);
      } else {
        text += kTypedLetters[dice_.Between(0, static_cast<int>(kTypedLetters.size()) - 1)];
      }
    }
    Front().InjectText(text);
    Frame();
  }

  // The server keeps a record of the new player.
  static bool Known() {
    const Ref<UserInfo> player = GameManager::Instance() ? GameManager::Instance()->user_deprecated : nullptr;
    return player && !player->objectId.empty();
  }

  // The hub with nothing over it.
  static bool HubShown() {
    const Handle<MainMenu> hub = MainMenu::Instance;
    return hub && hub->ready && !TitleScene::IsOn() && hub->GetPopupCount() == 0 && !Scenes::Find<GameView>() &&
           !IsWaitBoxUp() && !hub->IsBattleLoadingShown();
  }
  static bool IsWaitBoxUp() { return !Scenes::FindAll<PacketWaitBox>().Empty() || !Scenes::FindAll<WaitBox>().Empty(); }

  bool CoversScreen(const Rect& place) {
    const Vec2 size = Front().Size();
    return place.Left() <= 1 && place.Bottom() <= 1 && place.Right() >= size.x - 1 && place.Top() >= size.y - 1;
  }

  // What keeps the player from playing, if anything does.
  std::string Blocker(const List<Touchable>& touchables) {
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

  void Observe() {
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

    const List<SeenWidget> widgets = Front().VisibleWidgets();
    touchables_ = Touchables(widgets);
    const List<Touchable>& touchables = touchables_;
    for (const SeenWidget& widget : widgets) {
      if (IsRawTextKey(widget.text) && !rawKeys_.Contains(widget.text))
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

  // The reminder that a call's rewards are its screen's to show comes with nearly every paying call, whoever handles
  // them: printed, it would bury what the monkey is after. Every other error is printed.
  const Log::Hush rewardsReminder_{[](const LogEntry& entry) {
    return entry.level == LogLevel::Error && entry.message.ends_with(GameServerClient::kRewardsReminder);
  }};
  Soak::Dice dice_;
  std::string dataDir_, serverDir_;
  bool grown_ = false;
  int grownAt_ = 0;  // the event at which the player was grown, or 0
  List<std::string> lostData_;
  File::TemporaryFolder scratch_;    // for the server's standard error
  File::TemporaryFolder afterKill_;  // where a killed game's shutdown writes, unseen by the next start
  std::string serverLog_ = scratch_.Path() + "/server-errors.log";
  size_t serverLogRead_ = 0;
  Hearing hearing_;
  std::optional<LocalServer> server_;
  std::optional<Application> game_;

  int event_ = 0;
  double gameSeconds_ = 0;
  double blockedSince_ = 0;
  bool hubShown_ = false;
  int answersToLose_ = 0;
  int answersLost_ = 0;
  int gameRestarts_ = 0, selfQuits_ = 0, serverRestarts_ = 0;
  int skilledMoves_ = 0;
  int exceptions_ = 0;
  int notYet_ = 0;
  Map<std::string, bool> screens_;
  Map<std::string, int> presses_;          // by the path of the node pressed
  List<Touchable> touchables_;             // what the last event left on screen
  Map<std::string, std::string> rawKeys_;  // the text, and where it was first seen
  Map<std::string, Thrown> thrown_;        // by the message up to its first number
  List<std::string> stuck_;
  List<List<LiveCount>> hubVisits_;  // for each run of the game
};

}  // namespace

int RunMonkey(uint64_t seed, int events, const std::string& dataDir, bool grown) {
  const File::TemporaryFolder scratch;
  int result = 0;
  {
    Monkey monkey(seed, dataDir.empty() ? scratch.Path() : dataDir, grown);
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
