/*
 * Drives duels between players for the tests: touches go in through the driver, and the outcome is
 * read from the scene, the room's state and the server's database files. Match() ties the helpers
 * together, looking the match screen up afresh at each use because the screen may close or the
 * game start again in between. The usual order is OpenDuels, a search, AcceptTheMatch, then
 * PlayMatch; SeekBesideASecondGame covers that path up to the search. KillGame and
 * RestartUntilTheSeatIsTakenBack interrupt a match on the game's side or the server's, and Wire
 * and KeptMoves give the moves to compare before and after. Settings such as the clock and the
 * bot's delay are fields that must be set before StartServer.
 */
#include "app/road/pvp_road.h"

#include "app/hub/main_menu.h"
#include "base/format.h"
#include "base/json.h"
#include "battle/engine/game_master.h"
#include "battle/model/battle_seed.h"
#include "battle/model/battle_user.h"
#include "battle/model/card_info.h"
#include "battle/model/card_info_in_battle.h"
#include "battle/view/scene/game_view.h"
#include "battle/view/widgets/card_control_center.h"
#include "battle/view/widgets/card_place.h"
#include "battle/view/widgets/card_viewer.h"
#include "core/rooms/room_states.h"
#include "data/client/rankings/pvp_season.h"
#include "data/client/rooms/lobby_connection.h"
#include "data/client/rooms/room_client.h"
#include "data/master/master_card.h"
#include "data/master/master_table.h"
#include "data/player/arena_deck.h"
#include "data/player/pvp_records.h"
#include "data/player/user_info.h"
#include "dev/duel_by_touch.h"
#include "features/meta/social/chat/change_channel_popup.h"
#include "features/online/pvp/arena/pvp_arena_card_holder.h"
#include "features/online/pvp/arena/pvp_arena_deck_maker.h"
#include "features/online/pvp/pvp_popups.h"
#include "features/online/pvp/pvp_scene.h"
#include "features/online/pvp/sparring/pvp_training_page.h"
#include "platform/device/child_process.h"
#include "platform/render/draw_queue.h"
#include "platform/scene/front_end.h"
#include "platform/scene/scene.h"
#include "platform/widgets/input.h"
#include "platform/widgets/label.h"
#include "platform/widgets/sprite.h"
#include "server/store/database.h"
#include "ui/framework/characters/sprite_animation.h"
#include "ui/framework/rewards/item_box.h"
#include "ui/widgets/cards/card_viewer_simple.h"
#include "ui/widgets/cards/skill_box.h"

PvPRoad::PvPRoad() {
  // Set ahead of StartServer, so that the server starts with this clock.
  serverClock = "2026-12-30T12:00:00Z";
  StartServer();
}

namespace {

// Where the first thing drawn of the node or of what stands below it lies in the drawing order, back to front; -1
// when nothing of it is drawn.
int DrawnAt(const DrawQueue& queue, const Node& node) {
  const std::span<const DrawQueue::Item> items = queue.Items();
  for (size_t i = 0; i < items.size(); ++i) {
    // Climbing from the drawn item to the root finds the given node whether it was drawn itself or
    // through a child. Items run back to front, so the first hit is the rearmost part of the node.
    for (const Node* at = items[i].node; at; at = at->Parent().Get()) {
      if (at == &node) return static_cast<int>(i);
    }
  }
  return -1;
}

}  // namespace

// The figures of the match stand on the landscape, not behind it, and the nexus's hit points, written over the
// nexus, stay clear of the turn's time.
void PvPRoad::ExpectTheGroundInSight(const std::string& when) {
  // Without a match, a board of the player's or a nexus on show there is nothing to check, and the
  // method returns without a failure. PlayMatch can therefore call it before every move.
  const Handle<GameView> view = Match() ? Match()->mapGameViews.GetOr(Player()->objectId) : nullptr;
  if (!view || !view->nexusObj || !view->nexusObj->GetNode()->IsActiveInScene()) return;
  DrawQueue queue;
  queue.Collect();
  // The rearmost part of the nexus is compared with the rearmost part of the landscape. A nexus
  // that is active but not drawn answers -1, which is greater than no index, so it fails here as
  // well.
  EXPECT_GT(DrawnAt(queue, *view->nexusObj->GetNode()), DrawnAt(queue, *view->backGroundImg->GetNode()))
      << "the nexus in front of its landscape, " << when;
  for (const auto& [index, inhibitor] : view->inhibitorObjs) {
    if (!inhibitor || !inhibitor->GetNode()->IsActiveInScene()) continue;
    EXPECT_GT(DrawnAt(queue, *inhibitor->GetNode()), DrawnAt(queue, *view->backGroundImg->GetNode()))
        << "inhibitor " << index << " in front of its landscape, " << when;
  }
  // Both places stay empty unless the label is seen with text; the overlap is judged when both
  // were found.
  std::optional<Rect> hitPoints, time;
  for (const SeenWidget& seen : game->GetFrontEnd().VisibleWidgets()) {
    if (seen.text.empty()) continue;
    if (seen.node == view->nexusHP->GetNode()) hitPoints = seen.place;
    if (seen.node == view->remainTimeText->GetNode()) time = seen.place;
  }
  if (hitPoints && time) {
    EXPECT_FALSE(hitPoints->Overlaps(*time)) << "the nexus's " << view->nexusHP->GetText() << " over the time "
                                             << view->remainTimeText->GetText() << ", " << when;
  }
}

