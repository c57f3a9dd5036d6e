#include "app/road/mode_road.h"
#include "battle/engine/game_master.h"
#include "battle/engine/in_game_popup_box.h"
#include "battle/model/battle_model.h"
#include "battle/model/battle_snapshot.h"
#include "battle/view/scene/game_view.h"
#include "battle/view/widgets/arena_continue_popup.h"
#include "battle/view/widgets/big_card_selector.h"
#include "battle/view/widgets/card_selector.h"
#include "battle/view/widgets/card_viewer.h"
#include "core/backend_protocol.h"
#include "data/master/general_reward.h"
#include "data/master/master_arena.h"
#include "data/master/master_table.h"
#include "data/player/user_info.h"
#include "features/modes/arena/arena_result.h"
#include "features/modes/arena/enter_arena_popup.h"
#include "features/modes/arena/other_arena_entries.h"
#include "platform/scene/scene.h"
#include "platform/widgets/label.h"
#include "platform/widgets/layouts.h"
#include "platform/widgets/panel.h"
#include "server/store/database.h"
#include "ui/framework/counters/count.h"
#include "ui/widgets/decks/user_stat_viewer.h"
#include "ui/widgets/results/reward_bar.h"

namespace {

// The deck's totals as the open draft page shows them.
std::string DraftTotals() {
  const Handle<BigCardSelector> page = Scenes::Find<BigCardSelector>();
  if (!page) return "no draft page";
  const Handle<UserStatViewer> stat = page->userStatViewer;
  return Format("{0} {1} {2}", stat->attack->GetText(), stat->recover->GetText(), stat->health->GetText());
}

// A card's attack and recovery as its face shows them.
std::string Face(const Handle<CardViewer>& card) {
  return card->attack->text->GetText() + " " + card->recover->text->GetText();
}

bool EntryIsUp() {
  const Handle<EnterArenaPopup> entry = Scenes::Find<EnterArenaPopup>();
  return entry && entry->IsActive() && !Scenes::Find<GameView>();
}

class ArenaRoad : public ModeRoad {
 protected:
  // The opening panel, then the drafts (three in the arena, two in the legend arena): the first three candidates of
  // each offer dragged onto the places. Gives how many picks their face showed raised above the offer's figures.
  int OpenTheRun(bool pictures, int drafts = 3) {
    driver->WaitFor("ArenaStarter/next");
    if (pictures) Shot("arena-start");
    // The opening covers nothing of the battle's own: its pause stays within reach, for a quit lets the opening end.
    EXPECT_TRUE(driver->IsFree("quitBtn"));
    // The starting cards lie face up over the panel, their frames as well as their heroes.
    for (const auto& [id, card] : Battle()->cardMap) {
      if (card && card->frontSidePanel) EXPECT_EQ(card->frontSidePanel->sortingLayer, "Top") << id;
    }
    Tap("ArenaStarter/next");
    int lastOffer = -1;
    std::string withPicks;
    Map<int, std::string> picked;  // each pick's face on the draft page, by its card
    int raised = 0;                // picks whose face shows more than the offer dealt
    for (int draft = 0; draft < drafts; ++draft) {
      // The next offer is the engine's open box, once its view stands.
      driver->WaitUntil(
          [&] {
            const Ref<InGamePopupBox> box = Battle() ? Battle()->master->battleStatus->currentPopupBox : nullptr;
            return box && box->Type == "BigCardSelector" && box->ID != lastOffer && driver->IsVisible("candidates#3") &&
                   driver->IsVisible("btnConfirm");
          },
          "the draft");
      lastOffer = Battle()->master->battleStatus->currentPopupBox->ID;
      driver->Wait(1);
      // The picks taken on the page before count as they did there, with nothing picked yet here.
      if (draft > 0) EXPECT_EQ(DraftTotals(), withPicks) << "draft " << draft;
      for (int slot = 0; slot < 3; ++slot) {
        driver->Drag(Format("candidates#{0}", slot + 1), Format("areas#{0}", slot + 1));
        driver->Wait(0.3f);
      }
      withPicks = DraftTotals();
      for (const Handle<ArenaCardSelectArea>& area : Scenes::Find<BigCardSelector>()->areas) {
        if (!area->selectedCard) continue;
        const Ref<CardInfoInBattle> offered = area->selectedCard->cib();  // the view's copy, as the offer dealt it
        picked.Set(offered->ID, Face(area->selectedCard));
        if (ToInt64(offered->AtkOrigin) != ToInt64(area->selectedCard->currentAttack)) ++raised;
      }
      if (pictures && draft == 0) Shot("arena-draft");
      Tap("btnConfirm");
    }
    driver->WaitUntil([] { return !Battle()->master->battleStatus->currentPopupBox; }, "the drafts to end");
    // Each pick's face on the page showed the figures its card has in the deck, from which the battle counts every
    // turn: a hero's soul raises it as it joins.
    for (const auto& [id, face] : picked) {
      const Ref<CardInfoInBattle> card = Battle()->master->GetBCB(id);
      EXPECT_TRUE(card) << id;
      if (card) EXPECT_EQ(face, Format("{0} {1}", ToInt64(card->AtkOrigin), ToInt64(card->RcvOrigin))) << id;
    }
    driver->Wait(2);  // the picks fly into the deck
    if (pictures) Shot("arena-battle");
    // The drafted cards lie on the deck pile at its size, not at the size of the place where they waited.
    for (const auto& [id, card] : Battle()->cardMap) {
      if (card && card->GetNode()->Parent() == Battle()->deckPos)
        EXPECT_NEAR(card->GetNode()->LocalScale().x, 1, 1e-3f) << id;
    }
    return raised;
  }

