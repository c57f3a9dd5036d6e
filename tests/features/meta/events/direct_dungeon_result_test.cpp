#include "battle/view/sequence_fixture.h"
#include "data/master/master_dungeon_event.h"
#include "data/player/player_fixture.h"
#include "data/player/user_info.h"
#include "features/meta/events/direct_dungeon_event.h"
#include "platform/widgets/label.h"
#include "platform/widgets/layouts.h"
#include "ui/framework/rewards/item_box.h"
#include "ui/screen_fixture.h"

namespace {

// The totals under a direct event's result: one box for each kind of reward, a hero drawn at random counted by its tier
// and a pickup ticket by the summon it is for, and the box counts what came of its kind.
TEST_F(ScreenTest, TheDirectResultTotalsEachKindOfRewardInOneBox) {
  const auto result = Open<DirectDungeonEventResult>("DirectDungeonEventResult");
  ASSERT_TRUE(result);
  for (const Dict& entry :
       {Dict{{"Gold", 100}}, Dict{{"RandomCard", 3}}, Dict{{"PickupSummonTicket", 1}, {"Extra", 10}},
        Dict{{"Gold", 150}}, Dict{{"RandomCard", 3}}, Dict{{"RandomCard", 4}},
        Dict{{"PickupSummonTicket", 1}, {"Extra", 11}}}) {
    result->AddToTotal(entry);
  }
  Settle();
  List<Handle<ItemBox>> boxes;
  for (const Handle<Node>& child : result->totalGrid->GetNode()->Children()) {
    if (const Handle<ItemBox> box = child->Get<ItemBox>(); box && box->IsActive()) boxes.Add(box);
  }
  ASSERT_EQ(boxes.Count(), 5) << "gold, heroes of tiers 3 and 4, and the tickets of two summons";
  const auto countOf = [&](int place) { return boxes[place]->gemNum->GetText(); };
  EXPECT_THAT(countOf(0), testing::HasSubstr("250")) << "the gold of both entries";
  EXPECT_THAT(countOf(1), testing::EndsWith(" x2[-]")) << "two heroes of tier 3";
  EXPECT_THAT(countOf(3), testing::Not(testing::HasSubstr(" x"))) << "one hero of tier 4";
}

}  // namespace

namespace {

// A refused start leaves the player on the menu with the tickets and the free entry shown as they stand by then.
TEST_F(ScreenTest, ARefusedDirectStartShowsTheTicketsAsTheyNowStand) {
  const auto menu = Open<DirectDungeonEventMenu>("DirectDungeonEventMenu", [&](Handle<DirectDungeonEventMenu> opened) {
    opened->NpcFuncPopup::Init(user, {}, {});
    opened->Init(1);
  });
  ASSERT_TRUE(menu);
  const auto tickets = New<InventoryItem>();
  tickets->ItemType = "DungeonEventTicket1";
  tickets->Amount = menu->masterDungeon->EnterUsingValue + 5;
  user->Inventory.Add(tickets);
  menu->GameStart1();
  const int call =
      offline->calls.FindIndex([](const auto& each) { return each.function == "DungeonEventDungeonStart"; });
  ASSERT_GE(call, 0);
  tickets->Amount = 2;  // spent meanwhile, as another answer told
  offline->calls[call].finish({.failed = true, .error = "UNABLE_TO_CONNECT_CHECK_NETWORK"});
  Settle();
  EXPECT_EQ(menu->tokenCount->GetText(), "2");
  TakeErrors();
}

}  // namespace

namespace {

// A lost run is the battle's own: its defeat box offers to go on and reports the loss from its own ways out, so the
// run's hook makes no end call, whose first step would be the wait cover. A quit closes the battle, unreported.
TEST_F(SequenceTest, ADirectRunLostOrQuitSendsNoEndOfItsOwn) {
  DirectDungeonEventMenu::SetBattleEnd(view);
  const auto covered = [&] {
    return hub->heard.Any([](const std::string& each) { return each.starts_with("WaitBoxOn"); });
  };
  Play(Message(MessageType::BattleEnd, 0, 1));
  EXPECT_FALSE(covered());
  EXPECT_TRUE(view->IsActive()) << "the battle stays for its defeat box";
  view->Quit();
  Settle();
  EXPECT_FALSE(covered());
  EXPECT_FALSE(view) << "a quit closes the battle";
  EXPECT_EQ(TakeErrors(), List<std::string>{});
}

}  // namespace