void PvPRoad::PlayMatch(int moves) {
  // The callback runs before each move, with a count that starts at 0 in every call. A caller that
  // plays one move at a time thus takes the "pvp-match" shot each time.
  const bool over = PlayDuelByTouch(*driver, moves, [this](int move) {
    if (move == 0) Shot("pvp-match");
    ExpectTheGroundInSight(Format("before move {0}", move));
    ExpectNoNotYet("the match");
  });
  ExpectNoNotYet("the match");
  // Running out of moves is a failure for a whole match alone: PlayMatch(3) may well return with
  // the match still going on. FAIL leaves this method, not the test that called it.
  if (moves >= 400 && !over) FAIL() << "the match did not end in " << moves << " moves";
}

void PvPRoad::HoldAHeroOfTheOtherBoard() {
  const std::string me = Player()->objectId;
  // With one board missing, the choice between gv1 and gv2 below could come out null.
  driver->WaitUntil([] { return Match() && Match()->mapGameViews.Count() == 2; }, "both boards");
  const Handle<GameView> mine = Match()->mapGameViews.GetOr(me);
  const Handle<GameView> other = Match()->gv1 == mine ? Match()->gv2 : Match()->gv1;
  ASSERT_TRUE(mine && other && other != mine);
  const Handle<PvPArenaCardHolder> holder = other->ccc->fields[0]->GetInChildren<PvPArenaCardHolder>();
  ASSERT_TRUE(holder);
  // Their board in view, at rest, with a hero standing on the place.
  const auto inSight = [&] {
    // A board slides across as turns change, so x == 0 means that it has come to rest. An empty
    // currentTurn is ruled out first, since it would also differ from the player's id.
    return Match()->pvp && !Match()->pvp->currentTurn.empty() && Match()->pvp->currentTurn != me &&
           other->GetNode()->LocalPosition().x == 0 && bool(holder->GetInChildren<CardViewer>());
  };
  // On the player's own turn one move is played to bring the turn round; otherwise time passes. If
  // all 3000 passes wait, that makes 3000 x 0.02 = 60 seconds. The match is looked up again on
  // each pass, as it may end or close meanwhile.
  for (int wait = 0; wait < 3000 && Match() && !Match()->over && !inSight(); ++wait) {
    if (Match()->pvp && Match()->pvp->currentTurn == me) {
      PlayMatch(1);
    } else {
      driver->Wait(0.02f);
    }
  }
  // The loop also ends when the match is over or the passes run out, and then there may be no hero
  // to read below.
  ASSERT_TRUE(Match() && !Match()->over && inSight()) << "the other player's turn, its hero in view";
  const Ref<CardInfoInBattle> hero = holder->GetInChildren<CardViewer>()->cib();
  driver->Grab("field0");
  EXPECT_EQ(Input::Pressed(), holder->GetNode()) << "the press is the holder's, not the place's";
  EXPECT_EQ(holder->GetNode()->LocalScale().x, PvPArenaCardHolder::kPressedScale);
  const Handle<MainMenu> hub = MainMenu::Instance;
  EXPECT_TRUE(hub->SkillViewer->GetNode()->IsActive());
  // The expected figures come from a card made anew from the hero's master id, not from the hero's
  // state in the battle.
  const Ref<CardInfo> highest = CardInfo::CreateMockCardInfo(0, hero->MasterCardID, -1, -1, true);
  EXPECT_EQ(hub->StatViewer->attack->GetText(), FormatValue(highest->BaseATK(), "0"));
  EXPECT_EQ(hub->StatViewer->health->GetText(), FormatValue(highest->BaseHTH(), "0"));
  Shot("arena-other-held");
  driver->LetGo();
  EXPECT_FALSE(hub->SkillViewer->GetNode()->IsActive()) << "let go, the box goes";
  EXPECT_EQ(holder->GetNode()->LocalScale().x, 1);
  // Its hand is not the player's to lift: a press there is the holder's, which shows the hero's box and lifts nothing.
  // The bot plays its hand out on its turn, so the press waits for a turn's draw.
  const auto heldInHand = [&] {
    // The first place of the hand that holds a card, or a negative index when the hand is empty;
    // handInSight relies on that sign.
    return other->ccc->hands.FindIndex([](const Handle<HandCardPlace>& place) {
      const Handle<PvPArenaCardHolder> in = place ? place->GetInChildren<PvPArenaCardHolder>() : nullptr;
      return in && in->GetInChildren<CardViewer>();
    });
  };
  const auto handInSight = [&] {
    return Match()->pvp && !Match()->pvp->currentTurn.empty() && Match()->pvp->currentTurn != me &&
           other->GetNode()->LocalPosition().x == 0 && heldInHand() >= 0;
  };
  for (int wait = 0; wait < 3000 && Match() && !Match()->over && !handInSight(); ++wait) {
    if (Match()->pvp && Match()->pvp->currentTurn == me) {
      PlayMatch(1);
    } else {
      driver->Wait(0.02f);
    }
  }
  ASSERT_TRUE(Match() && !Match()->over && handInSight()) << "the other player's turn, a hero in its hand";
  // Looked up after the wait, because the hand changes while the bot plays.
  const int held = heldInHand();
  const Handle<Node> place = other->ccc->hands[held]->GetNode();
  ASSERT_TRUE(driver->IsVisible(place->Name()));
  const Handle<PvPArenaCardHolder> inHand = place->GetInChildren<PvPArenaCardHolder>();
  // Read before the press, so the expectation does not depend on anything the press changes.
  const Ref<CardInfo> drawn =
      CardInfo::CreateMockCardInfo(0, inHand->GetInChildren<CardViewer>()->cib()->MasterCardID, -1, -1, true);
  driver->Grab(place->Name());
  // The touch goes by the place's name, so this also proves that the name led to the other board's
  // hand.
  EXPECT_EQ(Input::Pressed(), inHand->GetNode()) << "the press on the other hand is its holder's";
  // The board's control center must not have begun a press of its own, which would be the start of
  // lifting the card.
  EXPECT_EQ(other->ccc->GetPressState(), PressState::Nothing);
  EXPECT_TRUE(hub->SkillViewer->GetNode()->IsActive());
  EXPECT_EQ(hub->StatViewer->attack->GetText(), FormatValue(drawn->BaseATK(), "0"));
  EXPECT_EQ(hub->StatViewer->health->GetText(), FormatValue(drawn->BaseHTH(), "0"));
  Shot("arena-other-hand-held");
  driver->LetGo();
  EXPECT_FALSE(hub->SkillViewer->GetNode()->IsActive()) << "let go, the hand's box goes";
  EXPECT_EQ(inHand->GetNode()->LocalScale().x, 1);
}

