/*
 * Checks what the tower's reward row, ranker row and ranking board show for given records. The row
 * tests call Apply on one widget several times, so they also catch anything left over from the
 * record before. The board tests put records straight into TrialTowerRanks::TrialTowerTopInfos and
 * then open the menu, which lists and ranks them. That list is shared between tests, so both clear
 * it on the way out.
 */
#include "data/client/rankings/trial_tower_season.h"
#include "data/master/general_reward.h"
#include "data/master/master_achievement.h"
#include "data/master/master_table.h"
#include "data/master/master_trial_tower.h"
#include "data/master/rank_reward_data.h"
#include "data/player/player_fixture.h"
#include "data/player/rank_records.h"
#include "features/guild/guild_mark_viewer.h"
#include "features/modes/tower/trial_tower_menu.h"
#include "features/modes/tower/trial_tower_ranks.h"
#include "platform/widgets/label.h"
#include "platform/widgets/sprite.h"
#include "ui/framework/lists/list_trackers.h"
#include "ui/screen_fixture.h"

namespace {

using TrialTowerRows = ScreenTest;

// A bare row with the parts that the test reads by id. The sprite and the picture have the same
// size and the same parent, as one stands in for the other.
constexpr const char* kRewardRow = R"(<Widget component="UIListItemTrialTowerReward" size="104 128">
  <Label id="title"/>
  <Node id="rewardRoot"><Sprite id="reward_sprite" size="44"/><Picture id="reward_tex" size="44"/><Label id="valueLB"/></Node>
  <RewardIcon id="realReward" named="false"/>
  <Node id="rewardedRoot"/>
</Widget>)";

// The type and the icon are separate arguments because they need not agree: a RandomBox may carry
// the Gold icon.
Ref<MasterTrialTowerReward> GradeReward(const std::string& type, int value, const std::string& icon) {
  const auto row = New<MasterTrialTowerReward>();
  row->MinTrialGrade = 3;
  row->Reward = New<GeneralReward>(type, value);
  row->RewardIcon = icon;
  return row;
}

TEST_F(TrialTowerRows, AGradeRewardShowsItsAmountOrNamesItsBoxAndShowsAShopPictureForAnIconTheAtlasesLack) {
  const auto row = Show<UIListItemTrialTowerReward>(kRewardRow);
  // For a RandomBox the value picks the box and is not an amount: 2 shows that box's name, and 99,
  // which matches no box, shows an empty label. That case comes right after the named one, so a
  // name left over in the row would fail it.
  const struct {
    std::string type;
    int value;
    std::string icon, shown;
    bool sprite;
  } cases[] = {{"Gold", 3000, "Gold", "3000", true},
               {"TrialTowerContentCoin", 50, "TrialTowerContentCoin", "50", true},
               {"RandomBox", 2, "Gold", "Wayfarer's satchel", true},
               {"RandomBox", 99, "Gold", "", true},
               {"Cash", 50, "no_such_icon", "50", false}};
  for (const auto& c : cases) {
    row->Apply(GradeReward(c.type, c.value, c.icon));
    EXPECT_EQ(row->valueLB->GetText(), c.shown) << c.type << " " << c.value;
    EXPECT_EQ(row->reward_sprite->IsActive(), c.sprite) << c.icon;
    EXPECT_EQ(row->reward_tex->IsActive(), !c.sprite) << c.icon;
  }
}

TEST_F(TrialTowerRows, ARankersTitleIconStandsForTheLevelsPlateAndTheGuildBringsItsMark) {
  const auto row = Show<UIListItemTrialTowerRanker>(R"(<Use template="Ranks/TrialTowerRanker"/>)");
  // Read before the first Apply, which replaces the plate with the title's icon. The last part of
  // the test needs the row's original sprite name to compare with.
  const std::string plate = row->levelBG->SpriteName();
  const auto title = New<MasterUserTitle>();
  title->ID = 77;
  title->TitleIcon = "icon_crown";
  // The record names its title only by ID, so the row can find the icon only if the title is in
  // the master table.
  MasterTable::Instance().MasterUserTitle.Add(title);
  const auto record = New<TrialTowerRankRecord>();
  record->Season = -1;
  record->UserTitleID = 77;
  record->GuildUID = "g1";
  record->GuildName = "Lanterns";
  record->GuildLevel = 3;
  record->GuildMark = 100'010'001;
  record->Nickname = "Brannoc#1234";
  row->Apply(record);
  EXPECT_EQ(row->nickname->GetText(), "Brannoc#1234") << "the name as the record holds it";
  EXPECT_EQ(row->levelBG->SpriteName(), "icon_crown");
  // Plain white leaves the icon in its own colours, with no tint from the plate.
  EXPECT_EQ(row->levelBG->GetColor(), (Color{1, 1, 1, 1}));
  EXPECT_TRUE(row->guildMark->IsActive());
  EXPECT_EQ(row->guildName->GetText(), "Lv.3 Lanterns");
  EXPECT_EQ(row->middleUIRoot->LocalPosition().y, -8);

  record->UserTitleID = -1;  // a record without a title gets the row's own plate back
  // Only the guild's UID is cleared. The name, level and mark stay in the record, so this shows
  // that the UID alone decides whether the mark appears and the middle part shifts by 8.
  record->GuildUID.clear();
  row->Apply(record);
  EXPECT_EQ(row->levelBG->SpriteName(), plate);
  EXPECT_FALSE(row->guildMark->IsActive());
  EXPECT_EQ(row->middleUIRoot->LocalPosition().y, 0);
}

