#include "app/road/mode_road.h"
#include "battle/engine/game_master.h"
#include "battle/model/battle_snapshot.h"
#include "battle/model/battle_user.h"
#include "battle/model/card_info.h"
#include "battle/model/card_info_in_battle.h"
#include "battle/view/scene/game_view.h"
#include "data/master/master_card.h"
#include "data/master/master_table.h"
#include "data/player/user_info.h"
#include "dev/bots.h"
#include "features/modes/monsterdungeon/monster_dungeon_ready.h"
#include "features/modes/monsterdungeon/monster_dungeon_result.h"
#include "features/online/friends/friend_manager.h"
#include "features/online/friends/friend_selector.h"
#include "platform/scene/scene.h"
#include "platform/widgets/label.h"

namespace {

constexpr const char* kLent = "lent-0";  // the Frost Fair's loan
constexpr int kLentHero = 44;

bool ReadyIsUp() {
  const Handle<MonsterDungeonReady> ready = Scenes::Find<MonsterDungeonReady>();
  return ready && ready->IsActive() && !Scenes::Find<GameView>();
}

// The helper rows shown, in their order after the play-alone row.
List<Handle<FriendViewer>> HelperRows() {
  const Handle<FriendSelector> picker = Scenes::Find<FriendSelector>();
  if (!picker) return {};
  return picker->GetAllInChildren<FriendViewer>().Where(
      [](const Handle<FriendViewer>& row) { return row->GetNode()->IsActive() && row->fi; });
}

// In the Frost Fair's days the Company lends one of its heroes to every player who has come some way.
class EventFriendRoad : public ModeRoad {
 protected:
  EventFriendRoad() {
    serverClock = "2026-12-29T12:00:00Z";
    StartServer();
    stopWhen = [this] { return driver->IsVisible("retryBtn"); };
  }

  void OpenTheLairsFirstBattle() {
    Tap("mapBtn");
    driver->Wait(2);
    Tap("MonsterDungeon");
    driver->WaitFor("lairRow");
    Tap("\"The Gnarlwood Hollow\"");
    TapOnceStill("lairBattle");
    driver->WaitUntil(ReadyIsUp, "the entry screen");
    WaitForTheCover();
    driver->WaitUntil([] { return !HelperRows().Empty(); }, "the helpers");
    driver->Wait(0.5f);
  }
};

TEST_F(EventFriendRoad, TheLentHeroLeadsTheHelpersFightsAlongAndThenRests) {
  FirstStart();
  SeedPlayer([](Dict& profile) {
    profile.Set("Level", 10);
    profile.Set("Stamina", 200);
  });
  Launch();
  WaitForHub();
  OpenTheLairsFirstBattle();

  // First under every element, by the hero's plain name (no tier colour tags shown as text) and the event's title.
  const std::string heroName = MasterTable::Instance().MasterCard[kLentHero]->MasterData::GetName();
  for (const char* element : {"fire", "water", "earth"}) {
    Tap(element);
    driver->Wait(0.3f);
    const List<Handle<FriendViewer>> rows = HelperRows();
    ASSERT_FALSE(rows.Empty()) << element;
    EXPECT_EQ(rows[0]->fi->objectId, kLent) << element;
  }
  const Handle<FriendViewer> lent = HelperRows()[0];
  EXPECT_EQ(lent->userNameLabel->GetText(), heroName);
  ASSERT_TRUE(lent->eventFriend && lent->eventFriend->IsActive());
  EXPECT_EQ(lent->eventFriend->GetText(), "On loan");
  EXPECT_FALSE(lent->blocker->IsActive());
  Shot("event-friend-picker");

  Tap("helper#2");
  Tap("dungeonStart");
  driver->WaitUntil([] { return Battle() && Battle()->master; }, "the battle");
  EXPECT_TRUE(Battle()->master->battleStatus->User->cardinfos.Any([](const Ref<CardInfoInBattle>& card) {
    return card->MasterCardID == kLentHero;
  })) << "the lent hero fights along";
  PlayBattle(BestCombinationBot);
  if (Battle()->master->battleStatus->Clear) {
    driver->WaitUntil([] { return bool(Scenes::Find<MonsterDungeonResult>()); }, "the result");
    driver->WaitFor("btnJustClaim");
    Tap("btnJustClaim");
    ReadOn([&] { return driver->IsVisible("btnRetry"); });
    Tap("btnRetry");
  } else {
    Tap("retryBtn");
  }

  // Back at the entry, the hero rests for the event's day, last in the row and covered: under the element that no
  // stranger's hero has, it stands next to the play-alone row.
  driver->WaitUntil(ReadyIsUp, "the entry screen again");
  driver->WaitUntil([] { return !HelperRows().Empty(); }, "the helpers again");
  Tap("earth");
  driver->Wait(1.5f);
  EXPECT_TRUE(Player()->dicLastFriendUsedTime.Contains(kLent));
  const List<Handle<FriendViewer>> rows = HelperRows();
  ASSERT_FALSE(rows.Empty());
  const Handle<FriendViewer> resting = rows.Last();
  ASSERT_EQ(resting->fi->objectId, kLent);
  EXPECT_TRUE(resting->blocker->IsActive());
  EXPECT_EQ(resting->Cooltime, 24);
  EXPECT_THAT(resting->friendUseTimeSpan->GetText(), testing::StartsWith("Resting: 23:59:"));
  Shot("event-friend-resting");
  ExpectNoNotYet("the lent hero");
  for (const LogEntry& entry : log.entries) ADD_FAILURE() << entry.message;
}

}  // namespace