Dict PvPRoad::FoughtSeason(int season) {
  return {
      {"Season", season},           {"PvPPoint", 1890}, {"Win", 4321}, {"Lose", 1234}, {"InhibitorDestroyCount", 98765},
      {"Owner", Player()->objectId}};
}

// Picks the first hero in the master table that the player lacks and that some deck slot accepts,
// then quits the game and writes the card and the deck into the server's store. The game is not
// launched again here.
int PvPRoad::SeedSecondDeck() {
  const std::string player = Player()->objectId;
  int hero = 0;
  int slot = DECK_SLOT_COUNT;
  for (const Ref<MasterCard>& row : MasterTable::Instance().MasterCard) {
    // A hero already owned would not be new to the collection.
    if (!row || Player()->allCards.Any([&](const Ref<CardInfo>& card) { return card->MasterCardID == row->ID; }))
      continue;
    const Ref<CardInfo> card = CardInfo::CreateMockCardInfo(-1, row->ID, 1, 0);
    if (card->tier() >= MYTH_TIER || card->IsWildCard()) continue;
    // The loop has no body: it steps past slots that refuse the card and stops at the first that
    // takes it, or at DECK_SLOT_COUNT when none does.
    for (slot = 0; slot < DECK_SLOT_COUNT && card->CheckInvalidCardIndex(slot);) ++slot;
    if (slot == DECK_SLOT_COUNT) continue;
    // Set once a slot is found, so a hero other than 0 also means that slot is a valid index.
    hero = row->ID;
    break;
  }
  // Returns before Quit, with the game still running and nothing written.
  if (hero == 0) return 0;
  int next = 0;
  // One above the highest card ID in use: IDs 0, 1 and 4 give 5, and an empty collection gives 0.
  for (const Ref<CardInfo>& card : Player()->allCards) next = std::max(next, card->ID + 1);
  // All that is needed from Player() has been copied by now, since the player's data goes with the
  // game.
  Quit();
  Database store(serverFolder.Path() + "/vorendal.sqlite");
  const Dict card{{"objectId", "seededSparrer"}, {"ID", next}, {"MasterCardID", hero}, {"Level", 1}};
  store.Run("INSERT INTO belongings VALUES (?, 'allCards', ?, ?)", player, ToText(next), ToJson(Value(card)));
  SeedPlayer([&](Dict& profile) {
    // The trip through JSON makes a copy of its own, so changing the slot leaves the first deck as
    // it was.
    const Value deck = ParseJson(ToJson(profile["BattleSetting"][0]));
    // A deck lists the cards' own IDs, not master ids: with next 5 and slot 2, CardList[2] becomes
    // 5.
    deck.AsMap()["CardList"].AsList()[slot] = Value(next);
    profile["BattleSetting"].AsList().Add(deck);
  });
  return hero;
}

