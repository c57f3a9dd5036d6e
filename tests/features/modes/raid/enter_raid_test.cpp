#include "features/modes/raid/enter_raid.h"

#include "core/server_clock.h"
#include "data/client/raid_cache.h"
#include "data/master/const_value.h"
#include "data/master/master_raid.h"
#include "data/master/master_table.h"
#include "data/player/user_info.h"
#include "features/modes/raid/raid_bar.h"
#include "platform/widgets/layouts.h"
#include "platform/widgets/panel.h"
#include "platform/widgets/sprite.h"
#include "ui/framework/boxes/popup_boxes.h"
#include "ui/screen_fixture.h"

namespace {

// The hub over a cache fetched a moment ago, so it draws without asking the server: two raids of the player's own.
class EnterRaidScreen : public ScreenTest {
 protected:
  EnterRaidScreen() {
    user->objectId = "me";
    RaidCache& cache = RaidCache::Instance();
    cache.lastGetRaidTimeStamp = static_cast<float>(FrameClock::UnscaledNow());
    for (const char* id : {"first", "second"}) {
      auto entry = New<RaidDetailInfo>();
      const Ref<UserRaid> raid = entry->raidInfo;
      raid->objectId = id;
      raid->OwnerObjectID = "me";
      raid->OwnerNickname = "Me#0001";
      raid->MonsterID = 800;
      raid->RaidLevel = 1;
      raid->MaxHP = raid->CurrentHP = 1000;
      raid->EndDate = Util::GetServerTime().AddHours(1);
      raid->RealEndDate = raid->EndDate.AddMinutes(10);
      cache.raidDetailInfos.Set(id, entry);
    }
  }
  ~EnterRaidScreen() override { RaidCache::Instance() = RaidCache(); }

