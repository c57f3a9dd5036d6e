/*
 * Checks actions that meet an open popup box or a battle already ended, and how guild artifacts
 * change the stats. Where an answer has to name its box, the box's id goes in the action's second
 * parameter. Many tests follow one path: lay out the battle, copy it, play actions through Act,
 * then replay the log on the copy and expect the same battle. The copy therefore has to come after
 * the last Arrange and before the first action, and a refused action must leave no trace.
 */
#include "battle/engine/engine_fixture.h"
#include "battle/engine/guild_battle_artifact.h"
#include "battle/engine/in_game_popup_box.h"
#include "battle/engine/mode_engines.h"
#include "battle/rules/artifacts/passive_artifacts.h"
#include "data/master/master_artifact.h"

namespace {

class PopupBoxesTest : public EngineTest {
 protected:
  // Needs an open box, so a caller that may have none tests currentPopupBox first.
  int BoxID() const { return battle->currentPopupBox->ID; }

  // Lets the first monster strike down the player, and gives the battle as it stood just before.
  Ref<BattleSnapShot> Fall() {
    // The blow takes 100, so the player ends at -50 and not at zero.
    Arrange("user.currentHP=50 m0.currentTurnToAtk=1");
    // Copied after arranging and before the action, so a replay from here begins with PassMyTurn.
    const auto start = battle->PreviewCopy();
    EXPECT_TRUE(Act("PassMyTurn"));
    EXPECT_FALSE(engine->IsUserAlive());
    return start;
  }

  // The log replayed from `start` takes every action and comes to this very battle.
  void ExpectReplayAgrees(const Ref<BattleSnapShot>& start) {
    // HandleActions returns how many actions it took. Comparing that with the whole log catches an
    // action the live battle recorded but the replay refuses, even if both end in the same state.
    const auto replay = New<GameMaster>(start);
    EXPECT_EQ(replay->HandleActions(battle->userActions), battle->userActions.Count());
    EXPECT_EQ(replay->battleStatus->FirstDifference(battle), "");
  }

