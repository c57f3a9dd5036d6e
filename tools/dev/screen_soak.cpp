#include <iostream>

#include "app/startup/application.h"
#include "battle/engine/game_master.h"
#include "battle/engine/in_game_popup_box.h"
#include "battle/model/battle_model.h"
#include "battle/model/battle_seed.h"
#include "battle/model/battle_user.h"
#include "battle/model/card_info_in_battle.h"
#include "battle/model/endless_rule_error.h"
#include "battle/model/game_message.h"
#include "battle/rules/monsters/monster_info.h"
#include "battle/view/scene/game_view.h"
#include "battle/view/widgets/arena_starter.h"
#include "battle/view/widgets/card_place.h"
#include "battle/view/widgets/in_game_popup_view.h"
#include "battle/view/widgets/monster_viewer.h"
#include "battle/view/widgets/user_info_viewer.h"
#include "core/json_binding.h"
#include "core/services/game_settings.h"
#include "data/master/master_data.h"
#include "data/player/user_info.h"
#include "dev/commands.h"
#include "dev/live_match_side.h"
#include "dev/screen_soak_host.h"
#include "dev/soak/bot.h"
#include "dev/soak/soak.h"
#include "platform/device/app_folders.h"
#include "platform/device/preferences.h"
#include "platform/net/http_client.h"
#include "platform/scene/front_end.h"
#include "platform/widgets/controls.h"
#include "ui/framework/load_scene.h"
#include "ui/framework/rewards/tooltip.h"
#include "ui/framework/screen.h"

namespace {

using namespace Soak;

constexpr int kMostMoves = 70;
constexpr int kMostCards = 120;
constexpr float kSecondsForTree = 120;  // of game time; a tree that takes longer hangs
constexpr float kSecondsBeforeClaim = 3;
constexpr float kSecondsForEnd = 30;

// Notes the type of every message that the screen has played, and the cards that a skill has lifted to the middle of
// the board. Such a card stays there until a skill puts it back, which data may never do.
struct ShownTypes : Object, IGameMessageListener {
  List<MessageType> types;
  List<int> lifted;
  void ListenMessage(const Ref<GameMessage>& message) override {
    Note(message->Type);
    if (message->Type == MessageType::Highlight && !lifted.Contains(message->CardID)) lifted.Add(message->CardID);
    if (message->Type == MessageType::UnHighlight) lifted.Remove(message->CardID);
  }
  void Note(MessageType type) {
    if (!types.Contains(type)) types.Add(type);
  }

  // What the engines handed the screen, before it played any of it.
  List<MessageType> sent;
  void NoteSent(const Ref<GameMessage>& message) {
    if (!message) return;
    if (!sent.Contains(message->Type)) sent.Add(message->Type);
    for (const Ref<GameMessage>& child : message->children) NoteSent(child);
  }
};

// An in-battle pop-up plays the children of a message meant for it itself, and the screen's listeners hear only that
// message. What lies below it is noted as it goes in, since the pop-up may take the children out as it plays them.
struct ShownInPopups : Object, IGameMessageListener {
  Ref<ShownTypes> shown;
  Handle<GameView> view;
  void ListenMessage(const Ref<GameMessage>& message) override {
    if (view && view->childPopups.GetOr(message->ActorID)) NoteBelow(message);
  }
  void NoteBelow(const Ref<GameMessage>& message) {
    for (const Ref<GameMessage>& child : message->children) {
      if (!child) continue;
      shown->Note(child->Type);
      NoteBelow(child);
    }
  }
};

struct Failure : Error {
  using Error::Error;
};

// One battle of the soak, played through the battle screen by the bot, with hovers and tooltips in between.
class ScreenBattle {
 public:
  ScreenBattle(uint64_t seed, Engine& engine, SoakHost& host, const Ref<ShownTypes>& shown)
      : scenario_(Run::WorldOf(seed), Run::ModeOf(seed), seed),
        match_(scenario_.Start()),
        bot_(seed),
        dice_(~seed),
        engine_(engine),
        host_(host),
        shown_(shown) {}

  ~ScreenBattle() {
    try {
      if (view_) view_->Close();
      engine_.StepFor(1);
    } catch (const std::exception& error) {
      std::cout << "the battle screen failed to close: " << error.what() << "\n";
    }
  }