Ref<BattleSeed> PvPRoad::AcceptTheMatch(int seconds) {
  // Timed on the wall's clock, because a second game runs at its own pace, whatever this game's
  // clock says. No offer in time gives null, which callers must check.
  if (!WaitInRealTime([this] { return driver->IsVisible("PvPMatchedPopup/accept"); }, seconds)) return nullptr;
  Tap("PvPMatchedPopup/accept");
  // The other side is found by its id differing from the player's, so both seeds must be there
  // first.
  driver->WaitUntil([] { return Match() && Match()->started && Match()->seeds.Count() == 2; }, "the match");
  const std::string me = Player()->objectId;
  return Match()->seeds.Find([&](const Ref<BattleSeed>& seed) { return seed->userInfo->objectId != me; });
}

void PvPRoad::OpenDuels(bool newSeason) {
  Tap("mapBtn");
  driver->Wait(2);
  Tap("PvP");
  // Pass false for a player who already has a record of the running season: no greeting opens
  // then, and the wait would find none.
  if (newSeason) {
    driver->WaitFor("PvPNewSeasonPopup/ok");
    Tap("PvPNewSeasonPopup/ok");
  }
}

void PvPRoad::ExpectTheChannelBoxPutAwayByTheHubsBackButton() {
  Tap("changeChannel");
  // The sparring lobby must already be open, as the page is used without a check.
  const Handle<ChangeChannelPopup> box = Scenes::Find<PvPTrainingPage>()->changeChannelPopup;
  driver->WaitUntil([&] { return box->IsOpen(); }, "the channel's box");
  driver->Wait(0.5f);
  EXPECT_FALSE(box->GetNode()->FindDeep("close")) << "a close of its own besides the hub's back button";
  ExpectTheHubsBackButtonAlone(box->GetNode(), "the channel's box");
  Shot("pvp-training-channel");
  Tap("inputBox");
  driver->Wait(0.5f);
  EXPECT_FALSE(driver->IsFree("changeChannel")) << "the lobby under the raised box";
  Shot("pvp-training-channel-typing");
  Tap("backBtn");
  driver->WaitUntil([&] { return !box->IsOpen(); }, "the channel's box to close");
  EXPECT_TRUE(Scenes::Find<PvPTrainingPage>()) << "the lobby stays";
}

void PvPRoad::OpenPvPMenu(bool newSeason) {
  OpenDuels(newSeason);
  Tap("arenaTab");
  driver->WaitFor("arenaRun");
}

