#include "battle/model/card_info.h"
#include "core/server_clock.h"
#include "data/master/const_value.h"
#include "data/master/master_pvp.h"
#include "data/master/master_table.h"
#include "data/master/pvp_seasons.h"
#include "data/player/player_fixture.h"
#include "data/player/rank_records.h"
#include "data/player/user_base.h"
#include "data/player/user_info.h"
#include "data/player/user_mail.h"
#include "features/cards/card_menu/card_menu.h"
#include "features/cards/myth/myth_card_menu.h"
#include "features/meta/social/chat/chat_rows.h"
#include "features/meta/social/friends/friend_menu.h"
#include "features/meta/social/mail/mail_box_menu.h"
#include "features/meta/social/profile/user_profile_popup.h"
#include "features/online/friends/friend_manager.h"
#include "platform/widgets/controls.h"
#include "platform/widgets/label.h"
#include "platform/widgets/sprite.h"
#include "ui/framework/boxes/popup_boxes.h"
#include "ui/screen_fixture.h"
#include "ui/widgets/cards/card_viewer_simple.h"
#include "ui/widgets/membership_count_viewer.h"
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

  guest->StarCount = 123456;
  guest->CardCount = 2048;
  row->Apply(guest);
  EXPECT_EQ(row->starCountViewer->starCountLB->GetText(), "123456") << "the count as it stands";
  EXPECT_NE(row->cardCount->GetText().find("2,048"), std::string::npos) << row->cardCount->GetText();
  Settle();
  const Handle<Widget> plate = row->Get<Widget>();
  const Rect ask = row->GetNode()->Find("ask")->Get<Widget>()->BoundsIn(plate);
  for (const Handle<Widget>& words : {row->cardCount->Get<Widget>(), row->starCountViewer->Get<Widget>()}) {
    EXPECT_FALSE(ask.Overlaps(words->BoundsIn(plate))) << words->GetNode()->Name() << " under the request button";
  }

  // A record without a card of theirs still holds an empty one, which names the first hero of the master data: drawn,
  // it would be that hero at level 0, lent by no one.
  guest->RepresentCard = New<CardInfo>();
  row->Apply(guest);
  const Handle<CardViewerSimple> viewer = row->cardViewer;
  EXPECT_FALSE(viewer->IsActive() && !(viewer->ci && IsPlayersCard(viewer->ci)))
      << "hero " << (viewer->ci ? viewer->ci->MasterCardID : -1) << " drawn for a player who lends none";
}

// Only the memberships that run are marked, and a player without a title icon has the plain level disc in the row's
// tint.
TEST_F(FriendRowsTest, ARowMarksTheMembershipsThatRun) {
  const auto row = Show<UIListItemGuest>(R"(<Column component="UIList"><Use template="Social/GuestRow"/></Column>)");
  const Ref<UserBase> guest = Friend({"guest", 12, 3, false, 20, 57, 0});
  guest->DiamondMemberDate = Util::GetServerTime().AddDays(3);
  guest->GoldMemberDate = Util::GetServerTime().AddDays(-1);
  row->Apply(guest);
  Settle();
  const auto shown = [&](MembershipType type) {
    const auto set =
        row->membershipCountViewer->iconSetList.Find([&](const auto& entry) { return entry->type == type; });
    return set && set->icon->IsActive();
  };
  EXPECT_TRUE(shown(MembershipType::DiaMembership));
  EXPECT_FALSE(shown(MembershipType::GoldMembership)) << "it ran out yesterday";
  EXPECT_FALSE(shown(MembershipType::LoginMembership));
  EXPECT_EQ(row->membershipCountViewer->iconSetList.Count(), 5);
  EXPECT_EQ(row->levelBG->SpriteName(), "new_social_btn_replay");
  EXPECT_EQ(row->levelBG->color, row->oldLVBGColor);
  EXPECT_EQ(row->level->GetText(), "12");
}