  // Gives the number of actions the engine accepted and the battle's digest.
  std::pair<int, uint64_t> Play() {
    const Ref<GameMaster> master = match_.engines[0];
    // The player whom the screens see, and whom the server's replies change: the seed must stay as it was dealt for the
    // replay. The player's own calls, a crash report say, go out under the login.
    host_.user = CopyGraph(*scenario_.seeds[0]->userInfo, &ClassOf<MasterData>()).Cast<UserInfo>();
    host_.user->backendUserObjectId = host_.serverPlayer->backendUserObjectId;
    const auto opened = New<Handle<GameView>>();
    ClientUtil::LoadScene<GameView>(
        "Battle2",
        [opened, master](Handle<GameView> screen) {
          *opened = screen;
          screen->Init(master, true, false, false, false);
        },
        host_.hub);
    engine_.StepFor(0.5f);
    view_ = *opened;
    if (!view_) throw Failure("the battle screen did not open");
    shown_->lifted.Clear();
    view_->messageListeners.Add(shown_);
    const auto inPopups = New<ShownInPopups>();
    inPopups->shown = shown_;
    inPopups->view = view_;
    view_->preMessageListeners.Add(inPopups);
    if (match_.referee) {
      live_ = view_->GetNode()->Add<LiveMatchSide>();
      live_->Init(match_.referee, view_, SideOnScreen());
      live_->heard = [shown = shown_](const Ref<GameMessage>& message) { shown->NoteSent(message); };
    }

    for (int move = 0; move < kMostMoves && GoesOn(); ++move) {
      if (dice_.Percent(30)) Hover();
      if (dice_.Percent(20)) Tooltip();
      const Ref<UserAction> action = dice_.Percent(10) ? bot_.Junk(match_) : bot_.NextMove(match_);
      if (action->Action == "ActBattleEnd" && dice_.Percent(50) && LeaveByTheDefeatBox()) break;
      const int before = Accepted();
      try {
        Send(action);
      } catch (const EndlessRuleError&) {
        // The data went round in circles and the engine stopped it, as the headless soak expects now and then.
        view_->singlePlayMsgQueue.Clear();
        ++runaways;
        break;
      }
      PlayOut(Format("{0} {1} {2}", action->Action, action->Param1, action->Param2));
      if (Accepted() > before) ++accepted_;
    }
    PlayEnd();
    RequireReplayAgrees();
    return {accepted_, match_.Digest()};
  }

  int runaways = 0;
  int leftByTheBox = 0;
  int rebuiltAfterUnbuilt = 0;  // trees after which a part not built yet had left the board behind

 private:
  bool GoesOn() const { return !match_.IsOver() && match_.EngineToMove()->User()->cardinfos.Count() <= kMostCards; }

  // The first player's, whose screen this is in a live match; the other player's device is not there.
  std::string SideOnScreen() const { return match_.engines[0]->User()->objectId; }

  // An action of the player on screen goes through the screen. The other player's reaches the referee as the room
  // hands it on, and the screen shows what it means for this side.
  void Send(const Ref<UserAction>& action) {
    if (!live_ || action->UserId == SideOnScreen()) {
      view_->SendUserAction(action);
      for (const Ref<GameMessage>& tree : view_->singlePlayMsgQueue) shown_->NoteSent(tree);
      return;
    }
    live_->Action(action);
  }

  // The log that replays the battle: one engine's own, or the referee's of a live match.
  const List<Ref<UserAction>>& Log() const { return live_ ? live_->log : match_.engines[0]->battleStatus->userActions; }
  int Accepted() const { return Log().Count(); }

  // In a live match a tree is a whole answer of the referee: the engine holds its end before any of its messages for
  // this side has played, so the board is compared once they all have.
  bool Playing() const { return view_->waitingForProcess || (live_ && live_->Busy()); }
  bool Queued() const { return !view_->singlePlayMsgQueue.Empty() || (live_ && live_->Busy()); }
  bool Idle() const { return !Playing() && !Queued(); }

  // Steps the clock until no tree plays and none waits, and checks the board after each tree.
  void PlayOut(const std::string& after) {
    bool wasPlaying = Playing();
    for (float waited = 0; waited < kSecondsForTree; waited += FrameClock::kFixedStep) {
      // A tree that waits for nothing starts and ends within one step; one whose type is blocked has not started.
      const bool wasQueued = Queued() && view_->blockedMessages.Empty();
      engine_.StepFor(FrameClock::kFixedStep);
      // An arena run's opening panel waits for the player to go on.
      if (view_ && view_->arenaStarter && view_->arenaStarter->nextBtn->IsActive()) view_->arenaStarter->OnNext();
      const bool playedAtOnce = wasQueued && !Queued() && view_->blockedMessages.Empty();
      if (!Playing() && (wasPlaying || playedAtOnce)) {
        ++trees_;
        RequireBoardMatchesEngine(after);
      }
      wasPlaying = Playing();
      if (!view_) throw Failure("the battle screen closed itself during " + after);
      if (Idle()) return;
    }
    throw Failure(Format("the screen hung for {0} s after {1}", kSecondsForTree, after));
  }

