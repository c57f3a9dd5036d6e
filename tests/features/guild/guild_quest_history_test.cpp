/*
 * Checks how members' parts in a guild quest become an order, a percentage and a reward bracket.
 * Records are placed in the guild's Quests and shown by the history, which the home opens and
 * lends its own quest viewer, or they are handed straight to the reward popup. The fixture sets
 * the server clock first and then asks which quest is running, so every test works on the quest of
 * that day. Two tests switch that quest to counting by element; its object is shared with the
 * screens, so they take the setting off again at the end.
 */
#include "features/guild/guild_quest_history.h"
#include "core/server_clock.h"
#include "data/master/master_guild.h"
#include "data/master/master_table.h"
#include "data/player/user_info.h"
#include "features/guild/guild_home.h"
#include "features/guild/guild_member_row.h"
#include "features/guild/guild_quest_viewer.h"
#include "features/guild/guild_screen_fixture.h"
#include "platform/scene/scene.h"
#include "platform/widgets/controls.h"
#include "platform/widgets/label.h"

// The members' parts in the guild's quests, and what the running one pays them by their place.
namespace {

// Contribution maps a player id to that player's parts, P0 to P2. The guild's own sums, Progress0
// to Progress2, are left for the caller to fill where a test needs them.
Ref<GuildQuestInfo> Record(int questID, const Dict& contribution) {
  const Ref<GuildQuestInfo> record = New<GuildQuestInfo>();
  record->QuestID = questID;
  record->Contribution = contribution;
  return record;
}

class GuildQuestHistoryScreens : public GuildScreens {
 protected:
  GuildQuestHistoryScreens() {
    // The quests come round each year, the first of them in January, when none has run before it.
    const DateTime now = Util::GetServerTime();
    // Mid-June leaves earlier quests in the year to walk back to. The clock has to be set before
    // Running is asked, as the answer depends on it.
    Util::SetServerTime(DateTime(now.Year(), 6, 15, 12));
    user->GuildInfo = GuildOf(user->objectId, "");
    running = GuildQuestRules::Running(Util::GetServerTime());
  }
  // Gives the player ids in the order of the rows, which is the order of rank.
  List<std::string> Members(const Handle<GuildQuestHistory>& history) {
    return history->contributionList->GetAllItems<UIListItemGuildQuestContribution>().Select(
        [](const auto& row) { return row->GetData()->MemberID; });
  }
  Ref<MasterGuildQuest> running;
};

TEST_F(GuildQuestHistoryScreens, ALeaverIsLeftOutAndEqualSharesKeepTheirOrderWhileTheHistoryWalksTheRecords) {
  ASSERT_TRUE(running);
  // Any quest with a lower id will do; it gives the history one record before the running one.
  const Ref<MasterGuildQuest> earlier = MasterTable::Instance().MasterGuildQuest.Find(
      [&](const Ref<MasterGuildQuest>& quest) { return quest->ID < running->ID; });
  ASSERT_TRUE(earlier);
  const std::string me = user->objectId;
  user->GuildInfo->Quests = {
      Record(earlier->ID, Dict{{"other", Dict{{"P0", 7}}}}),
      // As the server writes them, in decimal text.
      Record(running->ID, Dict{{"gone", Dict{{"P0", "90"}}}, {me, Dict{{"P0", "10"}}}, {"other", Dict{{"P0", "10"}}}})};
  const auto home = Open<GuildHome>("GuildHome", [&](auto opened) { opened->Init(user, nullptr, false); });
  home->ShowGuildQuestHistory();
  Settle();
  // The home opens the history itself, so the test has to find it in the scene.
  const Handle<GuildQuestHistory> history = Scenes::Find<GuildQuestHistory>();
  ASSERT_TRUE(history);
  EXPECT_EQ(history->viewer, home->guildQuest) << "the home's viewer is lent";
  // The two shares of 10 are equal, so the players stay in order, and 'gone' is missing in spite
  // of the largest share.
  EXPECT_EQ(Members(history), (List<std::string>{me, "other"}));
  const auto rows = history->contributionList->GetAllItems<UIListItemGuildQuestContribution>();
  // The leaver's 90 is left out of the total as well: 10 of 10 + 10 is 50%. Counting it would give
  // 10 of 110, about 9%.
  EXPECT_EQ(rows[0]->progress->GetText(), "10 (50%)") << "of what those still in the guild did";
  EXPECT_TRUE(rows[0]->user->background_me->IsActive());
  EXPECT_FALSE(rows[1]->user->background_me->IsActive());
  EXPECT_TRUE(history->prevBtn->IsInteractable());
  EXPECT_FALSE(history->nextBtn->IsInteractable()) << "on the running quest";
  // The handle is kept so that the same button can be checked again once the history has closed.
  const Handle<Button> members = home->disableWhenOverlapPopup[0];
  EXPECT_FALSE(members->IsInteractable()) << "the home's buttons wait";
  EXPECT_FALSE(home->questRankBtn->IsInteractable());
  Shot("guild-quest-history");

  // A step back has to move the history and the lent viewer together, or the list and the quest
  // above it would disagree. The player has no part in the earlier record, so just "other" is
  // listed.
  history->Prev();
  EXPECT_EQ(history->curQuestID, earlier->ID);
  EXPECT_EQ(home->guildQuest->curQuestInfo, earlier);
  EXPECT_EQ(Members(history), (List<std::string>{"other"}));
  EXPECT_FALSE(history->prevBtn->IsInteractable()) << "the guild's first record";
  EXPECT_TRUE(history->nextBtn->IsInteractable());
  history->Next();
  EXPECT_EQ(history->curQuestID, running->ID);
  EXPECT_EQ(home->guildQuest->curQuestInfo, running);
  // Closing gives each button back the state it had before, rather than turning them all on.
  history->ReqClose();
  Settle();
  EXPECT_TRUE(members->IsInteractable());
  EXPECT_FALSE(home->questRankBtn->IsInteractable()) << "off before, off after: the ranking has not come";
}

// A quest counted by element gives each member three gauges of their parts against the guild's weakest sum, the part
// of the guild's weakest element in front; the one gauge and its count step aside.
TEST_F(GuildQuestHistoryScreens, AMembersPartsOfAQuestCountedByElementShowOnAGaugeEach) {
  ASSERT_TRUE(running);
  // Set before the home opens, so that the screens build their rows with the setting in place.
  running->Param.Set("ByElement", "true");
  const Ref<GuildQuestInfo> record =
      Record(running->ID, Dict{{user->objectId, Dict{{"P0", 30}, {"P1", 10}, {"P2", 20}}},
                               {"other", Dict{{"P0", 40}, {"P1", 40}, {"P2", 30}}}});
  // The sums match the parts: 30 + 40 = 70, 10 + 40 = 50 and 20 + 30 = 50.
  record->Progress0 = 70;
  record->Progress1 = 50;
  record->Progress2 = 50;
  user->GuildInfo->Quests = {record};
  const auto home = Open<GuildHome>("GuildHome", [&](auto opened) { opened->Init(user, nullptr, false); });
  home->ShowGuildQuestHistory();
  Settle();
  const Handle<GuildQuestHistory> history = Scenes::Find<GuildQuestHistory>();
  ASSERT_TRUE(history);
  // The smallest part of "other" is 30 and the player's is 10, so "other" comes first.
  EXPECT_EQ(Members(history), (List<std::string>{"other", user->objectId})) << "by the smallest of the three parts";
  const auto row = history->contributionList->GetAllItems<UIListItemGuildQuestContribution>()[0];
  EXPECT_FALSE(row->progressBar->IsActiveInScene());
  EXPECT_FALSE(row->progress->IsActiveInScene());
  ASSERT_EQ(row->progressBarByElement.Count(), 3);
  ASSERT_EQ(row->progressByElement.Count(), 3);
  // Against the smallest of the guild's three sums, 50; the weakest element is the first of the two at 50.
  const List<std::string> texts = {"40 (80%)", "40 (80%)", "30 (60%)"};
  // Every gauge is measured against 50, the first one too: 40 of 50 is 80%, where its own sum of
  // 70 would have given 57%. The last is 30 of 50, or 60%.
  for (int i = 0; i < 3; ++i) {
    EXPECT_TRUE(row->progressBarByElement[i]->IsActiveInScene()) << i;
    EXPECT_EQ(row->progressByElement[i]->GetText(), texts[i]) << i;
    // The sums are 70, 50 and 50, so index 1 is the first to reach the lowest. That gauge is drawn
    // in full, and the other two are greyed and half transparent.
    const bool behind = i == 1;
    const Color shade = behind ? Color{1, 1, 1, 1} : Color{0.66f, 0.66f, 0.66f, 1};
    EXPECT_EQ(row->progressByElement[i]->GetColor(), shade) << i;
    EXPECT_EQ(row->progressBarByElement[i]->foreground->GetAlpha(), behind ? 1 : 0.5f) << i;
  }
  Shot("guild-quest-history-by-element");
  running->Param.Remove("ByElement");
}

// A share counted by element is each part against its element's progress: ten of a hundred earth outweighs fifty of a
// thousand fire, though the smallest parts are equal.
TEST_F(GuildQuestHistoryScreens, APartCountedByElementIsWeighedAgainstItsElementsProgress) {
  ASSERT_TRUE(running);
  running->Param.Set("ByElement", "true");
  const Ref<GuildQuestInfo> record =
      Record(running->ID, Dict{{"other", Dict{{"P0", 10}, {"P1", 50}, {"P2", 50}}},
                               {user->objectId, Dict{{"P0", 500}, {"P1", 10}, {"P2", 10}}}});
  // "other" has 10/1000, 50/100 and 50/100, the least of them 0.01; the player has 500/1000,
  // 10/100 and 10/100, the least 0.1. The player therefore leads, although the smallest bare part
  // is 10 for both.
  record->Progress0 = 1000;
  record->Progress1 = 100;
  record->Progress2 = 100;
  user->GuildInfo->Quests = {record};
  const auto home = Open<GuildHome>("GuildHome", [&](auto opened) { opened->Init(user, nullptr, false); });
  home->ShowGuildQuestHistory();
  Settle();
  const Handle<GuildQuestHistory> history = Scenes::Find<GuildQuestHistory>();
  ASSERT_TRUE(history);
  EXPECT_EQ(Members(history), (List<std::string>{user->objectId, "other"})) << "a tenth against a hundredth";
  history->ReqClose();
  Settle();
  const auto popup =
      Open<GuildQuestRewardPopup>("GuildQuestRewardPopup", [&](auto opened) { opened->Init(user, record, running); });
  // The popup has to rank by the same rule as the history: the player is first, so the one bracket
  // marked is the one that starts at place 1.
  for (const auto& row : popup->ContributionRewardList->GetAllItems<UIListItem_GuildQuestContributionReward>()) {
    EXPECT_EQ(row->box->IsActive(), row->GetData()->MinRank == 1) << row->rankText;
  }
  running->Param.Remove("ByElement");
}

TEST_F(GuildQuestHistoryScreens, TheRewardTableMarksThePlayersPlaceAndItsLastRowIsOpenEnded) {
  const List<Ref<MasterGuildQuestReward>>& table = MasterTable::Instance().MasterGuildQuestReward;
  ASSERT_GE(table.Count(), 2);
  // The record may be null: the table is then shown in full with no bracket marked.
  const auto open = [&](const Ref<GuildQuestInfo>& record) {
    return Open<GuildQuestRewardPopup>("GuildQuestRewardPopup",
                                       [&](auto popup) { popup->Init(user, record, running); });
  };
  const auto unmarked = open(nullptr);
  auto rows = unmarked->ContributionRewardList->GetAllItems<UIListItem_GuildQuestContributionReward>();
  ASSERT_EQ(rows.Count(), table.Count());
  EXPECT_EQ(unmarked->title->GetText(), running->GetName()) << "the quest's own name, without its step";
  // The last bracket prints its lowest place followed by a tilde, with no upper end.
  EXPECT_EQ(rows.Last()->rank->GetText(),
            Format("{0} ~", ClientUtil::GetLocalStr("CODE_RANK", false, table.Last()->MinRank)));
  for (const auto& row : rows) EXPECT_FALSE(row->box->IsActive());
  // The panel is as tall as the table: every bracket shows inside it without scrolling.
  const Handle<Node> panel = unmarked->GetNode()->FindDeep("dialog");
  // Each row adds 56 to a fixed 262, so a table of four rows would make a panel 486 high.
  EXPECT_EQ(panel->Get<Widget>()->Height(), 56 * table.Count() + 262);
  Settle();
  const Rect lastRow = rows.Last()->GetNode()->Get<Widget>()->BoundsIn(panel);
  // Both edges are taken in the panel's own space, where y grows upward, so a greater or equal
  // value means that the last row ends inside the panel.
  EXPECT_GE(lastRow.Bottom(), panel->Get<Widget>()->BoundsIn(panel).Bottom());
  unmarked->Close();

  // Second of two by share: the bracket of place 2.
  const auto marked = open(Record(running->ID, Dict{{"other", Dict{{"P0", 30}}}, {user->objectId, Dict{{"P0", 5}}}}));
  // The rows are read again from the new popup, since the earlier ones belonged to the one just
  // closed. With 5 against 30, the player stands second.
  rows = marked->ContributionRewardList->GetAllItems<UIListItem_GuildQuestContributionReward>();
  for (const auto& row : rows) {
    // A bracket holds the player when place 2 lies within it, both ends included: 2 to 3 would, 1
    // to 1 would not. The box and the tag before the rank text must agree on this for every row.
    const bool holds = row->GetData()->MinRank <= 2 && 2 <= row->GetData()->MaxRank;
    EXPECT_EQ(row->box->IsActive(), holds) << row->rankText;
    EXPECT_EQ(row->rank->GetText().starts_with("[8CD045]"), holds);
  }
  Shot("guild-quest-reward");
}

}  // namespace
