/*
 * Checks the full screen notice from its text to the place its link leads to. A notice's text is
 * split into a picture and link tokens, the screen shows the picture, and a tap on the link button
 * hands the tokens to OnLink, whose result decides whether the notice closes. The tests read the
 * outcome from the hub's heard messages, the services' events and the top screen, which pile up
 * within a test, so the order of the steps matters.
 */
#include "features/meta/full_screen_notice.h"

#include "features/meta/events/board_dice_popup.h"
#include "features/meta/quests/event_attendance_popup.h"
#include "features/shop/charging_station.h"
#include "features/shop/shop_menu.h"

#include "core/server_clock.h"
#include "data/client/admin_data.h"
#include "data/master/master_attendance.h"
#include "data/master/master_table.h"
#include "data/player/event_records.h"
#include "platform/device/desktop.h"
#include "platform/device/preferences.h"
#include "platform/widgets/controls.h"
#include "platform/widgets/scroll_view.h"
#include "ui/screen_fixture.h"

namespace {

// The text is stored under English alone, and the end is counted from the server's clock, not the
// device's. hoursLeft may be a fraction: 30.0 / 3600 gives a notice that ends in 30 seconds.
Ref<NoticeInGame> MakeNotice(const std::string& id, const std::string& text, double hoursLeft = 5) {
  const Ref<NoticeInGame> notice = New<NoticeInGame>();
  notice->objectId = id;
  notice->Activated = true;
  notice->NoticeType = "FullScreen";
  notice->Notice = {{"English", text}};
  notice->EndDate = ServerDateTime::FromServerTime(Util::GetServerTime().AddHours(hoursLeft));
  return notice;
}

class NoticeTest : public ScreenTest {
 protected:
  // Held, so that it can be read after its close.
  Ref<FullScreenNotice> ShowNotice(const Ref<NoticeInGame>& notice) {
    // Locked inside the opening callback, before Apply runs, because Apply can lead to a close, as
    // it does for a missing picture. A handle taken after Open could then already be empty.
    Ref<FullScreenNotice> held;
    Open<FullScreenNotice>("FullScreenNoticePopup", [&](Handle<FullScreenNotice> screen) {
      held = screen.Lock();
      screen->Apply(user, notice, [this] { ++closes; });
    });
    return held;
  }
  bool Follow(const List<std::string>& tokens) { return FullScreenNotice::OnLink(tokens, user, hub); }