  // An ended battle goes on as a player's does: the screen opens the mode's result screen, which tells the local
  // server and takes its answer, and the boxes that come of it are tapped away.
  void PlayEnd() {
    if (!match_.IsOver()) return;
    for (float waited = 0; waited < kSecondsForEnd; waited += FrameClock::kFixedStep) {
      engine_.StepFor(FrameClock::kFixedStep);
      host_.TapAwayBoxes();
      if (!view_ || view_->sceneClosed) return;
      // A result screen may wait a moment before it claims.
      if (waited >= kSecondsBeforeClaim && Http::PendingCount() == 0) return;
    }
    throw Failure(Format("the end of the battle did not play out in {0} s", kSecondsForEnd));
  }

  // A fallen player may leave by the defeat box, for the map or to try again, instead of giving up on the board. The
  // box tells the server of the defeat itself, and the screen closes. Gives false when no box is open.
  bool LeaveByTheDefeatBox() {
    const Ref<InGamePopupBox> box = match_.engines[0]->battleStatus->currentPopupBox;
    const Handle<DefeatPopup> popup = box ? view_->childPopups.GetOr(box->ID).As<DefeatPopup>() : nullptr;
    if (!box.Is<IGPB_DefeatPopup>() || !popup || !popup->GetNode()->IsActive()) return false;
    const Handle<Button> button = dice_.Percent(50) ? popup->homeBtn : popup->retryBtn;
    if (!button || !button->GetNode()->IsActive()) return false;
    const int clearedBefore = host_.progressCleared;
    button->OnClick();
    for (float waited = 0; waited < kSecondsForEnd; waited += FrameClock::kFixedStep) {
      engine_.StepFor(FrameClock::kFixedStep);
      host_.TapAwayBoxes();
      if (!view_ || view_->sceneClosed) break;
    }
    if (view_ && !view_->sceneClosed)
      throw Failure(Format("the battle screen stayed open {0} s after the defeat box was left", kSecondsForEnd));
    // The box drops the saved battle once the server has answered.
    if (host_.progressCleared == clearedBefore)
      throw Failure("the defeat box closed the battle before the server answered");
    ++leftByTheBox;
    return true;
  }

  // A held card over another place, or the myth card over a hand place, and then let go of.
  void Hover() {
    if (!view_ || view_->waitingForProcess || match_.IsOver()) return;
    const Ref<BattleSnapShot> state = match_.engines[0]->battleStatus;
    if (!state->Started || state->currentPopupBox || state->hand.Empty()) return;
    if (state->myth != EMPTY_ID && dice_.Percent(25)) {
      view_->PreviewMythCardOnHand(dice_.Between(0, state->hand.Count() - 1));
    } else {
      const int hand = FIELD_SIZE + dice_.Between(0, state->hand.Count() - 1);
      const int field = dice_.Between(0, FIELD_SIZE - 1);
      dice_.Percent(50) ? view_->SwapPreview(hand, field) : view_->SwapPreview(field, hand);
    }
    engine_.StepFor(dice_.Between(1, 20) * FrameClock::kFixedStep);
    view_->RollbackCombination();
    view_->CancelPreview(0.15f);
    engine_.StepFor(0.2f);
  }

  // A press on one of the screen's tooltip buttons, held for a moment.
  void Tooltip() {
    if (!view_) return;
    List<Handle<TooltipBtn>> buttons = view_->GetNode()->GetAllInChildren<TooltipBtn>();
    if (buttons.Empty()) return;
    const Handle<TooltipBtn> button = dice_.Pick(buttons);
    button->OnPress(true);
    engine_.StepFor(dice_.Between(1, 30) * FrameClock::kFixedStep);
    if (button) button->OnPress(false);
    engine_.StepFor(FrameClock::kFixedStep);
  }

  // The cards, the monsters in play and the player's hit points on screen against the engine's.
  void RequireBoardMatchesEngine(const std::string& after) {
    const bool metUnbuilt = NotYetReached() != notYetChecked_;
    notYetChecked_ = NotYetReached();
    std::string difference = BoardDifference();
    if (difference.empty()) return;
    // A part that is not built yet may well leave the board behind the engine, a card that it should have made
    // without a view, say, which is no fault of the rest. The board is shown afresh as the engine holds it, and what
    // follows is compared as before.
    if (metUnbuilt) {
      ++rebuiltAfterUnbuilt;
      view_->ForceUpdateBattleScene();
      difference = BoardDifference();
      if (difference.empty()) return;
      throw Failure(Format("after tree {0} ({1}), rebuilt: {2}", trees_, after, difference));
    }
    throw Failure(Format("after tree {0} ({1}): {2}", trees_, after, difference));
  }