  static void AddLabArtifact(const std::string& type, int tier) {
    auto& table = MasterTable::Instance().MasterLabArtifact;
    const auto row = New<MasterLabArtifact>();
    // Rows are appended and numbered by their index, so the order of the calls decides the ids.
    row->ID = table.Count();
    row->Type = type;
    row->Tier = tier;
    row->Enabled = type != "Artifact";
    table.Add(row);
  }
};

TEST_F(PopupBoxesTest, ADefeatWaitsForItsAnswer) {
  const auto limit = AddRule(ComponentType::TurnLimitCounter, 0, 0, 9);
  Arrange("battle.Mod=Outpost user.currentHP=50 m0.currentTurnToAtk=1");
  ASSERT_TRUE(Act("PassMyTurn"));
  Expect("user.Dead=True battle.currentPopupBox.Type=DefeatPopup");
  const int box = BoxID();
  // The right verb with another box's id is refused, and the battle must stay as it was.
  ExpectRefused("Resurrect", 30, box + 1);

  ASSERT_TRUE(Act("Resurrect", 30, box));
  // The 30 is a percentage: of a maximum of 1000 it gives 300 health. The box closes only after
  // the player has been raised.
  Expect("out.0.Type=Resurrect out.1.Type=ClosePopup user.currentHP=300");
  EXPECT_EQ(limit->LifeTime, 8 + box);
}

TEST_F(PopupBoxesTest, GivingUpInTheMineLoses) {
  // The mode has to be set before Fall, which copies the battle and plays the turn that opens the
  // mode's box.
  Arrange("battle.Mod=Mine");
  const auto start = Fall();
  ASSERT_TRUE(Act("Stop", 0, BoxID()));
  Expect("battle.IsOver=True battle.Clear=False battle.currentPopupBox.Type=MineResultPopup");
  ExpectReplayAgrees(start);
}

// The mine's box stays up over an ended battle, won or given up, to show the haul. Whatever reaches the battle then
// plays nothing: neither a second give-up that would end it again nor a continue that would raise the player.
TEST_F(PopupBoxesTest, TheMineEndsOnceWhateverTheBoxHearsAfterwards) {
  Cases({{"won", "battle.Mod=Mine m0.treated=true m1.treated=true m2.treated=true",
          "battle.Clear=True battle.currentPopupBox.Finished=True battle.continueCnt=0"},
         {"given up", "battle.Mod=Mine",
          "battle.Clear=False battle.currentPopupBox.Finished=False battle.continueCnt=0"}},
        [&](const Case& row) {
          // Compares the text; == on two plain character pointers would compare addresses.
          const bool won = std::string_view(row.what) == "won";
          // Fall takes its own copy and plays the losing turn. In the won case the copy is taken
          // here and the winning turn is played on the next line.
          const auto start = won ? battle->PreviewCopy() : Fall();
          ASSERT_TRUE(won ? Act("PassMyTurn") : Act("Stop", 0, BoxID()));
          Expect("battle.IsOver=True battle.currentPopupBox.Type=MineResultPopup");
          const int box = BoxID();
          for (const auto& [verb, toTheBox] : {std::pair{"Stop", true},
                                               {"Quit", true},
                                               {"Resurrect", true},
                                               {"SetFirstTarget", false},
                                               {"Attack", false}}) {
            SCOPED_TRACE(verb);
            // Either outcome will do, as long as an action that is taken answers with an empty
            // message. The state checked next must hold both ways.
            if (Act(verb, 30, toTheBox ? box : 0)) Expect("out=");
            Expect("battle.IsOver=True battle.currentPopupBox.Type=MineResultPopup");
          }
          // Late actions that were taken are in the log too, so the replay has to accept them and
          // change nothing either.
          ExpectReplayAgrees(start);
        });
}

// A fallen player is heard as a replay of the log hears them: a continue, the end, and whatever answers the mine's
// box (above). The rest is refused as it comes, since a battle that took it would part from the replay that pays.
TEST_F(PopupBoxesTest, AFallenPlayerIsHeardAsTheReplayHearsThem) {
  struct Row {
    const char* what;
    const char* given;
    const char* verb;
    int param1;
    bool toTheBox;  // Param2 is the open box's id, as a box's own buttons send it
    bool taken;
    const char* then;
  };
  // The second row sends the right box id with a verb the defeat box does not know, so the id
  // alone is not enough. In the last row no box opens, and the attack is still refused because the
  // player is dead.
  Cases<Row>({{"an attack at the defeat box", "battle.Mod=Outpost", "Attack", 1, false, false,
               "user.Dead=True user.currentHP=-50 battle.continueCnt=0 battle.currentPopupBox.Type=DefeatPopup"},
              {"another box's answer at the defeat box", "battle.Mod=Outpost", "Continue", 0, true, false,
               "user.Dead=True battle.continueCnt=0"},
              {"a continue", "battle.Mod=Outpost", "Resurrect", 30, true, true,
               "user.Dead=False user.currentHP=300 battle.continueCnt=1 battle.currentPopupBox="},
              {"an attack where no box is offered", "battle.Mod=Raid", "Attack", 1, false, false,
               "user.Dead=True battle.currentPopupBox="}},
             [&](const Row& row) {
               const auto start = Fall();
               const int box = battle->currentPopupBox ? BoxID() : 0;
               if (row.taken) {
                 EXPECT_TRUE(Act(row.verb, row.param1, row.toTheBox ? box : 0));
               } else {
                 ExpectRefused(row.verb, row.param1, row.toTheBox ? box : 0);
               }
               // Refused actions are not logged, so in those rows the replay plays the fatal turn
               // alone.
               ExpectReplayAgrees(start);
             });
}

TEST_F(PopupBoxesTest, AFallenPlayerWhoEndedTheBattleIsHeardNoMore) {
  Arrange("battle.Mod=Outpost");
  const auto start = Fall();
  // A fallen player may still end the battle. The two logged actions are the fatal PassMyTurn and
  // this one; the attack that follows is refused and not recorded.
  ASSERT_TRUE(Act("ActBattleEnd"));
  ExpectRefused("Attack", 1);
  Expect("battle.IsOver=True battle.userActions.Count=2");
  ExpectReplayAgrees(start);
}

// A battle that is over answers whatever a screen still lets through, a tap on the mine's buttons again after an end
// call that failed say, with an empty message and records it; the result stays as it was, and the replay agrees.
TEST_F(PopupBoxesTest, ABattleThatIsOverOnlyRecords) {
  struct Row {
    const char* what;
    const char* given;
    bool falls;  // and gives up in the mine; else the last monsters are gone and the battle is won
    const char* verb;
    int param1;
    const char* then;
  };
  Cases<Row>({{"an attack after a win", "battle.Mod=Outpost", false, "Attack", 1, "battle.Clear=True"},
              {"the mine's box answered again after giving up", "battle.Mod=Mine", true, "Stop", 0,
               "battle.Clear=False user.Dead=True"},
              {"a continue at the mine's box after giving up", "battle.Mod=Mine", true, "Resurrect", 30,
               "battle.Clear=False user.Dead=True battle.continueCnt=0"}},
             [&](const Row& row) {
               Ref<BattleSnapShot> start;
               if (row.falls) {
                 start = Fall();
                 ASSERT_TRUE(Act("Stop", 0, BoxID()));
               } else {
                 // The monsters have to be gone before the copy is taken, or the replayed
                 // PassMyTurn would not win.
                 Arrange("m0.treated=true m1.treated=true m2.treated=true");
                 start = battle->PreviewCopy();
                 ASSERT_TRUE(Act("PassMyTurn"));
               }
               ASSERT_TRUE(battle->IsOver);
               // Counted after the battle has ended, so the one record more belongs to the late
               // action alone.
               const int logged = battle->userActions.Count();
               ASSERT_TRUE(Act(row.verb, row.param1, battle->currentPopupBox ? BoxID() : 0));
               // The action is accepted but plays nothing, which shows as a General message
               // without children.
               EXPECT_EQ(out->Type, MessageType::General);
               EXPECT_TRUE(out->children.Empty());
               EXPECT_EQ(battle->userActions.Count(), logged + 1);
               // The screen's closing call must still be accepted after the late action, and the
               // replay below has to take it as well.
               ASSERT_TRUE(Act("ActBattleEnd")) << "the screen's own end";
               ExpectReplayAgrees(start);
             });
}

TEST_F(PopupBoxesTest, TheClosingPagesComeBeforeTheWin) {
  // With the monsters gone the two pages open one after the other. The first Next closes one and
  // opens the other while the battle goes on; the second lets the win through.
  engine->CurrentStage()->EndPopupBox = {New<IGPB_Story>(), New<IGPB_Story>()};
  Arrange("m0.treated=true m1.treated=true m2.treated=true");
  ASSERT_TRUE(Act("PassMyTurn"));
  ASSERT_TRUE(Act("Next"));
  Expect("out=General,ClosePopup,OpenPopup battle.IsOver=False");
  ASSERT_TRUE(Act("Next"));
  Expect("battle.Clear=True");
}

TEST_F(PopupBoxesTest, TheCardSelectorKeepsPlacedCardsAndChecksEveryIndex) {
  const auto box = New<IGPB_BigCardSelector>();
  const auto offer = box->data = New<BigCardSelectorData>();
  offer->CandidateCnt = 3;
  offer->PickCnt = 2;
  offer->MaxMulliganCnt = 1;
  const int common = AddMasterCard()->ID;
  const int fixed = AddMasterCard()->ID;
  // One common card is enough: the offer starts with the fixed card and is filled up to three from
  // the common ones, repeats allowed.
  offer->TotalCandidates = {common};
  offer->fixedCards = {fixed};
  battle->reservedPopupBoxes.Add(box);
  Arrange("c1.HthOrigin=1001 user.MaxHPRatio=0.5");
  ASSERT_TRUE(Act("OnMyTurn"));
  EXPECT_EQ(offer->CurrentCandidates.Select(&CardInfoInBattle::MasterCardID), (List<int>{fixed, common, common}));
  Expect("draws=3");

  // Candidates run from 0 to 2 and places from 0 to 1, so candidate 3, place 2 and place -1 all
  // fall outside.
  ExpectRefused("Selected", 3, 0, 0);
  ExpectRefused("Selected", 0, 0, 2);
  ExpectRefused("Unselected", 0, 0, -1);
  // Candidate 2 takes place 1, so it cannot be put in place 0 as well. Confirm is refused while
  // one of the two places is empty.
  ASSERT_TRUE(Act("Selected", 2, 0, 1));
  ExpectRefused("Selected", 2, 0, 0);
  ExpectRefused("Confirm");

  // This verb is accepted but redraws nothing: the answer is empty and the count of draws stays at
  // 3.
  ASSERT_TRUE(Act("AdMulligan"));
  Expect("out= draws=3");
  // The two cards not yet placed are refreshed for two more draws, while the placed one stays.
  // Param1 is 0 because the single mulligan is used up.
  ASSERT_TRUE(Act("Mulligan"));
  Expect("out=Refreshed,Refreshed out.Type=Mulliganed out.Param1=0 draws=5");

  ASSERT_TRUE(Act("Selected", 0, 0, 0));
  // With their health at zero, the two added cards bring none of their own into the new maximum.
  for (const auto& card : offer->CurrentCandidates) card->HthOrigin = 0;
  // The two picks join the three cards in the deck, and confirming takes two further draws, from 5
  // to 7.
  ASSERT_TRUE(Act("Confirm"));
  Expect("out.0=CardAdded,CardAdded,MaxHPChange battle.deck.Count=5 user.maxHP=1501 user.initHP=1501 draws=7");
}

TEST_F(PopupBoxesTest, TheLabOffersWhatIsNotOwnedAndMoreForAMarshmallow) {
  // The rows get ids 0, 1 and 2. Row 0 is disabled and Marshmallow is already owned, which leaves
  // Prybar, id 2, as the only one to offer. An id of 0 in an offer means there is no artifact.
  AddLabArtifact("Artifact", 0);
  AddLabArtifact("Marshmallow", 1);
  AddLabArtifact("Prybar", 1);
  const auto marshmallow = GiveArtifact<Marshmallow>(1);
  marshmallow->MasterID = 1;
  marshmallow->AddedStage = -2;
  Arrange("battle.Started=false battle.ModID=1");
  // Become clones the battle as the new engine's origin, so the battle has to be laid out before
  // it.
  Become<GMLab>();
  ASSERT_TRUE(Act("GameStart"));
  Expect(
      "user.UseArtifactBag=True battle.currentPopupBox.data.artifact1.ID=2 battle.currentPopupBox.data.artifact2.ID=0");
  // A second offer is already waiting, but with Prybar in the first one it has nothing left to
  // show.
  Expect("battle.reservedPopupBoxes.0.data.artifact1.ID=0 draws=1");

  // Takes the first artifact of the open box. The player then owns two, Marshmallow and Prybar,
  // and the waiting box opens in the same answer.
  ASSERT_TRUE(Act("Select", 0, BoxID(), 0));
  EXPECT_TRUE(battle->User->HasArtifact<Prybar>());
  Expect("out.0=OnSelectArtifact,AddArtifact out.0.0.Artifacts.Count=2 out.2.Type=OpenPopup");
}

TEST_F(PopupBoxesTest, TheArenaShufflesOutOfSightAndCanBeLeftAsAWin) {
  // The box has to be in place before GameStart, which opens it in its answer.
  battle->DungeonInfo->StartPopupBox = {New<IGPB_ArenaContinue>()};
  Become<GMArena>();
  ASSERT_TRUE(Act("GameStart"));
  Expect("out=BlockUserAction,GameStart,OpenPopup,UnBlockUserAction battle.deck.Count=5");
  // Stop wins here, whereas at the mine's box it loses.
  ASSERT_TRUE(Act("Stop"));
  Expect("battle.Clear=True");
}

using GuildArtifactTest = EngineTest;

TEST_F(GuildArtifactTest, ArtifactsActInTheirOrderAndByTheirStack) {
  const auto add = [&](int order, const Ref<GuildBattleArtifactExtension>& extension) {
    const auto artifact = New<GuildBattleArtifact>();
    artifact->ActiveOrder = order;
    artifact->Extensions = {extension};
    extension->Timing = "OnEnterStage";
    extension->ArtifactStack = 2;
    battle->User->GBArtifacts.Add(artifact);
  };
  const auto doubling = New<GBAE_IncCardStat>();
  doubling->Ratio = 1.5;
  doubling->Element = CardAttribute::Fire;
  const auto flat = New<GBAE_IncCardStat>();
  flat->Fixed = 100;
  const auto health = New<GBAE_IncUserStat>();
  health->StatType = "MaxHP";
  health->Fixed = 50;
  health->Ratio = 1.25;
  // Added as 2, 1, 3 on purpose: the flat bonus goes in second but has to act first.
  add(2, doubling);
  add(1, flat);
  add(3, health);
  Arrange("battle.ComfortRatio=2 c2.attribute=Water");

  // No extension waits for this event, so it must change nothing. If it did, the bonuses would be
  // counted twice below.
  engine->OnUserEvent(out, "Wait");
  engine->OnUserEvent(out, "OnEnterStage");
  // Card 2 is Water and gets only the flat 100, for 200. Card 1 also gets the ratio, whose extra
  // 0.5 counts once per stack: 200 * (1 + 0.5 * 2) = 400. In the order of adding it would be 100 *
  // 2 + 100 = 300. Health applies its ratio first, 1000 * (1 + 0.25 * 2) + 50 = 1550, and the
  // current health rises with the maximum.
  Expect("c1.AtkOrigin=400 c2.AtkOrigin=200 user.maxHP=1550 user.currentHP=1550");
}

}  // namespace
