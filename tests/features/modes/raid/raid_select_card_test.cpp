#include "features/modes/raid/raid_select_card.h"
#include "battle/model/card_info.h"
#include "core/server_clock.h"
#include "data/client/raid_cache.h"
#include "data/player/player_fixture.h"
#include "data/player/raid_records.h"
#include "data/player/user_info.h"
#include "features/cards/card_menu/card_menu.h"
#include "features/online/friends/friend_selector.h"
#include "platform/render/screen.h"
#include "platform/widgets/label.h"
#include "platform/widgets/scroll_view.h"
#include "ui/framework/boxes/popup_boxes.h"
#include "ui/screen_fixture.h"
#include "ui/widgets/cards/card_viewer_simple.h"
#include "ui/widgets/decks/battle_setting_selector.h"

namespace {

// The summoner's friends lend their heroes: two of them the same hero, one another.
class RaidSelectCardScreen : public ScreenTest {
 protected:
  RaidSelectCardScreen() {
    auto detail = New<RaidDetailInfo>();
    detail->raidInfo->objectId = "raid";
    detail->raidInfo->OwnerObjectID = "owner";
    detail->raidInfo->MonsterID = 801;
    detail->raidInfo->RaidLevel = 1;
    detail->raidInfo->MaxHP = detail->raidInfo->CurrentHP = 1000;
    detail->raidInfo->EndDate = Util::GetServerTime().AddHours(1);
    RaidCache::Instance().raidDetailInfos.Set("", detail);  // the raid that a screen without its hub reads
    auto friends = New<RaidUserFriendList>();
    friends->gameUserObjectID = "owner";
    friends->nickname = "Owner#1234";
    for (const auto& [id, hero] : {std::pair{"f1", 3}, {"f2", 3}, {"f3", 7}}) {
      auto lender = New<UserBase>();
      lender->objectId = id;
      lender->Nickname = id;
      lender->RepresentCard = CardInfo::CreateMockCardInfo(-1, hero);
      lender->RepresentCard->objectId = std::string(id) + "-card";
      friends->friendList.Add(lender);
    }
    RaidCache::Instance().raidFriendList.Set("owner", friends);
  }
  ~RaidSelectCardScreen() override { RaidCache::Instance() = RaidCache(); }

