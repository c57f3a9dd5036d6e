#include "battle/model/card_info.h"
#include "core/server_clock.h"
#include "data/player/user_base.h"
#include "features/meta/social/friends/friend_menu.h"
#include "features/online/friends/friend_manager.h"
#include "ui/screen_fixture.h"
#include "ui/widgets/cards/card_viewer_simple.h"
#include "ui/widgets/star_count_viewer.h"

namespace {

struct Shape {
  const char* id;
  int level;
  double hoursAway;
  bool transcended;
  int cardLevel;
  int stars;
  int trStars;
};

Ref<UserBase> Friend(const Shape& shape) {
  static const DateTime now = Util::GetServerTime();  // one moment for all, so that equal absences are equal
  const auto player = New<UserBase>();
  player->objectId = shape.id;
  player->Nickname = std::string(shape.id) + "#0001";
  player->Level = shape.level;
  player->LastMailFetch = now - TimeSpan::FromHours(shape.hoursAway);
  player->StarCount = shape.stars;
  player->TrStarCount = shape.trStars;
  const auto card = New<CardInfo>();
  card->objectId = std::string("card-") + shape.id;
  card->MasterCardID = 4;
  card->IsTr = shape.transcended;
  card->SetLevel(shape.cardLevel);
  player->RepresentCard = card;
  return player;
}

List<std::string> Ids(const List<Ref<UserBase>>& players) {
  return players.Select([](const Ref<UserBase>& player) { return player->objectId; });
}

using FriendRowsTest = ScreenTest;

}  // namespace

// Equal friends keep the list's order by activity, and come in reverse order by level or by stars.
TEST_F(FriendRowsTest, FriendsSortByActivityLevelAndStars) {
  const List<Ref<UserBase>> friends = List<Shape>{{"idle", 30, 50, false, 10, 40, 0},
                                                  {"plain", 30, 2, false, 30, 90, 3},
                                                  {"risen", 30, 2, true, 1, 90, 3},
                                                  {"twin", 30, 2, false, 30, 90, 3},
                                                  {"young", 5, 0.5, false, 5, 200, 0}}
                                          .Select(Friend);
  const struct {
    FriendSortEnum order;
    List<std::string> ids;
  } cases[] = {
      {FriendSortEnum::LastActiveTime, {"young", "plain", "risen", "twin", "idle"}},
      {FriendSortEnum::Level, {"risen", "twin", "plain", "idle", "young"}},
      {FriendSortEnum::StarCount, {"twin", "risen", "plain", "young", "idle"}},
  };
  for (const auto& [order, ids] : cases) {
    EXPECT_EQ(Ids(SortedFriends(friends, order)), ids) << static_cast<int>(order);
  }
}

TEST_F(FriendRowsTest, AGuestRowShowsTheCardTheyLendAndTheirStars) {
  const auto row = Show<UIListItemGuest>(R"(<Column component="UIList"><Use template="Social/GuestRow"/></Column>)");
  const Ref<UserBase> guest = Friend({"guest", 12, 3, false, 20, 57, 0});
  row->Apply(guest);
  Settle();
  ASSERT_TRUE(row->cardViewer->ci);
  EXPECT_EQ(row->cardViewer->ci->MasterCardID, 4);
  EXPECT_EQ(row->starCountViewer->starCount, 57);
  EXPECT_FALSE(row->starCountViewer->trStarCountRoot->IsActive()) << "no transcendence stars to show";

  guest->RepresentCard = New<CardInfo>();  // a record without a card of theirs
  row->Apply(guest);
  EXPECT_FALSE(row->cardViewer->IsActive());
}