  // The server's test seeding of an arena run that the player started and left unsaved, as "ArenaStart" keeps it: the
  // run's seed with the reward of each stage, and the day's entry counted. The game offers it at its next start.
  // Gives the gold of the first stage.
  int SeedOpenRun(int seedNumber) {
    const Ref<MasterArenaGrade> grade = MasterTable::Instance().MasterArenaGrade[0];
    List<Value> rewards;
    for (int stage = 0; stage < grade->StageCount; ++stage) {
      rewards.Add(GeneralReward("Gold", kStageGold * (stage + 1)).ToDictionary());
    }
    const std::string seedId = "seededarenarun";
    const Dict seed{
        {"objectId", seedId}, {"createdAt", ServerNow()}, {"seed", seedNumber}, {"Mod", "Arena"}, {"ModID", "0"},
        {"GradeID", 0},       {"ComfortRatio", 1.0},      {"rewards", rewards}};
    const std::string playerId = StoredProfile(kFirstPlayer)["objectId"].AsText();
    Database store(serverFolder.Path() + "/vorendal.sqlite");
    store.Run("INSERT OR REPLACE INTO battles VALUES (?, ?, ?, ?)", playerId, BackendProtocol::Write(Value(seed)), "[]",
              BackendProtocol::Write(Value(Dict())));
    SeedPlayer([&](Dict& profile) {
      profile.Set("LastBattleSeed", seedId);
      profile.Set("ArenaPlayedCount", 1);
      profile.Set("LastArenaPlayedCount", 1);
      profile.Set("LastArenaPlayedDate", ServerNow());
    });
    return kStageGold;
  }