// The player's own row stands over its place among the leaders while that is in view, and waits at the bottom of the
// view while it is further down.
TEST_F(TrialTowerRows, TheOwnRowStandsOverItsPlaceOrWaitsAtTheBottomOfTheView) {
  const Ref<MasterTrialTower> season = TrialTowerRanks::ShownSeason();
  ASSERT_TRUE(season);
  // Rank is left unset on purpose: the checks on mine->Rank below see the place that the board
  // worked out from the scores.
  const auto Record = [&](const std::string& owner, int score) {
    const auto record = New<TrialTowerRankRecord>();
    record->OwnerID = owner;
    record->Nickname = owner + "#0001";
    record->Season = season->ID;
    record->HighestScore = score;
    return record;
  };
  const ScopeExit forget([] { TrialTowerRanks::TrialTowerTopInfos->Clear(); });  // the cache outlives the test
  const Ref<TrialTowerRankRecord> mine = Record(user->objectId, 5000);
  // The player's record is not added to the shared list. The board has to take it from the user
  // and merge it among the others.
  user->LastTrialTowerSeasonRecord = mine;
  // The twelve others score from 1000 down to 989, so 5000 puts the player first and 500 puts them
  // thirteenth.
  for (int i = 0; i < 12; ++i) TrialTowerRanks::TrialTowerTopInfos->Add(Record("other" + ToText(i), 1000 - i));
  const auto open = [&] {
    const auto board = Open<TrialTowerRankMenu>("TrialTowerRankMenu", [&](auto shown) { shown->Init(user); });
    Settle();
    return board;
  };
  // Looks a row up by its owner and not by its index, since the player's place differs between the
  // two boards.
  const auto rowOf = [](const Handle<TrialTowerRankMenu>& board, const std::string& owner) {
    return board->rankList->GetAllItems<UIListItemTrialTowerRanker>().Find(
        [&](const auto& row) { return row->data->OwnerID == owner; });
  };

  const Handle<TrialTowerRankMenu> first = open();
  ASSERT_TRUE(first->trackMyRank);
  EXPECT_TRUE(first->myRank->GetNode()->IsActive());
  const auto listed = rowOf(first, user->objectId);
  ASSERT_TRUE(listed);
  EXPECT_EQ(mine->Rank, 1);
  EXPECT_NEAR(first->myRank->GetNode()->WorldPosition().y, listed->GetNode()->WorldPosition().y, 0.5f);
  Shot("tower-board-own");
  first->Close();
  Settle();

  // The user holds this same record, so changing its score here is enough for the next board to
  // rank it anew.
  mine->HighestScore = 500;  // the thirteenth, out of sight
  const Handle<TrialTowerRankMenu> later = open();
  const auto below = rowOf(later, user->objectId);
  ASSERT_TRUE(below);
  EXPECT_EQ(mine->Rank, 13);
  // World y grows upwards, so the two checks bracket the waiting row: higher than its real place
  // in thirteenth, yet lower than the row of other3, which stands fourth.
  const float pinned = later->myRank->GetNode()->WorldPosition().y;
  EXPECT_GT(pinned, below->GetNode()->WorldPosition().y + 1) << "it waits inside the view";
  EXPECT_LT(pinned, rowOf(later, "other3")->GetNode()->WorldPosition().y) << "below the rows in sight";
  Shot("tower-board-own-below");
}

// A profile the server will not give toasts its message as it comes, not looked up, and the next tap asks again.
TEST_F(TrialTowerRows, ARefusedProfileToastsTheMessageItselfAndTheNextTapAsksAgain) {
  // Runs on leaving the test even when an ASSERT returns early, so the record added below does not
  // reach another test.
  const ScopeExit forget([] { TrialTowerRanks::TrialTowerTopInfos->Clear(); });
  const auto other = New<TrialTowerRankRecord>();
  other->OwnerID = "other";
  other->Nickname = "other#0001";
  other->Season = TrialTowerRanks::ShownSeason()->ID;
  other->HighestScore = 900;
  TrialTowerRanks::TrialTowerTopInfos->Add(other);
  const auto board = Open<TrialTowerRankMenu>("TrialTowerRankMenu", [&](auto shown) { shown->Init(user); });
  Settle();
  const auto row = board->rankList->GetAllItems<UIListItemTrialTowerRanker>().Find(
      [](const auto& each) { return each->data->OwnerID == "other"; });
  ASSERT_TRUE(row);
  // Counts the profile requests that are still in the offline host's list of calls.
  const auto asked = [&] {
    return offline->calls.Count([](const auto& call) { return call.function == "GetUserProfileInfo"; });
  };
  board->ShowProfile(row);
  ASSERT_EQ(asked(), 1);
  const int index = offline->calls.FindIndex([](const auto& call) { return call.function == "GetUserProfileInfo"; });
  // Copied out first, because RemoveAt destroys the list's element and the call still has to be
  // finished afterwards.
  const TestPlayerHost::Call call = offline->calls[index];
  // Taking the answered call off the list brings the count back to 0, so the 1 expected at the end
  // can only be a new request.
  offline->calls.RemoveAt(index);
  call.finish({.failed = true, .error = "USER_NOT_FOUND"});
  Settle();
  ASSERT_FALSE(hub->toasts.Empty());
  EXPECT_EQ(hub->toasts.Last(), "USER_NOT_FOUND");
  // If the board still took the refused request as pending or answered, this tap would send
  // nothing and the count would stay at 0.
  board->ShowProfile(row);
  EXPECT_EQ(asked(), 1) << "asked again";
}

}  // namespace