  Handle<EnterRaid> OpenHub() {
    const Ref<MasterWorldMapToken> token = MasterTable::Instance().MasterWorldMapToken.Find(
        [](const Ref<MasterWorldMapToken>& row) { return row->StartScene == "EnterRaid"; });
    return Open<EnterRaid>("EnterRaid", [&](auto hub) { hub->Init(user, token, false); });
  }
};

TEST_F(EnterRaidScreen, RowsKeepTheSpacerBehindThem) {
  const Handle<EnterRaid> hub = OpenHub();
  ASSERT_TRUE(hub);
  ASSERT_EQ(hub->created.Count(), 2);
  ASSERT_TRUE(hub->bottomSpacer);
  const List<Handle<Node>> children = hub->grid->GetNode()->Children();
  EXPECT_EQ(children.Last(), hub->bottomSpacer);

  hub->UpdateList();
  EXPECT_EQ(hub->grid->GetNode()->Children().Last(), hub->bottomSpacer) << "rebuilt rows come before it again";
}

// A rebuild asked while the hub is hidden under a screen waits, and runs once the hub is shown again.
TEST_F(EnterRaidScreen, ARebuildWhileHiddenRunsWhenTheHubShowsAgain) {
  const Handle<EnterRaid> hub = OpenHub();
  ASSERT_TRUE(hub);
  ASSERT_EQ(hub->created.Count(), 2);
  hub->SetActive(false);
  auto entry = New<RaidDetailInfo>();
  *entry->raidInfo = *RaidCache::Instance().raidDetailInfos["first"]->raidInfo;
  entry->raidInfo->objectId = "third";
  RaidCache::Instance().raidDetailInfos.Set("third", entry);
  hub->UpdateList();
  EXPECT_TRUE(hub->reserveUpdateList);
  EXPECT_EQ(hub->created.Count(), 2) << "not while hidden";

  hub->SetActive(true);
  EXPECT_FALSE(hub->reserveUpdateList);
  EXPECT_EQ(hub->created.Count(), 3);
}

// Strangers' raids open to everybody fill the rows left under the cap, the emptiest first; a full one is not offered,
// and one whose page was opened, so that it sits in both caches, is still one row.
TEST_F(EnterRaidScreen, StrangersRaidsFillTheCapOnceEachEmptiestFirst) {
  RaidCache& cache = RaidCache::Instance();
  const DateTime now = Util::GetServerTime();
  const auto openRaid = [&](const std::string& id, int players) {
    auto entry = New<RaidDetailInfo>();
    const Ref<UserRaid> raid = entry->raidInfo;
    raid->objectId = id;
    raid->OwnerObjectID = "stranger";
    raid->OwnerNickname = "Bartholomew Fitzgerald-Hawthorne#98765";
    raid->OwnerLevel = 120;
    raid->MonsterID = 800;
    raid->RaidLevel = 1;
    raid->MaxHP = 9876543210;
    raid->CurrentHP = 8765432109;
    raid->GlobalOpenDate = now.AddHours(-1);
    raid->EndDate = now.AddHours(1);
    raid->RealEndDate = raid->EndDate.AddMinutes(10);
    for (int i = 0; i < players; ++i) raid->GlobalPlayedUsers.Add("p" + ToText(i));
    return entry;
  };
  const int cap = MasterTable::Const()->MaxShowGlobalRaidCnt;
  const int full = MasterTable::Const()->MaxGlobalRaidPlayer;
  ASSERT_GE(full, cap + 2);
  cache.raidDetailInfos.Set("seen", openRaid("seen", 0));  // its page was opened: the fresh copy
  cache.globalRaidDetailInfos.Set("seen", openRaid("seen", 0));
  cache.globalRaidDetailInfos.Set("full", openRaid("full", full));
  for (int i = 0; i < cap + 1; ++i)
    cache.globalRaidDetailInfos.Set("open" + ToText(i), openRaid("open" + ToText(i), i + 1));

  List<std::string> ids =
      EnterRaid::ShownRaids(user, now).Select([](const Ref<UserRaid>& raid) { return raid->objectId; });
  ids.Sort();
  List<std::string> expected{"first", "second", "seen"};
  for (int i = 0; i < cap - 1; ++i) expected.Add("open" + ToText(i));
  expected.Sort();
  EXPECT_EQ(ids, expected);

  const Handle<EnterRaid> hub = OpenHub();
  ASSERT_TRUE(hub);
  EXPECT_EQ(hub->created.Count(), expected.Count());
  for (const Handle<RaidBar>& row : hub->created) {
    const bool own = row->raidInfo->OwnerObjectID == "me";
    EXPECT_EQ(row->back->SpriteName(), own ? "DungeonBar_06" : "DungeonBar_03") << "the player's own raids stand out";
  }
  Shot("raid-hub-open-raids");
}

// The summon button's two badges: a level-open reward waiting hides the stone count, which shows at most 99 and only
// while there is a stone.
TEST_F(EnterRaidScreen, TheStoneCountGivesWayToALevelOpenReward) {
  const Ref<MasterRaidSeason> season = EnterRaid::RunningSeason(Util::GetServerTime());
  ASSERT_TRUE(season && !season->BossMonsters.Empty()) << "the content's raid season runs";
  const std::string boss = std::to_string(season->BossMonsters[0]);
  struct Case {
    int stones;
    bool levelOpen;
    bool countShown;
    const char* count;
  };
  for (const Case& c : {Case{5, false, true, "5"}, Case{150, false, true, "99"}, Case{0, false, false, "0"},
                        Case{5, true, false, "5"}}) {
    SCOPED_TRACE(c.stones);
    SCOPED_TRACE(c.levelOpen);
    user->SoulStone = c.stones;
    // Level 1 cleared opens level 2, whose reward waits until it is taken.
    user->RaidClearHistory = Dict();
    user->RaidClearRewardHistory = Dict();
    if (c.levelOpen) user->RaidClearHistory.Set(boss, List<Value>{Value(1)});
    const Handle<EnterRaid> hub = OpenHub();
    ASSERT_TRUE(hub);
    EXPECT_EQ(hub->rewardableOpenLevelNoti->IsActiveInScene(), c.levelOpen);
    EXPECT_EQ(hub->summonableCount->IsActiveInScene(), c.countShown);
    EXPECT_EQ(hub->summonableCount->GetText(), c.count);
    if (c.stones > 99) Shot("raid-hub-many-stones");
    hub->Close();
    Settle();
  }
}

TEST_F(EnterRaidScreen, TheRulesOpenOnceOnTheInterfaceLayerInFrontLeftAligned) {
  const Handle<EnterRaid> hub = OpenHub();
  ASSERT_TRUE(hub);
  hub->ShowGameRule();
  hub->ShowGameRule();  // a second press while the first box loads
  Settle();
  const List<Handle<OkPopupBox>> boxes = Scenes::FindAll<OkPopupBox>();
  ASSERT_EQ(boxes.Count(), 1);
  const Handle<OkPopupBox> box = boxes[0];
  EXPECT_EQ(box->label->alignment, TextAlignment::Left);
  EXPECT_EQ(box->label->fontSize, 14);
  EXPECT_EQ(box->minDepth, 100);
  EXPECT_EQ(box->GetNode()->Layer(), Layers::Find("UI"));
  for (const Handle<Panel>& panel : box->GetPanels()) EXPECT_EQ(panel->sortingLayer, "Top");
  EXPECT_TRUE(Text::Contains(box->label->GetText(), ClientUtil::GetLocalStr("RAID_RULE_DESC1")));
  Shot("raid-hub-rules");
}

}  // namespace