// A request from a player who lends no card shows an empty white card, its picture dark and no level. The row is used
// again for the next request: one that showed a sender's hero before keeps none of that hero's marks.
TEST_F(FriendRowsTest, ARequestFromAPlayerWithoutACardShowsAnEmptyCard) {
  const auto row =
      Show<UIListItemFriendRequest>(R"(<Column component="UIList"><Use template="Social/FriendRequestRow"/></Column>)");
  const auto mailFrom = [](const Ref<UserBase>& sender) {
    const auto mail = New<UserMail>();
    mail->objectId = "mail-" + sender->objectId;
    mail->Type = "FriendRequest";
    mail->From = sender;
    return mail;
  };
  row->Apply(mailFrom(Friend({"lender", 3, 1, false, 30, 0, 0})));
  Settle();
  ASSERT_TRUE(row->cardViewer->jobIcon->IsActive()) << "the lender's hero";
  const Ref<UserBase> asker = Friend({"asker", 3, 1, false, 1, 0, 0});
  asker->RepresentCard = New<CardInfo>();
  row->Apply(mailFrom(asker));
  Settle();
  EXPECT_EQ(row->cardViewer->color->SpriteName(), "CardInner_White");
  EXPECT_EQ(row->cardViewer->frame->SpriteName(), "grade_s_0");
  EXPECT_EQ(row->cardViewer->cardImage->color, (Color{0, 0, 0, 1}));
  EXPECT_FALSE(row->cardViewer->level->IsActive());
  for (const Handle<Widget>& mark : {row->cardViewer->jobIcon.As<Widget>(), row->cardViewer->grade.As<Widget>()}) {
    EXPECT_FALSE(mark->IsActive()) << "the lender's " << mark->GetNode()->Name() << " shows on the asker's card";
  }
  Shot("friend-request-empty-card");
}

// A tap on a friend's row opens the context menu over it with the friend's name and tag; a tap on the same row puts
// it away, a tap on another moves it there; its profile button opens that friend's profile and lets the row go.
TEST_F(FriendRowsTest, AFriendsRowOpensItsContextMenu) {
  user->FriendInfos = List<Shape>{{"Ash", 20, 1, false, 10, 40, 0}, {"Birch", 10, 5, false, 10, 40, 0}}.Select(Friend);
  const auto menu = Open<SocialMenu>("SocialMenu", [&](Handle<SocialMenu> social) { social->Init(user, 1, hub); });
  const Handle<FriendMenu> page = menu->GetPage<FriendMenu>();
  const auto rows = page->friendList->GetAllItems<UIListItemFriend>();
  ASSERT_EQ(rows.Count(), 2);
  const Handle<UserContextMenu> context = page->context;
  EXPECT_FALSE(context->GetNode()->IsActive());

  rows[0]->OnClick();
  EXPECT_TRUE(context->GetNode()->IsActive());
  EXPECT_EQ(context->nickname->GetText(), "Ash");
  EXPECT_EQ(context->tag->GetText(), "#0001");
  const Vec3 overFirst = context->GetNode()->WorldPosition();
  rows[1]->OnClick();
  EXPECT_EQ(page->selected, rows[1]);
  EXPECT_NE(context->GetNode()->WorldPosition().y, overFirst.y) << "it moved to the second row";
  rows[1]->OnClick();
  EXPECT_FALSE(context->GetNode()->IsActive());
  EXPECT_FALSE(page->selected);

  rows[0]->OnClick();
  driver->Tap("contextProfile");
  Settle();
  const Handle<UserProfilePopup> profile = Top<UserProfilePopup>();
  ASSERT_TRUE(profile);
  EXPECT_EQ(profile->info->objectId, "Ash");
  EXPECT_FALSE(page->selected);
  EXPECT_FALSE(context->GetNode()->IsActive());
}