  // The first thing that the board shows otherwise than the engine holds it; empty when there is none.
  std::string BoardDifference() const {
    const Ref<GameMaster> master = match_.engines[0];
    const Ref<BattleSnapShot> state = master->battleStatus;
    for (const Ref<CardInfoInBattle> card : master->User()->cardinfos) {
      if (!view_->cardMap.GetOr(card->ID)) return Format("no view of card {0}", card->ID);
    }
    // A player who dies in the middle of an attack is asked whether to go on with the cards where the attack left
    // them: going on lays the whole board out again, and giving up ends the battle.
    for (int slot = 0; !master->User()->Dead && slot < state->field.Count() && slot < view_->fieldPlaces.Count();
         ++slot) {
      const Handle<CardViewer> card = view_->cardMap.GetOr(state->field[slot]);
      if (!card || !view_->fieldPlaces[slot] || shown_->lifted.Contains(state->field[slot])) continue;
      if (!card->GetNode()->IsInside(view_->fieldPlaces[slot]->GetNode()))
        return Format("card {0} is not on field slot {1} but under {2}", state->field[slot], slot,
                      card->GetNode()->Parent() ? card->GetNode()->Parent()->Name() : "nothing");
    }
    for (const Ref<MonsterInfo> monster : master->UntreatedMonsters()) {
      const Handle<MonsterViewer> shown = view_->monsterMap.GetOr(monster->ID);
      if (!shown) return Format("no view of monster {0}", monster->ID);
      if (shown->currentHP != monster->CurrentHP)
        return Format("monster {0} shows {1} hit points, not {2}", monster->ID, shown->currentHP, monster->CurrentHP);
    }
    const Ref<BattleUser> player = master->User();
    if (view_->userInfo && view_->userInfo->currentHP != player->currentHP)
      return Format("the player shows {0} hit points, not {1}", view_->userInfo->currentHP, player->currentHP);
    return "";
  }

  // The log that the screen made, applied to an engine that never saw a screen.
  void RequireReplayAgrees() const {
    const Match replayed = scenario_.Start();
    try {
      // One at a time, as the server checks a claim: after the end it takes only the screen's own "ActBattleEnd".
      for (const Ref<UserAction>& action : Log()) {
        if (replayed.IsOver() && action->Action != "ActBattleEnd") {
          throw Failure("the screen logged an action after the end: " + action->Action);
        }
        if (replayed.Replay(Util::SerializeJson(List<Ref<UserAction>>{action})) != 1) {
          throw Failure("the replay refused an action that the screen took: " + action->Action);
        }
      }
    } catch (const EndlessRuleError&) {
      if (runaways == 0) throw Failure("the replay ran away and the battle on screen did not");
    }
    if (replayed.Digest() != match_.Digest())
      throw Failure("the battle on screen parted from its replay: " + match_.FirstDifference(replayed));
  }