  // Counts the close callbacks of the notices shown in one test, so an expected value is a sum
  // over them.
  int closes = 0;
};

TEST(NoticeContent, ThePictureComesFirstAndALinkEntryReplacesTheTextsTokens) {
  const Ref<NoticeInGame> notice = MakeNotice("n", "");
  // The first comma ends the picture and the rest become the link's tokens. The spaces around the
  // path are there to show that it is trimmed.
  NoticeContent content = NoticeContent::Of(*notice, " CDN-Event/LANGUAGE/a.png ,OpenShop,TimeLimitPackageGroup");
  EXPECT_EQ(content.picture, "CDN-Event/LANGUAGE/a.png");
  EXPECT_EQ(content.link, (List<std::string>{"OpenShop", "TimeLimitPackageGroup"}));
  EXPECT_TRUE(NoticeContent::Of(*notice, "picture").link.Empty());
  // Now the text's own two tokens must give way to the single one of the Link entry; they are not
  // joined.
  notice->Notice.Set("Link", "OpenGacha");
  EXPECT_EQ(NoticeContent::Of(*notice, "a.png,OpenShop,TimeLimitPackageGroup").link, List<std::string>{"OpenGacha"});
}

TEST_F(NoticeTest, APictureShowsWithItsLinkAndOneThatCannotBeHadClosesTheNotice) {
  const auto linked = ShowNotice(MakeNotice("welcome", "Backdrop/lobby,OpenWorldMapToken,Outpost"));
  EXPECT_FALSE(linked->black->IsActive());
  EXPECT_FALSE(linked->wait->IsActive());
  EXPECT_TRUE(linked->linkButton->IsInteractable());
  EXPECT_FALSE(linked->remainTime->GetNode()->IsActive());
  Shot("full-screen-notice");
  linked->Close();
  Settle();

  EXPECT_FALSE(ShowNotice(MakeNotice("plain", "Backdrop/lobby"))->linkButton->IsInteractable());
  EXPECT_TRUE(ShowNotice(MakeNotice("missing", "no_such_picture"))->sceneClosed);
  // A notice without text in the player's language has no picture to show, so it closes like one
  // whose picture is missing.
  const Ref<NoticeInGame> foreign = MakeNotice("foreign", "");
  foreign->Notice = {{"Korean", "Backdrop/lobby"}};
  EXPECT_TRUE(ShowNotice(foreign)->sceneClosed);
  // The three are the linked notice closed by hand, the missing picture and the foreign text. The
  // plain notice stays open and adds nothing.
  EXPECT_EQ(closes, 3);
}

TEST_F(NoticeTest, HidingForTheDayAppendsAnEntryThatEndsIn23Hours) {
  for (const char* id : {"first", "second"}) {
    // Taken before the tap, so that the stored end can be held between two readings of the clock:
    // 23 hours after this one and 23 hours after the one below.
    const int64_t before = DateTime::Now().ticks;
    const auto screen = ShowNotice(MakeNotice(id, "Backdrop/lobby"));
    driver->Tap("doNotShowButton");
    Settle();
    EXPECT_TRUE(screen->sceneClosed);
    // The preference is a comma separated list of entries, each an id and an end in ticks joined
    // by a bar. The newest entry stands last, which is why the last one is read.
    const List<std::string> entries = Text::Split(Preferences::GetString(FullScreenNotice::kHiddenKey), ',');
    const List<std::string> last = Text::Split(entries[entries.Count() - 1], '|');
    EXPECT_EQ(last[0], id);
    const int64_t until = Text::TryParseInt64(last[1]).value_or(0);
    EXPECT_GE(until, before + 23 * TimeSpan::kHour);
    EXPECT_LE(until, DateTime::Now().ticks + 23 * TimeSpan::kHour);
  }
  // Both ids must still be there: hiding the second notice adds to the list and does not overwrite
  // the first.
  EXPECT_EQ(Text::Split(Preferences::GetString(FullScreenNotice::kHiddenKey), ',').Count(), 2);
  EXPECT_EQ(closes, 2);
}

TEST_F(NoticeTest, AComboShopNoticeCountsDownAndThenHidesItsTime) {
  const auto screen = ShowNotice(MakeNotice("EventComboShop_4", "Backdrop/lobby", 30.0 / 3600));
  EXPECT_TRUE(screen->remainTime->GetNode()->IsActive());
  EXPECT_EQ(screen->remainTime->fontSize, 25);
  Shot("full-screen-notice-combo-shop");
  EXPECT_THAT(screen->remainTime->ShownText(), testing::HasSubstr("left"));
  // Moves the clock one second past the end of the 30 second notice. The label follows in steps of
  // about a second, so the first step shows zero and the next one hides it.
  Util::SetServerTime(Util::GetServerTime().AddSeconds(31));
  engine->StepFor(1.2f);
  EXPECT_TRUE(screen->remainTime->GetNode()->IsActive()) << "zero shows for a second";
  engine->StepFor(1.2f);
  EXPECT_FALSE(screen->remainTime->GetNode()->IsActive());
}

TEST_F(NoticeTest, LinksLeadIntoTheGameOrSayWhyNot) {
  List<std::string> opened;
  // Catches the address that would be opened. The space in it must arrive encoded, and a web link
  // returns false, so the notice stays.
  Links::SetOpener([&](const std::string& url) { opened.Add(url); });
  EXPECT_FALSE(Follow({"https://example.com/news page"}));
  EXPECT_EQ(opened, List<std::string>{"https://example.com/news%20page"});
  // The opener holds a reference to the local list, so it has to be taken out before the test
  // ends.
  Links::SetOpener({});

  struct Case {
    List<std::string> tokens;
    bool closes;
    std::string heard;  // the last message that reached the hub, if any
  };
  // Tokens that lack what they need return false, such as a map link without its place or an
  // attendance event the player has no board for. The trade shop also returns false though it does
  // reach the hub, so false means that the notice stays and not that nothing happened.
  const Case cases[] = {
      {{"OpenWorldMapToken", "Outpost"}, true, "GoToWorldMap -"},
      {{"OpenWorldMapToken"}, false, ""},
      {{"OpenWorldMapNPCToken", "ShowPopup:PackManShop"}, false, "ActivateWorldMapNPCFunc - ShowPopup:PackManShop"},
      {{"OpenTradeShop"}, false, "ActivateWorldMapNPCFunc - ShowPopup:TradeShop"},
      {{"OpenChargingStation"}, false, ""},
      {{"OpenEventAttendance", "13"}, false, ""},
      {{"openshop"}, false, ""},
  };
  for (const Case& each : cases) {
    // Without this a link that sends nothing would be compared with the message of the case before
    // it.
    hub->heard.Clear();
    EXPECT_EQ(Follow(each.tokens), each.closes) << each.tokens[0];
    EXPECT_EQ(hub->heard.Empty() ? "" : hub->heard[hub->heard.Count() - 1], each.heard) << each.tokens[0];
  }
  EXPECT_TRUE(TakeNotYetRequests().Empty()) << "a link whose condition fails opens nothing";

  // A place opens by its scene and gets what the link names; one that is not built yet says so, and the notice stays.
  const Ref<MasterEventAttendance> event = New<MasterEventAttendance>();
  event->ID = 112;  // apart from the festival rows of the content
  event->Enabled = true;
  event->WideRewardIndex = 6;
  event->Rewards = {New<AttendanceReward>(), New<AttendanceReward>()};
  MasterTable::Instance().MasterEventAttendance.Add(event);
  const Ref<EventAttendanceInfo> board = New<EventAttendanceInfo>();
  board->MasterID = 112;
  // One day attended out of two rewards: the first cell can be taken, the second not yet.
  board->AttendanceCnt = 1;
  user->CurEventAttendanceList.Add(board);
  EXPECT_TRUE(Follow({"OpenEventAttendance", "112"}));
  Settle();
  const Handle<EventAttendancePopup> calendar = Top<EventAttendancePopup>();
  ASSERT_TRUE(calendar);
  EXPECT_TRUE(calendar->rewards[0]->canTake->IsActive()) << "the day attended";
  EXPECT_FALSE(calendar->rewards[1]->canTake->IsActive());
  EXPECT_FALSE(calendar->rewards[2]->IsActive()) << "a day the event lacks";
  EXPECT_TRUE(calendar->wideReward->IsActive()) << "the wide cell, though its day is past the event's last";
  Top()->Close();
  EXPECT_FALSE(Follow({"OpenZuduZoredeEventPopup"})) << "the player has no board";
  user->CurZuduZoredeEvent = New<ZuduZoredeEventInfo>();
  // The board gets an end three hours ahead, so that the link that has just failed for want of a
  // board now finds a running event.
  user->CurZuduZoredeEvent->RealEndDate = Util::GetServerTime().AddHours(3);
  EXPECT_TRUE(Follow({"OpenZuduZoredeEventPopup"}));
  Settle();
  EXPECT_EQ(Top<ZuduZoredeEventPopup>()->user, user);
  EXPECT_EQ(services.events.Last(), "board-dice badge off");
  Top()->Close();
  // The shop follows the rest of the link through its pages; a page it lacks leaves it on its first.
  EXPECT_TRUE(Follow({"OpenShop", "TimeLimitPackageGroup"}));
  Settle();
  EXPECT_TRUE(Top<ShopMenu>());
  Top()->Close();
  EXPECT_TRUE(Follow({"OpenChargingStation", "Stamina"}));
  Settle();
  EXPECT_EQ(Top<ChargingStationPopup>()->currType, ChargingStationPopup::ChargingType::Stamina);
  Top()->Close();
  EXPECT_TRUE(TakeNotYetRequests().Empty());

  // Both selectors are asked for through the services and leave the notice open. A link without an
  // id passes -1.
  EXPECT_FALSE(Follow({"OpenUISkinSelector", "37"}));
  EXPECT_FALSE(Follow({"OpenCardBackSelector"}));
  // The same stored notice serves three links: without an id the list of notices is asked for, the
  // URL form follows the notice's own link to the trade shop, and the plain form with the id opens
  // the notice itself.
  services.notices = {MakeNotice("sale", "Backdrop/lobby,OpenTradeShop")};
  EXPECT_FALSE(Follow({"OpenFullScreenNotice"}));
  EXPECT_EQ(services.events.GetRange(services.events.Count() - 3, 3),
            (List<std::string>{"skin selector 37", "card back selector -1", "notices"}));
  hub->heard.Clear();
  EXPECT_FALSE(Follow({"OpenFullScreenNoticeURL", "sale"}));
  EXPECT_EQ(hub->heard[hub->heard.Count() - 1], "ActivateWorldMapNPCFunc - ShowPopup:TradeShop");
  EXPECT_FALSE(Follow({"OpenFullScreenNotice", "sale"}));
  Settle();
  EXPECT_EQ(Top<FullScreenNotice>()->Notice()->objectId, "sale");
}

TEST_F(NoticeTest, TheNewsLinkOpensAlsoForAPlayerWithoutADeck) {
  user->BattleSetting.Clear();
  EXPECT_TRUE(Follow({"OpenNewsFeed"}));
  Settle();
  EXPECT_EQ(Top()->GetName(), "SocialMenu");
}

TEST_F(NoticeTest, FollowingALinkThatOpensAPlaceClosesTheNotice) {
  const auto screen = ShowNotice(MakeNotice("map", "Backdrop/lobby,OpenWorldMapToken,Outpost"));
  driver->Tap("linkButton");
  Settle();
  EXPECT_TRUE(screen->onLinked);
  EXPECT_TRUE(screen->sceneClosed);
  // A web address opens outside the game, so the tap neither marks the notice as linked nor closes
  // it. That leaves the map notice as the one close counted at the end.
  const auto stays = ShowNotice(MakeNotice("web", "Backdrop/lobby,http://example.com"));
  Links::SetOpener([](const std::string&) {});
  driver->Tap("linkButton");
  Links::SetOpener({});
  Settle();
  EXPECT_FALSE(stays->onLinked);
  EXPECT_FALSE(stays->sceneClosed);
  EXPECT_EQ(closes, 1);
}

TEST_F(NoticeTest, AScrollTargetIsBroughtIntoItsViewAMomentLater) {
  // Four cells of 150 with gaps of 10 make 630 of content in a window of 200. The third cell's
  // middle lies at 395, so centring it means scrolling about 295, well within the 430 there are.
  const auto view = Show<ScrollView>(R"(<ScrollView size="200 200"><Column anchor="top" pivot="Top" gap="10">
      <Widget size="180 150"/><Widget size="180 150"/><Widget name="TimeLimitPackageGroup" size="180 150"/>
      <Widget size="180 150"/></Column></ScrollView>)");
  const Vec2 before = view->Scroll();
  // The node is found by the part before the colon.
  FullScreenNotice::ScrollToTarget(hub, "TimeLimitPackageGroup:3");
  engine->StepFor(0.2f);
  EXPECT_EQ(view->Scroll(), before) << "it waits a moment";
  engine->StepFor(1.5f);
  EXPECT_GT((view->Scroll() - before).Length(), 100);
  // The target stands in the window's middle, not somewhere past the content's end.
  const Vec3 at = view->GetNode()->ToLocal(Scenes::FindNode("TimeLimitPackageGroup")->WorldPosition());
  EXPECT_NEAR(view->Scroll().y, at.y - 5, 1);
  // Nothing is expected of an unknown name except that the delayed scroll gets through the next
  // second without a target.
  FullScreenNotice::ScrollToTarget(hub, "NoSuchThing");
  engine->StepFor(1);
}

}  // namespace