// A refused delete changes nothing and says nothing; an accepted one takes away that friend's row alone and counts
// again. The own row's profile may be asked from, and puts the context menu away.
TEST_F(FriendRowsTest, ADeleteTakesAwayOneRowAndAFailedOneNothing) {
  user->FriendInfos = List<Shape>{{"Ash", 20, 1, false, 10, 40, 0}, {"Birch", 10, 5, false, 10, 40, 0}}.Select(Friend);
  const auto menu = Open<SocialMenu>("SocialMenu", [&](Handle<SocialMenu> social) { social->Init(user, 1, hub); });
  const Handle<FriendMenu> page = menu->GetPage<FriendMenu>();
  const auto rows = page->friendList->GetAllItems<UIListItemFriend>();
  ASSERT_EQ(rows.Count(), 2);
  const std::string limit = std::to_string(user->GetMaxFriendCount());
  const auto deleteFirst = [&](const char* errNo) {
    rows[0]->OnClick();
    driver->Tap("contextDelete");
    Settle();
    driver->Tap("YesNoPopupBox/yes");
    Settle();
    ASSERT_FALSE(offline->calls.Empty());
    EXPECT_EQ(offline->calls.Last().function, "DeleteFriend");
    EXPECT_EQ(offline->calls.Last().parameters.GetOr("objectId").ToString(), "Ash");
    hub->toasts.Clear();
    offline->calls.Last().finish({.reply = {{"ErrNo", errNo}}});
    Settle();
  };

  deleteFirst("NOT_FRIEND");
  EXPECT_EQ(hub->toasts, List<std::string>{});
  EXPECT_EQ(user->FriendInfos.Count(), 2);
  EXPECT_EQ(page->friendList->GetAllItems<UIListItemFriend>().Count(), 2);
  page->OnClick(page->selected);  // the menu stays over the row, as the refusal left it

  deleteFirst("0");
  EXPECT_EQ(hub->toasts, List<std::string>{});
  EXPECT_EQ(Ids(user->FriendInfos), List<std::string>{"Birch"});
  EXPECT_EQ(page->friendList->GetAllItems<UIListItemFriend>(), List<Handle<UIListItemFriend>>{rows[1]})
      << "the other row stays as it was";
  EXPECT_EQ(page->friendCount->GetText(), "1 / " + limit);
  EXPECT_FALSE(page->context->GetNode()->IsActive());
  EXPECT_FALSE(page->selected);
  Shot("friend-page-after-delete");

  rows[1]->OnClick();
  driver->Tap("myProfile");
  Settle();
  const Handle<UserProfilePopup> own = Top<UserProfilePopup>();
  ASSERT_TRUE(own);
  EXPECT_EQ(own->info, Ref<UserBase>(user));
  EXPECT_TRUE(own->inviteBtn->IsInteractable());
  EXPECT_FALSE(page->context->GetNode()->IsActive());
  EXPECT_FALSE(page->selected);
}

// A memo and the own status message are kept by the server. Each stands as text, and its input shows over it while it
// takes the keys: a refusal says nothing, leaves the text that was kept in place and the typed one in the input, an
// answer shows what was typed. An empty message says what to write in grey.
TEST_F(FriendRowsTest, ARefusedMemoOrStatusSaysNothingAndKeepsTheOldText) {
  user->FriendInfos = List<Shape>{{"Ash", 20, 1, false, 10, 40, 0}}.Select(Friend);
  user->Memo.Set("Ash", "from the market");
  user->StatusMsg = "";
  const auto menu = Open<SocialMenu>("SocialMenu", [&](Handle<SocialMenu> social) { social->Init(user, 1, hub); });
  const Handle<FriendMenu> page = menu->GetPage<FriendMenu>();
  const auto rows = page->friendList->GetAllItems<UIListItemFriend>();
  ASSERT_EQ(rows.Count(), 1);
  const Handle<UIListItemFriend> row = rows[0];
  const Handle<UIListItemFriendSelf> own = page->myInfo;
  EXPECT_EQ(row->memo->GetText(), "from the market");
  EXPECT_EQ(own->statusMsg->GetText(), ClientUtil::GetLocalStr("ENTER_STATE_MSG"));
  EXPECT_EQ(own->statusMsg->color, (Color{0.5f, 0.5f, 0.5f, 1}));
  Shot("friend-rows-status-empty");
  const struct {
    const char* function;
    std::function<void()> open;
    Handle<TextInput> input;
    Handle<Label> shown;
    std::function<std::string()> kept;
    Color filled;
  } cases[] = {
      {"AddFriendMemo", [&] { row->OnMemo(); }, row->memoInput, row->memo,
       [&] { return user->Memo.GetOr("Ash").ToString(); }, row->memo->color},
      {"SetStatusMsg", [&] { driver->Tap("friendsPage/status"); }, own->statusInput, own->statusMsg,
       [&] { return user->StatusMsg; }, own->oldColor},
  };
  for (const auto& each : cases) {
    SCOPED_TRACE(each.function);
    const std::string before = each.kept();
    const std::string shownBefore = each.shown->GetText();
    EXPECT_FALSE(each.input->IsActiveInScene()) << "only while it takes the keys";
    hub->toasts.Clear();
    each.open();
    Settle();
    ASSERT_TRUE(each.input->IsFocused());
    EXPECT_EQ(each.input->GetText(), before);
    EXPECT_GE(each.input->GetNode()->Get<Widget>()->Height(), 44) << "the field a finger types in";
    Shot(Format("friend-rows-typing-{0}", each.function));
    each.input->SetText("a [bad] line", false);
    each.input->Submit();
    ASSERT_FALSE(offline->calls.Empty());
    EXPECT_EQ(offline->calls.Last().function, each.function);
    offline->calls.Last().finish({.reply = {{"ErrNo", "TOAST_INVALID_TEXT"}}});
    Settle();
    EXPECT_EQ(hub->toasts, List<std::string>{});
    EXPECT_EQ(each.kept(), before);
    EXPECT_EQ(each.shown->GetText(), shownBefore) << "the kept text stays in place";
    EXPECT_TRUE(each.input->IsFocused());
    EXPECT_EQ(each.input->GetText(), "a [bad] line") << "the typed text waits";

    each.input->SetText("back at six", false);
    each.input->Submit();
    offline->calls.Last().finish({.reply = {{"ErrNo", "0"}}});
    Settle();
    EXPECT_EQ(hub->toasts, List<std::string>{});
    EXPECT_EQ(each.kept(), "back at six");
    EXPECT_EQ(each.shown->GetText(), "back at six");
    EXPECT_EQ(each.shown->color, each.filled);
    EXPECT_FALSE(each.input->IsActiveInScene());
  }
  Shot("friend-rows-memo-and-status");
}

