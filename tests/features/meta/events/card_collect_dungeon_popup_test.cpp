/*
 * Drives the event popup of a collected picture through its scene, checking how pieces are
 * revealed, the finished picture is turned, quests are ordered and a reward is claimed. Each test
 * first writes pieces or quests into the fixture's user, then opens the popup, which is handed
 * that user on opening. Time moves only as far as the test steps the engine, so the checks between
 * steps catch animations halfway. Closing and reopening within a test shows what the device
 * remembers, since the user's data stays the same in between.
 */
#include "features/meta/events/card_collect_dungeon_popup.h"
#include "battle/view/results/reward_popup.h"
#include "core/bit_set.h"
#include "core/server_clock.h"
#include "data/master/master_dungeon_event.h"
#include "data/master/master_quest.h"
#include "data/master/master_table.h"
#include "data/player/mode_records.h"
#include "data/player/player_fixture.h"
#include "data/player/quest_records.h"
#include "platform/device/preferences.h"
#include "platform/widgets/label.h"
#include "platform/widgets/sprite.h"
#include "ui/screen_fixture.h"

namespace {

constexpr int kMural = 2;  // the event of the default content whose pieces make a picture of six heroes
// The colour a gained piece settles on. Its full alpha tells it from a piece still waiting for its
// reveal, which is active but has alpha 0.
const Color kGrey{0.5f, 0.5f, 0.5f, 1};

class CardCollectDungeonPopupTest : public ScreenTest {
 protected:
  // Within the mural's event, which ends in February: an ended event's screen closes itself.
  CardCollectDungeonPopupTest() { Util::SetServerTime(DateTime::ParseUtc("2027-02-03T12:00:00Z")); }

  // The player has gained these pieces, in this order.
  void Holds(const List<int>& pieces) {
    // The new record replaces the user's whole event list, so a second call drops the pieces of
    // the first.
    const auto record = New<DungeonEventInfo>();
    record->ID = kMural;
    record->EventCardPieces = pieces;
    user->DungeonEvent = {record};
  }

  Handle<CardCollectDungeonEventPopup> OpenMural() {
    return Open<CardCollectDungeonEventPopup>("CardCollectDungeonEventPopup", [&](auto popup) {
      popup->Init(user, MasterTable::Instance().MasterDungeonEvent[kMural]);
    });
  }