std::unique_ptr<ChildProcess> PvPRoad::SeekBesideASecondGame(const std::string& script) {
  // The constructor has already started a server with the default delay, so it is stopped and
  // started again for the new one to count.
  server.reset();
  pvpBotAfterMs = 120'000;
  StartServer();
  // Started ahead of this game's own first start, so that both newcomers make their way at the
  // same time.
  auto other = StartSecondGame("Ash", script);
  FirstStart();
  OpenDuels();
  driver->WaitFor("enter");
  EXPECT_TRUE(PvPPage::GetCurPvPSeason()->IsDuaringSeason()) << "the server's clock stands in a season";
  Tap("enter");
  // Returns as soon as the search runs, before any offer; the caller goes on with AcceptTheMatch
  // and keeps the other process.
  driver->WaitUntil([] { return LobbyConnection::Searching(); }, "the lobby");
  return other;
}

void PvPRoad::DraftByTouch(int picks) {
  for (int pick = 0; pick < picks; ++pick) {
    driver->WaitUntil(
        [] {
          const auto maker = Scenes::Find<PvPArenaDeckMaker>();
          // A closed deck maker also ends the wait, since the draft may finish before the picks
          // asked for are made.
          return !maker || (Ready(*maker) && !maker->selectAnimPlaying);
        },
        "the pick's groups");
    if (!Scenes::Find<PvPArenaDeckMaker>()) return;
    const int before = ArenaDeck::Filled(*Player()->PvPArenaDeckInfo);
    Tap("group0/candidate");
    Tap("pick");
    driver->WaitUntil(
        [before] {
          const auto maker = Scenes::Find<PvPArenaDeckMaker>();
          // Each pick adds a group of three cards, so a deck of 6 must show 9. The last pick may
          // close the maker, which counts as done once the cards are in.
          return ArenaDeck::Filled(*Player()->PvPArenaDeckInfo) == before + 3 && (!maker || !maker->selectAnimPlaying);
        },
        "the pick taken");
  }
}

Handle<PvPScene> PvPRoad::Match() { return Scenes::Find<PvPScene>(); }

List<float> PvPRoad::WaitingCardsX(const GameView& view) {
  List<float> xs;
  for (const auto& [id, card] : view.cardMap) {
    const Handle<Node> node = card ? card->GetNode() : nullptr;
    // A waiting card hangs directly from the board's root at y -500. The result may be empty, so
    // check before reading its first entry.
    if (node && node->Parent() == view.uiRoot && node->LocalPosition().y == -500) xs.Add(node->LocalPosition().x);
  }
  return xs;
}

bool PvPRoad::Ready(const PvPArenaDeckMaker& maker) {
  // The check for an empty list comes before groups[0] is read.
  return maker.uiAlphaRoot->GetAlpha() >= 1 && !maker.groups.Empty() && maker.groups[0]->selectable;
}

List<std::string> PvPRoad::Wire(const Ref<BattleRoomState>& state) {
  List<std::string> actions;
  // Text copies outlive the room state they came from, so a list taken before a kill can be
  // compared with the one shown after it.
  for (const Ref<UserActionPvp>& action : state->userActions) actions.Add(ToJson(Value(action.Get())));
  return actions;
}

int PvPRoad::KeptMoves(const std::string& room) const {
  Database rooms(serverFolder.Path() + "/rooms.sqlite");
  const std::optional<Dict> kept = rooms.QueryOne("SELECT record FROM live_matches WHERE room_id = ?", room);
  // 0 means a record without moves, -1 no record at all; a test that expects the match on the disk
  // must tell them apart.
  return kept ? ParseJson((*kept)["record"].AsText())["actions"].AsList().Count() : -1;
}

void PvPRoad::KillGame() {
  if (const Handle<PvPScene> match = Match(); match && match->room) {
    // Cleared before leaving, so that the match screen does not hear of the drop and start to take
    // its seat back.
    match->room->onLeave = nullptr;
    match->room->Leave(false);
  }
  // Quit comes after the connection is gone: a game that quits while connected gives up its match,
  // and no seat would be left to return to.
  Quit();
}

void PvPRoad::RestartUntilTheSeatIsTakenBack(int connections, int moves, const std::string& what) {
  server.reset();
  StartServer();
  driver->WaitUntil(
      [&] {
        // `connections` is the count from before the kill, so a greater one proves a new
        // connection; with 1 before, at least 2 is needed. The other conditions wait until the
        // reconnect has finished and the room has listed the moves again.
        return Match() && Match()->connections > connections && Match()->room->IsConnected() &&
               !Match()->reconnectRoutine.IsRunning() && Match()->RoomState()->userActions.Count() >= moves;
      },
      what);
}