// The slot is paid at the price of the slot that is next when the player says yes.
TEST_F(FriendRowsTest, AFriendSlotIsPricedWhenThePlayerSaysYes) {
  const Ref<ConstValue> tunables = MasterTable::Const();
  ASSERT_GE(tunables->MaxExtraFriendSlot, 2);
  const auto menu = Open<SocialMenu>("SocialMenu", [&](Handle<SocialMenu> social) { social->Init(user, 1, hub); });
  user->ExtraFriendSlot = 0;
  user->Cash = 1'000'000;
  driver->Tap("addSlot");
  Settle();
  ASSERT_TRUE(Top<YesNoPopupBox>());
  user->ExtraFriendSlot = 1;  // bought meanwhile on another screen
  driver->Tap("YesNoPopupBox/yes");
  Settle();
  ASSERT_FALSE(offline->calls.Empty());
  EXPECT_EQ(offline->calls.Last().function, "AddFriendSlot");
  EXPECT_EQ(offline->calls.Last().parameters["Price"].As<int>(),
            std::min(tunables->ExtraFriendSlotPriceRatio * 2, tunables->MaxExtraFriendSlotPrice));
}

// The player's own level disc shows the tier of the ranked season it is given only when the player's last record is
// of that season; another season's record leaves the plain disc in its tint.
TEST_F(FriendRowsTest, TheOwnRowShowsTheTierOfTheSeasonGiven) {
  user->LastPvPSeasonRecord = New<PvPRankRecord>();
  user->LastPvPSeasonRecord->Season = 6;
  user->LastPvPSeasonRecord->PvPPoint = 2500;
  const Ref<MasterPvPRankTier> tier = user->LastPvPSeasonRecord->GetPvPTier();
  ASSERT_TRUE(tier && !tier->SmallImg.empty());
  const auto menu = Open<SocialMenu>("SocialMenu", [&](Handle<SocialMenu> social) { social->Init(user, 1, hub); });
  const Handle<UIListItemFriendSelf> own = menu->GetPage<FriendMenu>()->myInfo;
  const auto season = New<PvPSeasonInfo>();
  for (const auto& [number, sprite, tint] : {std::tuple{6, tier->SmallImg, Color{1, 1, 1, 1}},
                                             std::tuple{7, std::string("new_social_btn_replay"), own->oldLVBGColor}}) {
    season->Season = number;
    own->ApplySeasonData(season);
    EXPECT_EQ(own->levelBG->SpriteName(), sprite) << number;
    EXPECT_EQ(own->levelBG->color, tint) << number;
  }
}