  Handle<FriendViewer> RowOf(const Handle<RaidSelectCard>& screen, const std::string& lender) {
    return screen->created.Find([&](const Handle<FriendViewer>& row) { return row->fi->objectId == lender; });
  }
};

TEST_F(RaidSelectCardScreen, AHeroWhoseTwinIsChosenFadesUnderItsCoverAndComesBackWhenTheTwinGoes) {
  const Handle<RaidSelectCard> screen =
      Open<RaidSelectCard>("RaidSelectCard", [this](auto select) { select->Init(user, "owner", false); });
  ASSERT_EQ(screen->created.Count(), 3);
  const Handle<FriendViewer> first = RowOf(screen, "f1"), twin = RowOf(screen, "f2"), other = RowOf(screen, "f3");
  screen->Pressed(first);
  screen->Unpressed(first);
  EXPECT_EQ(screen->selectedFriends.Count(), 1);
  ASSERT_TRUE(twin->blocker->IsActive());
  EXPECT_LT(twin->blocker->Get<Widget>()->GetAlpha(), 0.5f) << "the cover fades in";
  engine->StepFor(0.3f);
  EXPECT_FLOAT_EQ(twin->blocker->Get<Widget>()->GetAlpha(), 1);
  EXPECT_FALSE(other->blocker->IsActive());
  Shot("raid-select-blocked");

  screen->Unpressed(twin);  // a release that reaches a covered row changes nothing
  EXPECT_EQ(screen->selectedFriends.Count(), 1);

  screen->Unpressed(first);
  EXPECT_TRUE(twin->blocker->IsActive()) << "it fades out first";
  engine->StepFor(0.3f);
  EXPECT_FALSE(twin->blocker->IsActive());

  screen->Pressed(first);
  screen->Unpressed(first);
  ASSERT_TRUE(twin->blocker->IsActive());
  EXPECT_LT(twin->blocker->Get<Widget>()->GetAlpha(), 0.5f) << "the cover fades in again from nothing";
}

TEST_F(RaidSelectCardScreen, ALongPressShowsTheBorrowedHeroInTheCardMenu) {
  const Handle<RaidSelectCard> screen =
      Open<RaidSelectCard>("RaidSelectCard", [this](auto select) { select->Init(user, "owner", false); });
  screen->ShowFriendCardInfo(RowOf(screen, "f3"));
  engine->StepFor(1);
  const Handle<CardMenu> menu = Scenes::Find<CardMenu>();
  ASSERT_TRUE(menu);
  EXPECT_EQ(screen->selectedFriends.Count(), 0) << "looking is not choosing";
}

// A raid's battle takes the deck as it is: a player's comfort bonus is not offered beside it.
TEST_F(RaidSelectCardScreen, TheDeckShowsNoComfortBonus) {
  user->ComfortLevel = 3;
  const Handle<RaidSelectCard> screen =
      Open<RaidSelectCard>("RaidSelectCard", [this](auto select) { select->Init(user, "owner", false); });
  ASSERT_TRUE(screen->battleSettingSelector->comfortLevel);
  EXPECT_FALSE(screen->battleSettingSelector->comfortLevel->IsActiveInScene());
}

// A borrowed hero's place shows only once a hero is in it, so a summoner without friends to lend heroes shows no empty
// places, only the words that say so.
TEST_F(RaidSelectCardScreen, APlaceForABorrowedHeroShowsOnlyWithItsHero) {
  const auto open = [this] {
    return Open<RaidSelectCard>("RaidSelectCard", [this](auto select) { select->Init(user, "owner", false); });
  };
  const auto placesShown = [](const Handle<RaidSelectCard>& screen) {
    return screen->selectedCards.Count([](const Handle<CardViewerSimple>& place) { return place->IsActiveInScene(); });
  };
  const Handle<RaidSelectCard> lent = open();
  EXPECT_EQ(placesShown(lent), 0);
  EXPECT_FALSE(lent->empty->IsActiveInScene());
  lent->Unpressed(lent->created[0]);
  EXPECT_EQ(placesShown(lent), 1);
  lent->Close();
  Settle();
  RaidCache::Instance().raidFriendList["owner"]->friendList.Clear();
  const Handle<RaidSelectCard> alone = open();
  EXPECT_TRUE(alone->empty->IsActiveInScene());
  EXPECT_EQ(placesShown(alone), 0);
  Shot("raid-select-alone");
}

// A chosen hero's place shows the figures its row shows: the level it fights at and what it adds to the deck.
TEST_F(RaidSelectCardScreen, AChosenHerosPlaceShowsTheFiguresOfItsRow) {
  const Handle<RaidSelectCard> screen =
      Open<RaidSelectCard>("RaidSelectCard", [this](auto select) { select->Init(user, "owner", false); });
  const Handle<FriendViewer> row = RowOf(screen, "f3");
  screen->Unpressed(row);
  ASSERT_TRUE(screen->selectedCards[0]->IsActiveInScene());
  const Ref<CardInfo> shown = screen->selectedCards[0]->ci, listed = row->cardViewer->ci;
  const Ref<CardInfo> own = row->fi->RepresentCard;
  ASSERT_TRUE(own->level() != listed->level() || own->GetATK() != listed->GetATK())
      << "the lender's own record differs from what the row shows";
  EXPECT_EQ(shown->level(), listed->level());
  EXPECT_EQ(shown->GetATK(), listed->GetATK());
  EXPECT_EQ(shown->GetRCV(), listed->GetRCV());
  Shot("raid-select-chosen");
}

// The count of a chosen helper's picks stands on its card's corner, whole inside the list that scrolls the helpers.
TEST_F(RaidSelectCardScreen, AChosenHelpersPickCountStandsWholeInsideTheList) {
  const Handle<RaidSelectCard> screen =
      Open<RaidSelectCard>("RaidSelectCard", [this](auto select) { select->Init(user, "owner", false); });
  const Handle<FriendViewer> row = RowOf(screen, "f3");
  screen->Unpressed(row);
  const Handle<RaidCardPickCount> badge = row->GetNode()->GetInChildren<RaidCardPickCount>();
  ASSERT_TRUE(badge && badge->IsActiveInScene());
  const Handle<ScrollView> list = row->GetNode()->GetInParents<ScrollView>();
  ASSERT_TRUE(list);
  for (const auto& [width, height] : {std::pair{540, 960}, std::pair{768, 1024}, std::pair{540, 1260}}) {
    Screen::SetSize(width, height);
    engine->StepFrames(3);
    const Rect window = list->BoundsIn({});
    const Rect count = badge->Get<Widget>()->BoundsIn({});
    const float slack = count.height / 100;  // rounding, not room
    EXPECT_LE(count.Top(), window.Top() + slack) << width << "x" << height;
    EXPECT_GE(count.Bottom(), window.Bottom() - slack) << width << "x" << height;
  }
  Screen::SetSize(540, 960);
  engine->StepFrames(3);
  Shot("raid-select-pick-count");
}

// A start whose answer holds no battle that can be built takes the loading cover down and says so.
TEST_F(RaidSelectCardScreen, AStartWithoutAUsableSeedTakesTheCoverDown) {
  for (const bool withSeed : {false, true}) {
    const Handle<RaidSelectCard> screen =
        Open<RaidSelectCard>("RaidSelectCard", [this](auto select) { select->Init(user, "owner", false); });
    offline->calls.Clear();
    hub->heard.Clear();
    screen->SendBattleStartPacket({});
    ASSERT_EQ(offline->calls.Count(), 1);
    ASSERT_EQ(offline->calls[0].function, "RaidStart");
    Dict reply{{"ErrNo", "0"}};
    if (withSeed) reply.Set("BattleSeed", "not a seed");
    offline->calls[0].finish({.reply = reply});
    Settle();
    const Handle<OkPopupBox> box = Top<OkPopupBox>();
    ASSERT_TRUE(box) << withSeed;
    EXPECT_EQ(box->label->GetText(), ClientUtil::GetLocalStr("INVALID_BATTLE_INFO"));
    const List<std::string> loading =
        hub->heard.Where([](const std::string& heard) { return heard.starts_with("ShowBattleLoading"); });
    ASSERT_FALSE(loading.Empty());
    EXPECT_TRUE(loading.Last().ends_with("False")) << loading.Last();
    EXPECT_EQ(TakeErrors().Count(), 1) << "the seed that could not be read is logged";
    box->OnOkay();
    screen->Close();
    Settle();
  }
}

// The raid ended while the deck was chosen: the selection gives way to the raids at once, and the box saying why
// stays over the screen beneath it.
TEST_F(RaidSelectCardScreen, AStartRefusedForTheRaidsEndLeavesItsBoxBehindTheClosedSelection) {
  const Handle<RaidSelectCard> screen =
      Open<RaidSelectCard>("RaidSelectCard", [this](auto select) { select->Init(user, "owner", false); });
  offline->calls.Clear();
  screen->SendBattleStartPacket({});
  ASSERT_EQ(offline->calls.Count(), 1);
  offline->calls[0].finish({.reply = {{"ErrNo", "RAID_ALREADY_FINISHED"}}});
  Settle();
  EXPECT_FALSE(screen) << "the selection has closed";
  const Handle<OkPopupBox> box = Top<OkPopupBox>();
  ASSERT_TRUE(box);
  EXPECT_EQ(box->label->GetText(), ClientUtil::GetLocalStr("RAID_ALREADY_FINISHED"));
  box->OnOkay();
  Settle();
}

}  // namespace