  const Scenario scenario_;
  const Match match_;
  Bot bot_;
  Dice dice_;
  Engine& engine_;
  SoakHost& host_;
  Ref<ShownTypes> shown_;
  Handle<GameView> view_;
  Handle<LiveMatchSide> live_;           // [optional] a live match
  int notYetChecked_ = NotYetReached();  // as it stood when the board was last compared
  int accepted_ = 0;
  int trees_ = 0;
};

// What the soak's battles came to, counted as they are played.
struct ScreenTally {
  int played = 0, failed = 0, runaways = 0, unbuilt = 0, leftByTheBox = 0;
  int64_t actions = 0;
  uint64_t digest = 0;
  Map<std::string, int> errorsLogged;  // by their text up to the first number
};

// A hub with nothing on it, for the battles to open over and close back to.
Ref<Scene> OpenSoakHub(Engine& engine, SoakHost& host) {
  const Ref<Scene> hubScene = Scenes::LoadText(
      R"(<Scene name="SoakHub"><SoundManager/><PoolManager/><UIRoot sortingLayer="Background"/></Scene>)");
  host.hub = hubScene->Roots().Last()->Add<SoakHub>();
  host.hub->Open(nullptr);
  engine.StepFor(0.1f);
  host.Connect(engine);
  return hubScene;
}

// Plays the seed's battle on the screen; a failure, or an exception that was logged, is printed and counted.
void PlayOnScreen(uint64_t seed, Engine& engine, SoakHost& host, const Ref<ShownTypes>& shown, ScreenTally& tally) {
  ++tally.played;
  const Log::Capture log;
  std::string problem;
  try {
    ScreenBattle battle(seed, engine, host, shown);
    const auto [accepted, battleDigest] = battle.Play();
    tally.actions += accepted;
    tally.digest += battleDigest;
    tally.runaways += battle.runaways;
    tally.leftByTheBox += battle.leftByTheBox;
    tally.unbuilt += battle.rebuiltAfterUnbuilt;
  } catch (const std::exception& error) {
    problem = error.what();
  }
  const int thrown = log.entries.FindIndex([](const LogEntry& entry) { return entry.level == LogLevel::Exception; });
  if (problem.empty() && thrown >= 0)
    problem = "an exception was logged: " + log.entries[thrown].message + "\n" + log.entries[thrown].stackTrace;
  for (const LogEntry& entry : log.entries) {
    if (entry.level != LogLevel::Error) continue;
    const std::string text = entry.message.substr(0, entry.message.find_first_of("0123456789"));
    tally.errorsLogged.Set(text, tally.errorsLogged.GetOr(text) + 1);
  }
  if (!problem.empty()) {
    ++tally.failed;
    std::cout << Format("seed {0} ({1}): {2}\n", seed, Run::ModeOf(seed), problem) << std::flush;
  }
}

void PrintScreenTally(const ScreenTally& tally, const ShownTypes& shown, const SoakHost& host,
                      const List<std::string>& notBuilt) {
  List<std::string> unseen, sentUnseen;
  for (const MessageType type : EnumValues<MessageType>()) {
    if (!shown.types.Contains(type)) unseen.Add(EnumName(type));
    if (!shown.types.Contains(type) && shown.sent.Contains(type)) sentUnseen.Add(EnumName(type));
  }
  // Errors, unlike exceptions, are what the screen says of data that it cannot show, such as a missing figure.
  for (const auto& [text, count] : tally.errorsLogged) std::cout << "logged " << count << " times: " << text << "\n";
  for (const auto& [text, count] : host.boxesShown)
    std::cout << "boxes tapped away " << count << " times: " << text << "\n";
  std::cout << "defeats left by the defeat box: " << tally.leftByTheBox << "\n";
  std::cout << "parts not built yet that the screen met: " << Text::Join(notBuilt, ", ") << "\n";
  std::cout << "trees after which such a part left the board behind, rebuilt: " << tally.unbuilt << "\n";
  std::cout << "message types never shown (" << unseen.Count() << "): " << Text::Join(unseen, ", ") << "\n";
  // Of those, the ones that an engine did hand the screen: it dropped them, or a routine took them out unplayed.
  std::cout << "of them sent to the screen (" << sentUnseen.Count() << "): " << Text::Join(sentUnseen, ", ") << "\n";
  std::cout << Format("screen battles {0} actions {1} failures {2} runaways {3} digest {4:x16}", tally.played,
                      tally.actions, tally.failed, tally.runaways, static_cast<int64_t>(tally.digest))
            << std::endl;
}

}  // namespace

int ScreenSoak(int battles, uint64_t firstSeed) {
  SkillIndex::CheckAgainstWalk(true);
  const AppFolders::Temporary install;
  LoadBuiltInTexts();
  Preferences::Reload();
  GameSettings::Load();
  Engine engine;
  SoakHost host;  // lets go of the hub while the engine lives
  const std::unique_ptr<FrontEnd> frontEnd = OpenFrontEnd(engine, {.title = "Soak", .headless = true});
  const Ref<Scene> hubScene = OpenSoakHub(engine, host);

  const auto shown = New<ShownTypes>();
  ScreenTally tally;
  std::optional<uint64_t> installedWorld;
  List<std::string> notBuilt;
  const Log::Listener unbuiltParts([&notBuilt](const LogEntry& entry) {
    if (entry.message.starts_with("not built yet: ")) notBuilt.Add(entry.message.substr(15));
  });
  for (uint64_t seed = firstSeed; seed < firstSeed + battles; ++seed) {
    const World world = Run::WorldOf(seed);
    if (installedWorld != world.seed) {
      world.Install();
      installedWorld = world.seed;
    }
    PlayOnScreen(seed, engine, host, shown, tally);
  }
  PrintScreenTally(tally, *shown, host, notBuilt);
  return tally.failed == 0 ? 0 : 1;
}