  static constexpr int kStageGold = 150;  // the server's gold for a grade-0 run's stage, times the stage's number
};

// The id of one of the server's own players, who never asks anybody to be friends.
std::string HousePlayerId(const std::string& folder) {
  Database store(folder + "/vorendal.sqlite");
  const List<Dict> rows = store.Query("SELECT id FROM players WHERE profile ->> 'Nickname' LIKE 'Old Tamsin%'");
  return rows.Count() == 1 ? rows[0]["id"].AsText() : std::string();
}

TEST_F(ArenaRoad, AFreeRunIsDraftedFoughtOnAndStoppedThenAPaidOneIsCutOffResumedAndLost) {
  FirstStart();
  // A friend, as befriending would have made one: the won run offers a gift to send them.
  const std::string friendId = HousePlayerId(serverFolder.Path());
  ASSERT_FALSE(friendId.empty());
  SeedNotes([&](Dict& notes) { notes.Set("Friends", List<Value>{Value(friendId)}); });
  Tap("mapBtn");
  driver->Wait(2);
  Tap("Arena");
  driver->WaitUntil(EntryIsUp, "the arena");
  driver->Wait(0.5f);
  Shot("arena-entry");
  // The entry has no bar of its own: the hub's back button stands over it, and closes it.
  ExpectTheHubsBackButtonAlone(Scenes::Find<EnterArenaPopup>()->GetNode(), "the arena's entry");
  Tap("backBtn");
  driver->WaitUntil([] { return !Scenes::Find<EnterArenaPopup>(); }, "the entry closed");
  Tap("Arena");
  driver->WaitUntil(EntryIsUp, "the arena again");
  driver->Wait(0.5f);
  const int cash = Player()->Cash;
  const int gold = Player()->Gold;
  Tap("enter");
  OpenTheRun(true);

  // The first stage is fought; before the second the run offers to go on, and before the third the player stops.
  PlayBattle(BestCombinationBot);
  ASSERT_EQ(playStopped, "the arena's offer to go on") << PlayedBattle();
  driver->WaitFor("ArenaContinuePopup/go");
  driver->Wait(1);
  Shot("arena-continue");
  Tap("ArenaContinuePopup/go");
  PlayBattle(BestCombinationBot);
  ASSERT_EQ(playStopped, "the arena's offer to go on") << PlayedBattle();
  driver->WaitFor("ArenaContinuePopup/stop");
  // The offer adds the coins taken up in one row, named by what they are.
  const std::string runName = Battle()->curDungeonName;
  const std::string coins = GeneralReward("ArenaContentCoin", 1).GetName();
  List<std::string> offered;
  for (const Handle<Node>& row : Scenes::Find<ArenaContinuePopup>()->rewardGrid->ArrangedChildren()) {
    if (const Handle<RewardBar> bar = row->Get<RewardBar>()) offered.Add(bar->GetName());
  }
  EXPECT_TRUE(offered.Contains(coins)) << Text::Join(offered, ", ");
  Tap("ArenaContinuePopup/stop");
  Tap("YesNoPopupBox/yes");
  driver->WaitUntil([] { return bool(Scenes::Find<ArenaResult>()); }, "the result");
  driver->WaitFor("btnRetry");
  Shot("arena-result");
  EXPECT_EQ(Player()->Cash, cash) << "the day's first run is free";
  EXPECT_GT(Player()->Gold, gold) << "the stages fought were paid";
  const int friendPoints = Player()->FriendPoint;
  driver->WaitFor("YesNoPopupBox/yes");
  Shot("arena-friend-gift");
  Tap("YesNoPopupBox/yes");
  // The second and third questions come all the same, over the gift's answer.
  for (int question = 2; question <= 3; ++question) {
    driver->WaitFor("YesNoPopupBox/no");
    Tap("YesNoPopupBox/no");
  }
  driver->WaitFor("PopupBox/ok");
  Shot("arena-friend-gift-sent");
  Tap("PopupBox/ok");
  EXPECT_EQ(Player()->FriendPoint, friendPoints + 2) << "the gift's thanks";
  // Each stage's gold is named by the stage that gave it; its coins by the name the offer gave them, and the run by
  // the name its battle gave it.
  List<std::string> rows;
  for (const Handle<Node>& row : Scenes::Find<ArenaResult>()->rewardTableGrid->ArrangedChildren()) {
    const Handle<RewardBar> bar = row->Get<RewardBar>();
    if (row->IsActive() && bar) rows.Add(bar->GetName() + " " + bar->rewardValue->GetNode()->Name());
  }
  const std::string coinRow = coins + " ArenaContentCoin";
  EXPECT_EQ(rows, (List<std::string>{"Stage 1 Gold", coinRow, "Stage 2 Gold", coinRow}));
  EXPECT_EQ(Scenes::Find<ArenaResult>()->chapterName->GetText(), runName);
  Shot("arena-result-rows");
  EXPECT_FALSE(driver->IsVisible("YesNoPopupBox/yes")) << "no fourth question";

  // Another run: the entry comes back with the day's price.
  Tap("btnRetry");
  driver->WaitUntil(EntryIsUp, "the arena again");
  driver->WaitFor("cashEnter");
  driver->Wait(0.5f);
  Shot("arena-entry-paid");
  Tap("cashEnter");
  OpenTheRun(false);
  EXPECT_LT(Player()->Cash, cash) << "the second run is paid";
  PlayBattle(BestCombinationBot, 1);
  RestartAndResume();
  PlayBattle(DiscardBot);
  // Discarding mostly loses, but the server's seed may give a stage that it clears all the same: then the run stops.
  driver->WaitUntil(
      [&] {
        return Scenes::Find<ArenaResult>() || driver->IsVisible("stopBtn") ||
               driver->IsVisible("ArenaContinuePopup/stop");
      },
      "the end");
  if (driver->IsVisible("ArenaContinuePopup/stop")) {
    Tap("ArenaContinuePopup/stop");
    Tap("YesNoPopupBox/yes");
  } else if (!Scenes::Find<ArenaResult>()) {
    Tap("stopBtn");
    if (driver->IsVisible("YesNoPopupBox/yes")) Tap("YesNoPopupBox/yes");
  }
  driver->WaitUntil([] { return bool(Scenes::Find<ArenaResult>()); }, "the result");
  driver->WaitFor("btnMenu");
  Shot("arena-defeat");
  Tap("btnMenu");
  driver->WaitUntil([] { return !Scenes::Find<EnterArenaPopup>(Search::WithInactive); }, "the map");
  ExpectNoNotYet("the arena");
  for (const LogEntry& entry : log.entries) ADD_FAILURE() << entry.message;
}

// A run whose stored seed deals a first offer in which every candidate's soul raises it as it joins: the drafted
// faces show the raise, and the stage fought is paid as the seed says.
TEST_F(ArenaRoad, AStoredRunsRaisedPicksShowTheirRaiseAndItsStageIsPaid) {
  FirstStart();
  const int stageGold = SeedOpenRun(30);
  Launch();
  WaitForHub();
  Tap("resumeBattle/yes");
  driver->WaitUntil([] { return Battle() && Battle()->master; }, "the stored run");
  EXPECT_EQ(Battle()->master->battleStatus->BattleSeedID, "seededarenarun");
  const int gold = Player()->Gold;
  EXPECT_GE(OpenTheRun(false), 3) << "the first offer's three picks are raised";
  PlayBattle(BestCombinationBot);
  ASSERT_EQ(playStopped, "the arena's offer to go on") << PlayedBattle();
  Tap("ArenaContinuePopup/stop");
  Tap("YesNoPopupBox/yes");
  driver->WaitUntil([] { return bool(Scenes::Find<ArenaResult>()); }, "the result");
  driver->WaitFor("btnMenu");
  EXPECT_EQ(Player()->Gold, gold + stageGold) << "the first stage's gold, as the stored seed holds it";
  ExpectNoNotYet("the stored run");
  for (const LogEntry& entry : log.entries) ADD_FAILURE() << entry.message;
}

// The Frost Fair's days, in which its seasonal arena's token stands on the map.
class SeasonalArenaRoad : public ArenaRoad {
 protected:
  SeasonalArenaRoad() {
    serverClock = "2026-12-29T12:00:00Z";
    StartServer();
  }
};

TEST_F(SeasonalArenaRoad, TheLegendsOwnTokenEntersALegendRunForATicketAndTheFairsCupIsSignedUpFor) {
  FirstStart();
  SeedPlayer([](Dict& profile) { profile.Set("LegendArenaTicket", 1); });
  Launch();
  WaitForHub();
  Tap("mapBtn");
  driver->Wait(2);
  Tap("LegendArena");
  driver->WaitUntil([] { return Scenes::Find<EnterLegendArenaPopup>() && !Scenes::Find<GameView>(); },
                    "the legend arena's entry");
  driver->Wait(0.5f);
  Shot("legend-arena-entry");
  ExpectTheHubsBackButtonAlone(Scenes::Find<EnterLegendArenaPopup>()->GetNode(), "the legend arena's entry");
  Tap("legendEnter");
  OpenTheRun(false, 2);
  EXPECT_EQ(Battle()->master->battleStatus->Mod, "LegendArena");
  EXPECT_EQ(Player()->LegendArenaTicket, 0) << "the run took its ticket";
  PlayBattle(BestCombinationBot);
  // The first stage is won and the run offers to go on; a lost stage or a stalled battle says which it was.
  ASSERT_EQ(playStopped, "the arena's offer to go on") << PlayedBattle();
  driver->WaitFor("ArenaContinuePopup/stop");
  const std::string runName = Battle()->curDungeonName;
  Tap("ArenaContinuePopup/stop");
  Tap("YesNoPopupBox/yes");
  driver->WaitUntil([] { return bool(Scenes::Find<ArenaResult>()); }, "the legend run's result");
  driver->WaitFor("btnMenu");
  // The result names the legend run as its battle did, not as the arena that shares its number.
  EXPECT_EQ(Scenes::Find<ArenaResult>()->chapterName->GetText(), runName);
  Shot("legend-arena-result");
  Tap("btnMenu");
  driver->WaitUntil([] { return !Scenes::Find<EnterLegendArenaPopup>(Search::WithInactive); }, "the map");
  driver->Wait(1);
  Shot("arena-tokens");

  Tap("ChocoArena");
  driver->WaitFor("chocoStart");
  driver->Wait(0.5f);
  Shot("choco-arena-entry");
  EXPECT_TRUE(driver->IsVisible("\"The Cocoa Cup\""));
  Tap("chocoStart");
  driver->Wait(1);
  EXPECT_FALSE(driver->IsVisible("PopupBox/ok")) << "the server heard the sign-up";
  EXPECT_FALSE(Scenes::Find<GameView>()) << "no battle follows";
  driver->Back();
  driver->WaitUntil([] { return !Scenes::Find<EnterChocoArenaPopup>(); }, "the map again");
  ExpectNoNotYet("the arenas");
}

}  // namespace