  // Looks a piece up by its id, not by its place in the picture or the order gained.
  static Handle<Sprite> Piece(const Handle<CardCollectDungeonEventPopup>& popup, int id) {
    return popup->pictureViewer->pieceIDDic[id];
  }
};

TEST_F(CardCollectDungeonPopupTest, NewPiecesAppearOneASecondInTheOrderGainedAndAreShownAtOnceAfterwards) {
  Holds({21, 23, 22});
  Handle<CardCollectDungeonEventPopup> popup = OpenMural();  // half a second in
  EXPECT_TRUE(Piece(popup, 23)->IsActive());
  EXPECT_EQ(Piece(popup, 23)->GetColor().a, 0) << "the second piece gained waits for its second";
  EXPECT_FALSE(Piece(popup, 24)->IsActive()) << "a piece not gained";
  // With one reveal a second, 21, 23 and 22 start at about 0, 1 and 2 seconds; this step ends near
  // 3.5, past the last of them.
  engine->StepFor(3);
  for (const int id : {21, 22, 23}) EXPECT_EQ(Piece(popup, id)->GetColor(), kGrey) << id;
  // The key ends in the event's id, and the list keeps the order gained instead of being sorted.
  EXPECT_EQ(Preferences::GetString("LastShowAniPieces2"), "21,23,22");
  EXPECT_EQ(popup->pieceCountLabel->GetText(), "Tiles 3 / 6");
  Shot("mural-half");
  EXPECT_FALSE(driver->IsVisible("turnPicture")) << "half a picture is not turned";
  EXPECT_FALSE(popup->pictureViewer->allCollectPicture->IsActive());

  popup->Close();
  Settle();
  popup = OpenMural();
  // At this same moment of the first opening piece 23 still had alpha 0, so full grey now means
  // that the reveal was not replayed.
  EXPECT_EQ(Piece(popup, 23)->GetColor(), kGrey) << "shown before, it needs no second flash";
}

TEST_F(CardCollectDungeonPopupTest, AWholePictureShowsOnceAndTurnsHalfATurnAtATimeWithItsDotGoneForGood) {
  Holds({21, 22, 23, 24, 25, 26});
  Handle<CardCollectDungeonEventPopup> popup = OpenMural();
  EXPECT_TRUE(popup->pictureViewer->allCollectPicture->IsActive()) << "the reveal that completes the set";
  engine->StepFor(6);
  Shot("mural-whole");
  ASSERT_TRUE(driver->IsVisible("turnPicture"));
  EXPECT_TRUE(popup->turnButtonNoti->IsActive());
  driver->Tap("turnPicture");
  // Short enough to land within the turn. If the next tap counted, the picture would not rest at
  // 180 degrees.
  engine->StepFor(0.2f);
  driver->Tap("turnPicture");  // while it turns: nothing
  engine->StepFor(1);
  EXPECT_NEAR(popup->pictureRoot->GetNode()->LocalEuler().y, 180, 0.5f);
  EXPECT_FALSE(popup->turnButtonNoti->IsActive());
  driver->Tap("turnPicture");
  engine->StepFor(1);
  // A full turn may read as 360 or as 0; the remainder makes both 0.
  EXPECT_NEAR(std::fmod(popup->pictureRoot->GetNode()->LocalEuler().y, 360.0f), 0, 0.5f) << "and back";

  popup->Close();
  Settle();
  popup = OpenMural();
  EXPECT_FALSE(popup->pictureViewer->allCollectPicture->IsActive()) << "only the completing reveal shows it";
  EXPECT_TRUE(driver->IsVisible("turnPicture"));
  EXPECT_FALSE(popup->turnButtonNoti->IsActive()) << "turned once on this device";
}

TEST_F(CardCollectDungeonPopupTest, TheTooltipListsEveryPieceAndTheHeroQuestsPutAWaitingRewardFirst) {
  const Ref<MasterDungeonEvent> mural = MasterTable::Instance().MasterDungeonEvent[kMural];
  // Without a record of the event every piece counts as missing, so no line has the found colour.
  const std::string none = CardCollectDungeonEventPopup::PieceTooltip(*mural, nullptr);
  EXPECT_TRUE(Text::Contains(none, "[999999]Mural tile of Mossback (missing)[-]")) << none;
  EXPECT_FALSE(Text::Contains(none, "[FFFFFF]"));
  Holds({22});
  const std::string one = CardCollectDungeonEventPopup::PieceTooltip(*mural, user->DungeonEvent.First());
  EXPECT_TRUE(Text::Contains(one, "[FFFFFF]Mural tile of Fern (found)[-]")) << one;

  // Of the two battle quests the later waits to be claimed, so it comes first and the tab has its dot.
  const auto entry = [](int quest, int count) {
    const auto info = New<UserQuestInfo>();
    info->MasterQuestID = quest;
    info->Count = count;
    return info;
  };
  // Quest 570 is entered second, so finding it in the first row shows that the list was sorted and
  // did not just keep the user's order.
  user->CurQuests = {entry(569, 1), entry(570, 5)};
  Handle<CardCollectDungeonEventPopup> popup = OpenMural();
  const auto rows = popup->cardCollectQuestList->GetAllItems<UIListItemCardCollectDungeonEventQuest>();
  ASSERT_EQ(rows.Count(), 2);
  EXPECT_EQ(rows[0]->masterQuest->ID, 570);
  EXPECT_TRUE(popup->cardCollectQuestNoti->IsActive());
  EXPECT_FALSE(popup->pieceQuestNoti->IsActive());

  // A finished quest goes last.
  user->FinishedQuestHistory = Util::MakeBitArray({570});
  // Quest 570 is now known only from the finished history, yet it must keep its row.
  user->CurQuests = {entry(569, 1)};
  // Refreshes the popup while it stays open; the rows are fetched again afterwards because their
  // order changes.
  popup->UserInfoUpdated();
  const auto after = popup->cardCollectQuestList->GetAllItems<UIListItemCardCollectDungeonEventQuest>();
  EXPECT_EQ(after[0]->masterQuest->ID, 569);
  EXPECT_EQ(after[1]->GetQuestState(), UIListItemCardCollectDungeonEventQuest::QuestState::Finished);
  EXPECT_FALSE(popup->cardCollectQuestNoti->IsActive());
}

// A claim's rewards answer to the screen's father, the hub: the event screen holds no child of its own under them.
TEST_F(CardCollectDungeonPopupTest, AClaimsRewardsAnswerToTheHubNotToTheEventScreen) {
  const auto info = New<UserQuestInfo>();
  info->MasterQuestID = 570;
  info->Count = 5;
  user->CurQuests = {info};
  const Handle<CardCollectDungeonEventPopup> popup = OpenMural();
  popup->OnQuestReward(570);
  ASSERT_FALSE(offline->calls.Empty());
  // The offline server keeps the request unanswered until the test finishes it, so the reply below
  // arrives exactly when the test chooses.
  const auto call = offline->calls.RemoveAt(offline->calls.Count() - 1);
  ASSERT_EQ(call.function, "ClaimQuestReward");
  Dict reply{{"ErrNo", "0"}};
  reply.Set("Rewards", List<Value>{Value(Dict{{"RewardType", "Gold"}, {"RewardValue", 100}})});
  call.finish({.reply = reply});
  Settle();
  const Handle<RewardPopUp> rewards = Top<RewardPopUp>();
  ASSERT_TRUE(rewards);
  EXPECT_EQ(rewards->father.Get(), hub.Get());
  EXPECT_TRUE(popup->GetPopups().Empty());
  rewards->Close();
  Settle();
  EXPECT_TRUE(hub->heard.Any([](const std::string& line) { return line.starts_with("NewUserInfoReceived"); }))
      << "the screen tells the hub once the rewards are seen";
}

}  // namespace