// The card of a row opens in the card menu, whatever its tier: that menu turns a myth hero away itself and closes,
// and no myth heroes' menu opens in its place.
TEST_F(FriendRowsTest, ARowsCardOpensInTheCardMenu) {
  constexpr int kAurel = 54;  // a myth hero
  const struct {
    int hero;
    bool myth;
  } cards[] = {{kAurel, true}, {4, false}};
  for (const auto& [hero, myth] : cards) {
    SCOPED_TRACE(hero);
    const auto row = Show<UIListItemGuest>(R"(<Column component="UIList"><Use template="Social/GuestRow"/></Column>)");
    const Ref<UserBase> guest = Friend({"guest", 12, 3, false, 20, 57, 0});
    guest->RepresentCard->MasterCardID = hero;
    row->Apply(guest);
    Settle();
    ShowRowCardInfo(row->cardViewer, user, hub.Get());
    engine->StepFor(1);
    EXPECT_FALSE(Scenes::Find<MythCardMenu>());
    const Handle<CardMenu> cardMenu = Scenes::Find<CardMenu>();
    if (myth) {
      EXPECT_TRUE(!cardMenu || cardMenu->sceneClosed) << "the card menu turns a myth hero away";
      EXPECT_EQ(TakeErrors(), List<std::string>{"신화 카드는 MythCardMenu로 열어야 함"});
    } else {
      ASSERT_TRUE(cardMenu && cardMenu->SelectedCard());
      EXPECT_EQ(cardMenu->SelectedCard()->objectId, "card-guest");
      cardMenu->Close();
    }
    engine->StepFor(2);
  }
}

// A suggested player asked from their profile is asked on the page as well: the row's request button goes off.
TEST_F(FriendRowsTest, ASuggestedPlayerAskedFromTheirProfileIsAskedOnThePage) {
  FriendManager::Instance().goodFriends = {Friend({"Cedar", 14, 3, false, 10, 40, 0})};
  const auto menu = Open<SocialMenu>("SocialMenu", [&](Handle<SocialMenu> social) { social->Init(user, 1, hub); });
  const auto guests = menu->GetPage<FriendMenu>()->recUserList->GetAllItems<UIListItemGuest>();
  ASSERT_EQ(guests.Count(), 1);
  ASSERT_TRUE(guests[0]->reqBtn->IsInteractable());
  guests[0]->ShowProfile();
  Settle();
  const Handle<UserProfilePopup> profile = Top<UserProfilePopup>();
  ASSERT_TRUE(profile);
  profile->SendReqFriend();
  ASSERT_EQ(offline->calls.Last().function, "FriendRequest");
  offline->calls.Last().finish({.reply = {{"ErrNo", "0"}}});
  Settle();
  EXPECT_FALSE(guests[0]->reqBtn->IsInteractable());
  SearchMenu::reqedFriend.Clear();
  FriendManager::Instance().goodFriends.Clear();
}

// The friend list that the server sends is the player's, and is taken when the menu was shut before it came.
TEST_F(FriendRowsTest, AFriendListThatComesAfterTheMenuShutIsKept) {
  FriendMenu::lastFetch = DateTime();
  const auto menu = Open<SocialMenu>("SocialMenu", [&](Handle<SocialMenu> social) { social->Init(user, 1, hub); });
  menu->GetPage<FriendMenu>()->OnOpen();
  ASSERT_EQ(offline->calls.Last().function, "FetchMyFriends");
  menu->Close();
  Settle();
  ASSERT_FALSE(Scenes::Find<FriendMenu>());
  const Value record = Value(Dict{{"objectId", "Dune"}, {"Nickname", "Dune#0002"}, {"Level", 9}});
  offline->calls.Last().finish({.reply = {{"ErrNo", "0"}, {"FriendList", List<Value>{record}}}});
  Settle();
  EXPECT_EQ(Ids(user->FriendInfos), List<std::string>{"Dune"});
  EXPECT_LT((DateTime::Now() - FriendMenu::lastFetch).TotalMinutes(), 1) << "the next opening does not ask again";
}
