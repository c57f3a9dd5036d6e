/*
 * Plays the raid result from a reply written as JSON and checks what stands on the screen once the
 * routine has run. Present opens the scene, sets up the player before and after the battle and
 * steps the engine through ShowResultAll, so a test starts from the finished presentation or from
 * the point where a pop-up holds it up. PiecesWon is tested apart from the screen, as it only
 * turns a reward list into piece counts.
 */
#include "features/modes/raid/raid_result.h"
#include "core/record_copy.h"
#include "data/master/master_card.h"
#include "data/master/master_table.h"
#include "platform/scene/scene.h"
#include "platform/widgets/label.h"
#include "ui/framework/boxes/popup_boxes.h"
#include "ui/screen_fixture.h"
#include "ui/widgets/results/user_level_up.h"

namespace {

class RaidResultScreen : public ScreenTest {
 protected:
  // The result as a reply presents it, without the battle that would send the end call.
  Handle<RaidResult> Present(const std::string& replyJson, int levelsGained = 0) {
    const Handle<RaidResult> screen = Open<RaidResult>("RaidResult");
    // Hidden first, so that a part found active later was switched on by the routine.
    for (const Handle<Node>& part : {screen->totalResult, screen->btns, screen->cardPieceRoot, screen->trPieceRoot})
      part->SetActive(false);
    screen->user = user;
    // The copy must be taken before the level is raised: the difference between clonedUser and
    // user is the level-up that the screen is to notice.
    screen->clonedUser = Util::DeepCopy(user);
    user->Level += levelsGained;
    // Read before the routine starts, since the routine may move the summary.
    top = screen->totalResult->LocalPosition().y;
    screen->StartRoutine(screen->ShowResultAll(ParseJson(replyJson).AsMap()));
    engine->StepFor(8);
    return screen;
  }
  // Height of the summary before the presentation, from which the tests measure how far it moved.
  float top = 0;
};

TEST_F(RaidResultScreen, PiecesWonTakeALineEachThatFadesInAndTheSummaryMakesRoomForBoth) {
  const Ref<MasterCard> hero = MasterTable::Instance().MasterCard[27];
  const Handle<RaidResult> screen = Present(R"({"RaidObjectID": "r1", "TotalDamage": 12345, "UsedStamina": 7,
      "ExpRatio": "1.5", "PlayCount": 2, "MaxDamage": 9000, "AccDamage": 12345, "LastMaxDamage": 9000,
      "Rewards": [{"RewardType": "CardPiece", "RewardValue": 4, "Extra": 27, "CardPiece": 4, "CardPieceID": 27},
                  {"RewardType": "TrPiece", "RewardValue": 2, "Extra": 1, "TrPiece": 2, "TrPieceID": 1}]})");
  EXPECT_EQ(screen->totalDamage->GetText(), "12,345");
  EXPECT_EQ(screen->userExpLabel->GetText(), "11") << "7 x 1.5, taken up";
  ASSERT_TRUE(screen->cardPieceRoot->IsActive());
  EXPECT_EQ(screen->cardPieceText->GetText(),
            Format("{0}x4", ClientUtil::GetLocalStr("CODE_RAID_BOSS_PIECE", false, hero->GetName())));
  ASSERT_TRUE(screen->trPieceRoot->IsActive());
  EXPECT_EQ(screen->trPieceText->GetText(), Format("{0}x2", ClientUtil::GetLocalStr("TrPiece_1")));
  EXPECT_FLOAT_EQ(screen->trPieceText->GetAlpha(), 1) << "faded in";
  // The summary moves down by 64 when both piece lines show.
  EXPECT_FLOAT_EQ(screen->totalResult->LocalPosition().y, top - 64);
  EXPECT_TRUE(screen->btns->IsActive());
  Shot("raid-result-pieces");
}

TEST_F(RaidResultScreen, ThePiecesAreReadEntryByEntryWithTheLaterWinning) {
  struct Case {
    const char* rewards;
    // In order: card ID, card pieces, transcendence ID, transcendence pieces. An ID of -1 with a
    // count of 0 means that none were won.
    RaidResult::WonPieces won;
  };
  // In the second case the later entry wins even with a count of 0, so 3 pieces of card 5 become 0
  // while the ID stays. The last case shows that an entry which is not a map, the bare 7, is
  // passed over.
  const Case cases[] = {
      {R"([])", {-1, 0, -1, 0}},
      {R"([{"CardPiece": 3, "CardPieceID": 5}, {"CardPiece": 0, "CardPieceID": 5}])", {5, 0, -1, 0}},
      {R"([{"TrPiece": 2, "TrPieceID": 1}, {"CardPiece": 1, "CardPieceID": 9}])", {9, 1, 1, 2}},
      // one entry is either a card piece or a transcendence piece, the card first
      {R"([{"CardPiece": 1, "TrPiece": 6, "CardPieceID": 4, "TrPieceID": 2}])", {4, 1, -1, 0}},
      {R"([7, {"TrPiece": 6, "TrPieceID": 2}])", {-1, 0, 2, 6}},
  };
  for (const Case& c : cases) {
    const RaidResult::WonPieces won = RaidResult::PiecesWon(ParseJson(c.rewards).AsList());
    EXPECT_EQ(std::tie(won.cardID, won.cards, won.trID, won.trPieces),
              std::tie(c.won.cardID, c.won.cards, c.won.trID, c.won.trPieces))
        << c.rewards;
  }
}

TEST_F(RaidResultScreen, ABattleThatCameAfterTheEndShowsNoSummaryNoPiecesAndNoRetry) {
  // The reply lists four card pieces although no stamina was used, so the hidden piece line proves
  // that the rewards were not presented.
  const Handle<RaidResult> screen = Present(R"({"RaidObjectID": "r1", "TotalDamage": 500, "UsedStamina": 0,
      "Rewards": [{"CardPiece": 4, "CardPieceID": 27}]})");
  EXPECT_FALSE(screen->totalResult->IsActive());
  EXPECT_FALSE(screen->cardPieceRoot->IsActive());
  EXPECT_FALSE(screen->retryBtn->IsActive());
  EXPECT_TRUE(screen->btns->IsActive());
  EXPECT_FLOAT_EQ(screen->totalResult->LocalPosition().y, top);
}

// The buttons come once nothing is open over the result: the level-up and the box saying the raid had ended alike.
TEST_F(RaidResultScreen, AfterALevelUpTheButtonsWaitForEveryPopUpOverTheResult) {
  const Handle<RaidResult> screen =
      Present(R"({"RaidObjectID": "r1", "TotalDamage": 500, "UsedStamina": 3, "Rewards": []})", 1);
  // Both pop-ups are open at once at this point, which lets the test close them one after the
  // other.
  const Handle<UserLevelupPopup> levelUp = Scenes::Find<UserLevelupPopup>();
  const Handle<OkPopupBox> ended = Scenes::Find<OkPopupBox>();
  ASSERT_TRUE(levelUp);
  ASSERT_TRUE(ended);
  EXPECT_FALSE(screen->btns->IsActive());
  levelUp->Close();
  // The routine needs engine time to notice a closed pop-up; checking at once would prove nothing
  // about the box that remains.
  engine->StepFor(1);
  EXPECT_FALSE(screen->btns->IsActive()) << "the ended raid's box is still open";
  ended->Close();
  engine->StepFor(1);
  EXPECT_TRUE(screen->btns->IsActive());
}

}  // namespace
