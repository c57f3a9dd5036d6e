/*
 * Checks the guild rules for emblem codes, tied ranks, names and permissions, then plays the
 * guild's screens from founding and joining to the settings, the emblem editor and the rankings. A
 * screen test sets up `user`, opens a screen, acts on it, takes the call it sent and finishes it,
 * and lets the frames settle before it looks. The hall keeps fetched lists beyond the life of one
 * screen, so tests that need a fresh fetch clear that cache with `InitCache`. Tests that set the
 * server clock, the time zone or the screen size put it back themselves.
 */
#include "base/json.h"
#include "base/scope_exit.h"
#include "core/record_copy.h"
#include "core/server_clock.h"
#include "core/time_text.h"
#include "data/master/const_value.h"
#include "data/master/master_guild.h"
#include "data/master/master_table.h"
#include "data/player/player_fixture.h"
#include "features/guild/create_guild_popup.h"
#include "features/guild/guild_home.h"
#include "features/guild/guild_info_popup.h"
#include "features/guild/guild_mark_lists.h"
#include "features/guild/guild_mark_popup.h"
#include "features/guild/guild_mark_viewer.h"
#include "features/guild/guild_members.h"
#include "features/guild/guild_menu.h"
#include "features/guild/guild_permission.h"
#include "features/guild/guild_rank_menu.h"
#include "features/guild/guild_row.h"
#include "features/guild/guild_screen_fixture.h"
#include "features/guild/guild_token.h"
#include "features/guild/join_guild_popup.h"
#include "platform/render/screen.h"
#include "platform/widgets/controls.h"
#include "platform/widgets/label.h"
#include "ui/framework/boxes/popup_boxes.h"
#include "ui/framework/rewards/tooltip.h"
#include "ui/screen_fixture.h"

namespace {

// Each layer has four decimal digits, the background lowest, then the frame, then the icon. So
// 10,500,120,003 reads from the right as 0003, 0012 and 105.
TEST(GuildRules, MarkCodesSplitIntoTheirThreeLayers) {
  struct Case {
    int64_t code;
    std::array<int, 3> parts;
  };
  // The third code has digits above the icon's four, and they are dropped. The negative one shows
  // that the sign stays with each part: -10,003 gives -3 and -1.
  for (const Case& test : {Case{10'500'120'003, {3, 12, 105}}, Case{0, {0, 0, 0}},
                           Case{9'999'0001'0002'0003, {3, 2, 1}}, Case{-10'003, {-3, -1, 0}}}) {
    EXPECT_EQ(GuildMarkCode::Split(test.code), test.parts) << test.code;
  }
  EXPECT_EQ(GuildMarkCode::Compose(3, 12, 105), 10'500'120'003);
  // Replaces the middle four digits alone, 0012 by 0007, and leaves the background 3 and the icon
  // 105 as they were.
  EXPECT_EQ(GuildMarkCode::WithPart(10'500'120'003, 1, 7), 10'500'070'003);
}

// A rank is one more than the number of entries with a higher key, so two firsts are followed by a
// third. The keys have to come in sorted from high to low.
TEST(GuildRules, RanksAreSharedOnATieAndTheNextKeyTakesItsPlace) {
  EXPECT_EQ(RankNumbers({500, 500, 400, 400, 100}), (List<int>{1, 1, 3, 3, 5}));
  EXPECT_EQ(RankNumbers({}), List<int>{});
}

// The check gets the trimmed name and the text as typed. A single # or a colour tag in brackets is
// enough to refuse a name, while accented letters pass.
TEST(GuildRules, GuildNamesKeepToOneLineWithoutTagsOrEmoji) {
  for (const auto& [typed, sendable] : {std::pair{"Lanterns", true},
                                        {"Lan#terns", false},
                                        {"[ff0000]Red", false},
                                        {"Two\nlines", false},
                                        {"Moth 🦋", false},
                                        {"Ünïcødé", true}}) {
    EXPECT_EQ(IsSendableGuildName(Text::Trim(typed), typed), sendable) << typed;
  }
}

// Roles are compared letter by letter, so "submaster" is not "SubMaster", and the empty role of an
// ordinary member passes only if the row lists it.
TEST_F(GuildScreens, ThePermissionTableDecidesForTheExactRoleAndNeverForAnApplicant) {
  MasterTable& tables = MasterTable::Instance();
  const auto row = New<GuildFuncPermission>();
  row->Enabled = true;
  row->FuncName = "UpgradeGuildShop";
  row->Roles = {"Master", "SubMaster"};
  // The whole table is replaced by this one row, which makes every other function one without a
  // row.
  tables.GuildFuncPermission = {row};
  for (const auto& [role, allowed] :
       {std::pair{"Master", true}, {"SubMaster", true}, {"submaster", false}, {"", false}}) {
    user->GuildInfo = GuildOf(user->objectId, role);
    EXPECT_EQ(GuildPermissionChecker::Check("UpgradeGuildShop", user), allowed) << role;
  }
  EXPECT_FALSE(GuildPermissionChecker::Check("KickGuildUser", user)) << "a function without a row";
  user->GuildInfo = GuildOf("someone", "Master");  // the player is the applicant
  // "asker" is the id of the guild's third member, who has only applied. The guild has a master,
  // but the player is not that master and is refused.
  user->objectId = "asker";
  EXPECT_FALSE(GuildPermissionChecker::Check("UpgradeGuildShop", user));
  EXPECT_EQ(GuildPermissionChecker::NeedPermissionText("UpgradeGuildShop"), "Only for: Guild Master, Deputy");
  EXPECT_EQ(GuildPermissionChecker::NeedPermissionText("KickGuildUser"), std::nullopt);
}

// A checker decides once, when its widget is made, for the player of the moment.
TEST_F(GuildScreens, ACheckerHidesOrGreysItsWidgetAndItsStandInSaysWhoMay) {
  const auto row = New<GuildFuncPermission>();
  row->Enabled = true;
  row->FuncName = "ReserveGuildSupply";
  // The empty string is the role of an ordinary member, and the permission text names it "Member".
  row->Roles = {"Master", ""};
  MasterTable::Instance().GuildFuncPermission = {row};
  user->GuildInfo = GuildOf(user->objectId, "");
  EXPECT_TRUE(GuildPermissionChecker::Check("ReserveGuildSupply", user)) << "the row lists the ordinary member";
  EXPECT_EQ(GuildPermissionChecker::NeedPermissionText("ReserveGuildSupply"), "Only for: Guild Master, Member");

  const auto made = [&](const std::string& function, GuildPermissionChecker::Action action,
                        const Handle<Node>& standIn = {}) {
    const Handle<Node> widget = Node::Create(function, hub->GetNode());
    widget->SetActive(false);
    widget->Add<Button>();
    const Handle<GuildPermissionChecker> checker = widget->Add<GuildPermissionChecker>();
    checker->funcName = function;
    checker->action = action;
    checker->replaceObjForHide = standIn;
    widget->SetActive(true);
    return widget;
  };
  using enum GuildPermissionChecker::Action;
  EXPECT_TRUE(made("ReserveGuildSupply", DisableButton)->Get<Button>()->IsInteractable());
  EXPECT_FALSE(made("UpgradeGuildShop", DisableButton)->Get<Button>()->IsInteractable()) << "a function without a row";

  const Handle<Node> standIn = Node::Create("renameOff", hub->GetNode());
  standIn->SetActive(false);
  const Handle<TooltipBtn> tooltip = standIn->Add<TooltipBtn>();
  const Handle<Node> hidden = made("ChangeGuildName", HideUI, standIn);
  EXPECT_FALSE(hidden->IsActive());
  EXPECT_TRUE(standIn->IsActive());
  EXPECT_EQ(tooltip->desc, "[ERROR] 이 기능에 대한 권한 설정 데이터가이 없습니다 (HideUI)");
}

// Follows a founding from the hall to the new guild: the level and the gold are exactly what the
// rules ask, which must be enough.
TEST_F(GuildScreens, FoundingSendsTheTrimmedNameAndTheChosenPartsAndGoesHome) {
  const Ref<ConstValue> rules = MasterTable::Const();
  user->Level = rules->CreateGuildReqLv;
  user->Gold = rules->CreateGuildGold;
  const auto menu = Open<GuildMenu>("GuildMenu", [&](auto opened) { opened->Init(user); });
  GuildMenu::InitCache();
  TakeCall("FetchRecommendedGuildList")
      .finish(Answered({{"guilds", List<Value>{Util::ObjectToDic(GuildOf("someone", "Master"))}}}));
  Settle();
  EXPECT_TRUE(menu->createBtn->IsInteractable());
  Shot("guild-menu");

  driver->Tap("create");
  Settle();
  const auto popup = Top<CreateGuildPopup>();
  ASSERT_TRUE(popup);
  EXPECT_FALSE(popup->okBtn->IsInteractable()) << "no name yet";
  // The blanks around the name are part of the test: the call further down must carry "Lanterns"
  // without them.
  popup->nameInput->SetText("  Lanterns ");
  popup->OnChange();
  const List<Handle<UIListItemGuildMarkElt>> frames = popup->frameList->GetAllItems<UIListItemGuildMarkElt>();
  ASSERT_GE(frames.Count(), 2);
  frames[1]->OnTap();
  EXPECT_FALSE(frames[0]->oriSelected->IsActive());
  EXPECT_TRUE(frames[1]->oriSelected->IsActive());
  // The id of the part at a place in the list of one layer, where 0 is the background, 1 the frame
  // and 2 the icon.
  const auto offered = [](int type, int at) { return MarkParts(type, true)[at]->ID; };
  // One tap changed the frame; the other two layers still stand at the first part offered.
  EXPECT_EQ(popup->curMark, GuildMarkCode::Compose(offered(0, 0), offered(1, 1), offered(2, 0)));
  Shot("guild-found");
  driver->Tap("found");
  const TestPlayerHost::Call found = TakeCall("CreateGuild");
  EXPECT_EQ(found.parameters["GuildName"], Value("Lanterns"));
  EXPECT_EQ(found.parameters["Frame"].As<int>(), offered(1, 1));
  // The reply brings the guild with the player in it as master, which is what makes `HasGuild`
  // true below.
  found.finish(Answered({{"GuildInfo", Util::ObjectToDic(GuildOf(user->objectId, "Master"))}}));
  Settle();
  EXPECT_TRUE(user->HasGuild());
  EXPECT_TRUE(hub->heard.Contains("GoToGuildHome CreateGuildPopup"));
  EXPECT_FALSE(menu) << "the menu closes for the guild's home";
}

// The player has neither a valid name nor any gold, so the toast tells which check runs first: the
// name's.
TEST_F(GuildScreens, ANameWithATagIsRefusedBeforeTheGoldIsAskedFor) {
  user->Gold = 0;
  const auto popup = Open<CreateGuildPopup>("CreateGuildPopup", [&](auto opened) { opened->Init(user); });
  popup->nameInput->SetText("Lan#terns");
  popup->OnChange();
  popup->OnSummit();
  EXPECT_EQ(hub->toasts.Last(), ClientUtil::GetLocalStr("TOAST_INVALID_NICKNAME"));
  EXPECT_EQ(offline->shown, "");
  EXPECT_TRUE(offline->calls.Empty());
}

// Starts with a guild that anybody may join and lets the server answer that it has changed its
// mind. The popup has to switch to a request without a new tap.
TEST_F(GuildScreens, TheJoinPopupOffersTheCallThatTheGuildsJoinTypeWants) {
  Ref<GuildInfo> guild = GuildOf("someone", "Master");
  const auto popup = Open<JoinGuildPopup>("JoinGuildPopup", [&](auto opened) { opened->Init(user, guild); });
  EXPECT_TRUE(popup->joinBtn->IsActive());
  EXPECT_FALSE(popup->reqJoinBtn->IsActive());
  Shot("guild-join");
  // The guild began to review who joins since the list came: the pop-up asks instead.
  driver->Tap("join");
  // This error is handled apart from other failures: the popup swaps its buttons and sends
  // `RequestJoinGuild` by itself, which is why no tap stands between the two calls.
  TakeCall("JoinGuild").finish({.failed = true, .error = "UseRequestJoinGuild"});
  Settle();
  EXPECT_TRUE(popup->reqJoinBtn->IsActive());
  Ref<GuildInfo> requested = GuildOf("someone", "Master");
  // Puts the player in the applicant's place, so the reply describes a guild applied to but not
  // joined.
  requested->Members[2]->Owner->objectId = user->objectId;
  TakeCall("RequestJoinGuild").finish(Answered({{"GuildInfo", Util::ObjectToDic(requested)}}));
  Settle();
  // An applicant has a guild record but no guild, so code that needs membership must ask
  // `HasGuild` and not whether `GuildInfo` is set.
  EXPECT_FALSE(user->HasGuild()) << "an applicant";
  EXPECT_EQ(user->GuildInfo->objectId, "g1");
  EXPECT_TRUE(hub->heard.Contains("RequestedJoinGuild JoinGuildPopup"));
}

// The fold belongs to the text and not to the screen: it outlasts closing and reopening the home,
// and ends as soon as the notice reads differently.
TEST_F(GuildScreens, TheHomeFoldsItsNoticeUntilTheTextChanges) {
  user->GuildInfo = GuildOf(user->objectId, "Master");
  user->GuildInfo->Notice = "Raid at dusk";
  const auto open = [&] { return Open<GuildHome>("GuildHome", [&](auto home) { home->Init(user, nullptr, false); }); };
  Handle<GuildHome> home = open();
  EXPECT_TRUE(home->noticeRoot->IsActive());
  EXPECT_TRUE(home->guildMemberNoti->IsActive()) << "the master sees the applicant";
  Shot("guild-home");
  driver->Tap("notice");
  EXPECT_TRUE(home->noticeOffRoot->IsActive());
  home->Close();
  Settle();
  home = open();
  EXPECT_FALSE(home->noticeRoot->IsActive()) << "still folded";
  user->GuildInfo->Notice = "Raid at dawn";
  home->UpdateGuildInfo();
  EXPECT_TRUE(home->noticeRoot->IsActive());
  // An empty notice has nothing to unfold, so both the open and the folded form go away.
  user->GuildInfo->Notice = "";
  home->UpdateGuildInfo();
  EXPECT_FALSE(home->noticeRoot->IsActive() || home->noticeOffRoot->IsActive());
}

// A part of the guild that the player leaves while it loads is not opened, and the player who left is not told that it
// is not open yet: only a part that the game lacks says so.
TEST_F(GuildScreens, APartLeftWhileItLoadsIsNotOpenedAndNotCalledMissing) {
  user->GuildInfo = GuildOf(user->objectId, "Master");
  const auto home = Open<GuildHome>("GuildHome", [&](auto opened) { opened->Init(user, nullptr, false); });
  // The members' screen begins to load here, and the home closes before a single frame has run.
  home->ShowGuildMembers();
  home->Close();
  Settle();
  EXPECT_FALSE(Top<GuildMembers>());
  EXPECT_TRUE(TakeNotYetRequests().Empty());
}

// The record is there, but the player is in it only as an applicant. The home does not stay open,
// so its handle comes back empty.
TEST_F(GuildScreens, AnApplicantHasNoHome) {
  user->GuildInfo = GuildOf("someone", "Master");
  user->GuildInfo->Members[2]->Owner->objectId = user->objectId;
  const auto home = Open<GuildHome>("GuildHome", [&](auto opened) { opened->Init(user, nullptr, false); });
  EXPECT_FALSE(home);
}

// The limit is a printed width, not a number of letters, so a short name comes back untouched and
// a cut one is measured on the same label, dots included.
TEST_F(GuildScreens, ALongGuildNameIsCutToItsWidthWithDots) {
  const auto label = Show<Label>(R"(<Label fontSize="16"/>)");
  EXPECT_EQ(ShortenedName(label, "Moths", GuildToken::kLongestName), "Moths");
  const std::string cut = ShortenedName(label, "The Very Long Lantern Company Of Greywatch", GuildToken::kLongestName);
  EXPECT_TRUE(cut.ends_with("...")) << cut;
  label->SetText(cut);
  EXPECT_LE(label->PrintedSize().x, GuildToken::kLongestName);
  // Puts one more capital before the dots. If that still fitted, the name would have been cut too
  // early.
  label->SetText(cut.substr(0, cut.size() - 3) + "G...");
  EXPECT_GT(label->PrintedSize().x, GuildToken::kLongestName) << "the longest that fits";
}

// The rejoin wait beside the founding button reads the time left cut to the second, once a second, and founding opens
// with the first pass that finds the wait over.
TEST_F(GuildScreens, TheRejoinWaitCountsEachSecondAndFoundingOpensWithThePassAfterItsEnd) {
  const Ref<ConstValue> rules = MasterTable::Const();
  user->Level = rules->CreateGuildReqLv;
  // The server's clock reads `at` (it runs a second ahead of what it is given).
  const auto clockAt = [](DateTime at) { Util::SetServerTime(at.AddSeconds(-1)); };
  const ScopeExit restore([] { Util::ResetServerClock(); });
  const DateTime start = DateTime::ParseUtc("2027-02-10T12:00:00Z");
  clockAt(start);
  // Sets the end of the wait 2.5 seconds after the start. The passes at 0, 1 and 2 seconds find
  // 2.5, 1.5 and 0.5 seconds left and read 2, 1 and 0; the pass at 3 seconds finds the wait over.
  user->GuildLeaveTime = start.AddSeconds(2.5 - rules->GuildJoinCooltimeSec);
  const auto menu = Open<GuildMenu>("GuildMenu", [&](auto opened) { opened->Init(user); });
  EXPECT_FALSE(menu->createBtn->IsInteractable());

  List<std::string> read{menu->timer->GetText()};
  double lastPassAt = -1, openedAt = -1;
  // Runs until founding opens, with four seconds as a stop in case it never does. The server clock
  // and the engine move by the same 0.02 seconds, so the time left and the pace of the passes
  // agree.
  for (double gone = 0; gone < 4 && openedAt < 0;) {
    gone += 0.02;
    clockAt(start + TimeSpan::FromSeconds(gone));
    engine->Step(0.02f);
    if (menu->createBtn->IsInteractable()) {
      openedAt = gone;
    } else if (menu->timer->GetText() != read.Last()) {
      read.Add(menu->timer->GetText());
      // The first change of the text has no earlier one to measure from, as the reading taken at
      // the opening has no time noted.
      if (lastPassAt >= 0) EXPECT_NEAR(gone - lastPassAt, 1, 0.05) << "a pass each second";
      lastPassAt = gone;
    }
  }
  EXPECT_EQ(read, (List<std::string>{ClientUtil::GetRemainTimeStr(TimeSpan::FromSeconds(2)),
                                     ClientUtil::GetRemainTimeStr(TimeSpan::FromSeconds(1)),
                                     ClientUtil::GetRemainTimeStr(TimeSpan())}))
      << "the time left cut to the second, the last part-second reading none";
  // The last reading is 0 while half a second is still to go, so a shown zero must not open
  // founding by itself.
  EXPECT_GT(openedAt, 2.5) << "founding opened before the wait's end";
  EXPECT_NEAR(openedAt - lastPassAt, 1, 0.05) << "founding opens with the pass after the end";
  EXPECT_FALSE(menu->timer->IsActive());
}

}  // namespace

namespace {

// Starts each test on the open home of a guild that the player leads and that has no money, so a
// test about prices has to give the guild its funds first.
class GuildSettingsScreens : public GuildScreens {
 protected:
  GuildSettingsScreens() {
    user->GuildInfo = GuildOf(user->objectId, "Master");
    user->GuildInfo->Money = 0;
    home = Open<GuildHome>("GuildHome", [&](auto opened) { opened->Init(user, nullptr, false); });
  }
  // The reply of the call, as the server's queue lays it over the guild.
  void Saved(const TestPlayerHost::Call& call, const Dict& guild) {
    // The changed fields go in before the call finishes, because the screens compare with the
    // saved guild when the answer arrives.
    user->ApplyUserDiff({{"Guild", guild}});
    call.finish(Answered({}));
    Settle();
  }
  // The parts that cost something, one of each layer.
  static Ref<MasterGuildMark> Priced(int type) {
    // Takes the first part of the layer that has a price. The free ones would leave the price at
    // zero and prove nothing.
    return MarkParts(type, false).Find([](const Ref<MasterGuildMark>& part) { return part->Price > 0; });
  }

  Handle<GuildHome> home;
};

// The save button follows the difference from the saved guild, not the act of typing, and each
// changed field is sent as its own call.
TEST_F(GuildSettingsScreens, TheInfoPopupSavesOnlyWhatDiffersInOneWait) {
  driver->Tap("info");
  Settle();
  const auto info = Top<GuildInfoPopup>();
  ASSERT_TRUE(info);
  EXPECT_FALSE(info->btnSave->IsInteractable());
  info->notice->SetText("Raid at dusk");
  EXPECT_TRUE(info->btnSave->IsInteractable());
  EXPECT_EQ(info->notice->display->GetColor(), (Color{0, 1, 0, 1}));
  info->notice->SetText("");
  EXPECT_FALSE(info->btnSave->IsInteractable()) << "typed back to what is saved";
  info->ChangeFreeJoin();
  EXPECT_FALSE(info->btnSave->IsInteractable()) << "the guild takes members freely already";
  info->ChangeReviewJoin();
  EXPECT_EQ(info->reviewJoinLabel->GetColor(), (Color{0, 1, 0, 1}));
  info->notice->SetText("Raid at dusk");
  Shot("guild-info");
  driver->Tap("save");
  // Both calls are out before either is answered, so the popup does not wait for the first to send
  // the second.
  const TestPlayerHost::Call review = TakeCall("ChangeReviewJoin");
  const TestPlayerHost::Call notice = TakeCall("SetGuildNotice");
  EXPECT_EQ(offline->calls.FindIndex([](const auto& call) { return call.function == "SetGuildHelloMsg"; }), -1)
      << "the greeting is unchanged";
  EXPECT_EQ(notice.parameters["SendPush"], Value(true));
  // One of two answers is in. The wait box must stay, or the player could act while the notice is
  // still being saved.
  Saved(review, {{"ReviewJoin", true}});
  EXPECT_TRUE(hub->packetWaitBox->IsActive()) << "until the last answer";
  Saved(notice, {{"Notice", "Raid at dusk"}});
  EXPECT_FALSE(info->btnSave->IsInteractable());
  EXPECT_TRUE(home->noticeRoot->IsActive()) << "the home follows";
}

TEST_F(GuildSettingsScreens, TheFoundingDayIsTheDevicesOwn) {
  // The offset is set again after the zone changes, both here and in the restoring block, so that
  // the server time's conversion follows the zone.
  Clock::SetZone(TimeSpan::FromHours(10));
  Util::SetTimeZoneOffset();
  const ScopeExit restore([] {
    Clock::SetZone(std::nullopt);
    Util::SetTimeZoneOffset();
  });
  user->GuildInfo->createdAt = ServerDateTime::FromServerTime(DateTime(2021, 5, 7, 20, 30));
  driver->Tap("info");
  Settle();
  ASSERT_TRUE(Top<GuildInfoPopup>());
  // 20:30 on 7 May plus ten hours is 06:30 on 8 May, so the date shown is a day later than the
  // universal one.
  EXPECT_EQ(Top<GuildInfoPopup>()->createDate->GetText(), "05/08/2021") << "20:30 universal, ten hours east";
}

// Parts that are zero are left out and hours are not gathered into days: 86,400 seconds is 24
// hours, and 5,400 is one hour and 30 minutes without seconds.
TEST_F(GuildSettingsScreens, TheRejoinWaitReadsInHoursMinutesAndSeconds) {
  for (const auto& [seconds, text] :
       {std::pair{86400, "24 hours"}, {90, "1 min 30 s"}, {59, "59 s"}, {5400, "1 hours 30 min"}}) {
    EXPECT_EQ(GuildInfoPopup::WaitText(seconds), text) << seconds;
  }
}

// The price is the sum over the layers that differ from the saved emblem, worked out anew at each
// pick. The test follows it up, back to zero, and up again with all three layers changed.
TEST_F(GuildSettingsScreens, TheEmblemEditorPricesThePartsThatChangeAndSavesWhatWasChosen) {
  driver->Tap("info");
  Settle();
  driver->Tap("editMark");
  Settle();
  const auto editor = Top<GuildMarkPopup>();
  ASSERT_TRUE(editor);
  ASSERT_TRUE(editor->mark) << "the home lends its emblem";
  EXPECT_FALSE(editor->btnSave->IsInteractable());
  EXPECT_EQ(editor->price->GetText(), "0");
  // Finds a row by the id of its part, as the order of the list is not known here.
  const auto rowOf = [&](const Handle<UIList>& list, int id) {
    return list->GetAllItems<UIListItemGuildMarkElt>().Find(
        [&](const Handle<UIListItemGuildMarkElt>& row) { return row->data->ID == id; });
  };
  // The fixture's emblem 100,010,001 splits into part 1 in each of the three layers.
  const std::array<int, 3> saved = GuildMarkCode::Split(user->GuildInfo->Mark);
  const Ref<MasterGuildMark> frame = Priced(1);
  editor->OnSelect(rowOf(editor->frameList, frame->ID));
  EXPECT_EQ(editor->CalcPrice(), frame->Price);
  EXPECT_TRUE(editor->btnSave->IsInteractable());
  // Picking the saved frame again is no change: it costs nothing and leaves nothing to undo.
  editor->OnSelect(rowOf(editor->frameList, saved[1]));
  EXPECT_EQ(editor->CalcPrice(), 0);
  EXPECT_FALSE(editor->btnRollback->IsInteractable());
  const Ref<MasterGuildMark> bg = Priced(0);
  const Ref<MasterGuildMark> icon = Priced(2);
  editor->OnSelect(rowOf(editor->bgList, bg->ID));
  editor->OnSelect(rowOf(editor->frameList, frame->ID));
  editor->OnSelect(rowOf(editor->iconList, icon->ID));
  const int total = bg->Price + frame->Price + icon->Price;
  EXPECT_EQ(editor->CalcPrice(), total);
  Shot("guild-mark");

  // One short of the price is refused with a toast before any question is asked; the exact price
  // goes on to the question and then to the call.
  user->GuildInfo->Money = total - 1;
  driver->Tap("save");
  EXPECT_EQ(hub->toasts.Last(), ClientUtil::GetLocalStr("SHORTAGE_GUILDMONEY"));
  user->GuildInfo->Money = total;  // just enough
  driver->Tap("save");
  Settle();
  Top<YesNoPopupBox>()->OnYesClicked();
  Settle();
  const TestPlayerHost::Call call = TakeCall("SetGuildMark");
  EXPECT_EQ((List<int>{call.parameters["Bg"].As<int>(), call.parameters["Frame"].As<int>(),
                       call.parameters["Icon"].As<int>()}),
            (List<int>{bg->ID, frame->ID, icon->ID}));
  // The guild had exactly the price, so zero is left after it has paid.
  Saved(call, {{"Mark", GuildMarkCode::Compose(bg->ID, frame->ID, icon->ID)}, {"Money", 0}});
  EXPECT_FALSE(editor->btnSave->IsInteractable());
  // The mark for the saved part moves to the new frame once the save is in, and the old frame
  // loses it.
  EXPECT_TRUE(rowOf(editor->frameList, frame->ID)->oriSelected->IsActive());
  EXPECT_FALSE(rowOf(editor->frameList, saved[1])->oriSelected->IsActive());
  // The place in the header that the emblem had before it was lent, kept by the editor to send it
  // back to.
  const Vec3 before = editor->markOriPos;
  EXPECT_NE(home->guildInfoViewer->guildMark->GetNode()->LocalPosition(), before) << "moved out of the lists' way";
  editor->Close();
  // The emblem needs time to travel back, hence the seconds of frames and the half unit of
  // tolerance.
  engine->StepFor(3);
  EXPECT_LT((home->guildInfoViewer->guildMark->GetNode()->LocalPosition() - before).Length(), 0.5f) << "given back";
}

// The home's emblem, lent to the editor, stands clear of the home's notice line and of the editor's lists at every
// screen size, and goes back to the header when the editor closes.
TEST_F(GuildSettingsScreens, TheLentEmblemStandsBetweenTheNoticeAndTheLists) {
  // Without a notice its line is hidden, and the emblem would have nothing to stay clear of.
  user->GuildInfo->Notice = "Lanterns out at dusk";
  home->UpdateGuildInfo();
  ASSERT_TRUE(home->noticeRoot->IsActive());
  const Handle<Node> emblem = home->guildInfoViewer->guildMark->GetNode();
  // All places are measured in the home's space, so the rectangles of two different screens can be
  // compared.
  const auto placeOf = [&](const Node& node) { return Widget::On(node)->BoundsIn(home->GetNode()); };
  // A usual phone shape, a wide tablet shape and a very tall one, since the room between the
  // notice and the lists changes with the height.
  for (const Vec2 size : {Vec2{540, 960}, Vec2{768, 1024}, Vec2{540, 1260}}) {
    const std::string where = Format("{0}x{1}", size.x, size.y);
    Screen::SetSize(static_cast<int>(size.x), static_cast<int>(size.y));
    engine->StepFrames(3);
    // Measured anew at each size, after the layout has had a few frames to follow, as the header's
    // place depends on the screen.
    const Rect atHome = placeOf(*emblem);
    driver->Tap("info");
    Settle();
    driver->Tap("editMark");
    Settle();
    const auto editor = Top<GuildMarkPopup>();
    ASSERT_TRUE(editor && editor->dialog) << where;
    engine->StepFor(2);
    const Rect preview = placeOf(*emblem).Grown(-0.5f, -0.5f);  // it may stand flush against either
    EXPECT_FALSE(preview.Overlaps(placeOf(*home->noticeRoot))) << where;
    EXPECT_FALSE(preview.Overlaps(editor->dialog->BoundsIn(home->GetNode()))) << where;
    EXPECT_FALSE(preview.Overlaps(placeOf(*home->guildInfoViewer->GetNode()))) << where;
    EXPECT_NEAR(preview.Center().x, placeOf(*home->guildInfoViewer->GetNode()).Center().x, 1) << where;
    editor->Close();
    engine->StepFor(3);
    EXPECT_LT((placeOf(*emblem).Center() - atHome.Center()).Length(), 0.5f) << where << ": given back";
    Top<GuildInfoPopup>()->Close();
    Settle();
  }
  // The screen size outlasts the test, so the last size tried must not stay for the tests after
  // it.
  Screen::SetSize(540, 960);
}

// Two ways drop an edit: the undo button and closing the editor. Both must bring back the whole
// saved code, not just the layer touched last.
TEST_F(GuildSettingsScreens, UndoAndCloseBringTheSavedEmblemBack) {
  driver->Tap("info");
  Settle();
  driver->Tap("editMark");
  Settle();
  const auto editor = Top<GuildMarkPopup>();
  const int64_t saved = user->GuildInfo->Mark;
  editor->OnSelect(editor->iconList->GetAllItems<UIListItemGuildMarkElt>().Last());
  editor->OnSelect(editor->bgList->GetAllItems<UIListItemGuildMarkElt>().Last());
  editor->Rollback();
  EXPECT_EQ(editor->curMark, saved);
  EXPECT_EQ(editor->CalcPrice(), 0);
  const List<Handle<UIListItemGuildMarkElt>> icons = editor->iconList->GetAllItems<UIListItemGuildMarkElt>();
  // The undo must also clear the old choice in the list; exactly one row stays selected.
  EXPECT_EQ(icons.Count([](const Handle<UIListItemGuildMarkElt>& row) { return row->selected->IsActive(); }), 1);
  editor->OnSelect(icons.Last());
  editor->Close();
  EXPECT_EQ(editor->curMark, saved) << "closing drops the edit";
}

TEST_F(GuildScreens, TheFameRankingSharesRanksOnATie) {
  GuildMenu::InitCache();
  List<Value> guilds;
  for (const auto& [id, fame] : {std::pair{"a", 90}, {"b", 90}, {"c", 70}}) {
    Ref<GuildInfo> guild = GuildOf("x", "Master", id);
    guild->objectId = id;
    // The first member carries the fame and the second is set to none, so the guild's total is the
    // number in the table: 90, 90 and 70.
    guild->Members[0]->Owner->Fame = fame;
    guild->Members[0]->Owner->LastLoginDate = Util::GetServerTime();
    guild->Members[1]->Owner->Fame = 0;
    guilds.Add(Util::ObjectToDic(guild));
  }
  const auto ranking =
      Open<GuildRankMenu>("GuildRankMenu", [&](auto opened) { opened->Init(user, GuildRankMenu::RankType::Fame); });
  TakeCall("GetTopGuildRankFame").finish(Answered({{"guilds", guilds}}));
  Settle();
  const List<std::string> ranks = ranking->rankList->GetAllItems<UIListItemGuild>().Select(
      [](const Handle<UIListItemGuild>& row) { return row->rank->GetText(); });
  // The two guilds with 90 share the first rank, and the one with 70 is third, as two stand above
  // it.
  EXPECT_EQ(ranks, (List<std::string>{"1", "1", "3"}));
  EXPECT_FALSE(ranking->season->IsActive() || ranking->rewardBtn->IsActive());
  Shot("guild-rank");
}

// A ranking is asked for at most once in five minutes, and those minutes are the wall clock's: a long still frame (the
// device asleep) counts in full.
TEST_F(GuildScreens, TheHallsRankingIsKeptFiveMinutesOfTheWallClock) {
  GuildMenu::InitCache();
  // Counts the calls without taking them, so one still waiting shows up as 1 in the last check.
  const auto fameCalls = [&] {
    return offline->calls.Count(
        [](const TestPlayerHost::Call& call) { return call.function == "GetTopGuildRankFame"; });
  };
  const auto openRanking = [&] {
    return Open<GuildRankMenu>("GuildRankMenu",
                               [&](auto opened) { opened->Init(user, GuildRankMenu::RankType::Fame); });
  };
  openRanking();
  TakeCall("GetTopGuildRankFame")
      .finish(Answered({{"guilds", List<Value>{Util::ObjectToDic(GuildOf("x", "Master"))}}}));
  Settle();
  // A single frame of 200 seconds stands for the sleeping device. A clock that limits the length
  // of a frame would count far less.
  engine->Step(200);
  const auto kept = openRanking();
  EXPECT_EQ(fameCalls(), 0) << "200 s after the fetch the kept list serves";
  EXPECT_EQ(kept->rankList->GetAllItems<UIListItemGuild>().Count(), 1);
  // 200 and 101 seconds make 301, one past the five minutes.
  engine->Step(101);
  openRanking();
  EXPECT_EQ(fameCalls(), 1) << "past five minutes the list is asked for again";
}

// The hall's search is pressed by its word and sends the name as typed, trimmed.
TEST_F(GuildScreens, TheHallsSearchIsPressedByItsWord) {
  GuildMenu::InitCache();
  const auto menu = Open<GuildMenu>("GuildMenu", [&](auto opened) { opened->Init(user); });
  // An empty list of recommended guilds answers the hall's own first call, which leaves the search
  // as the next one.
  TakeCall("FetchRecommendedGuildList").finish(Answered({{"guilds", List<Value>()}}));
  driver->Tap("search");
  driver->Type(" Lamplight ");
  driver->Tap("\"" + ClientUtil::GetLocalStr("BTN_GUILD_SEARCH") + "\"");
  const TestPlayerHost::Call call = TakeCall("SearchGuildsByName");
  EXPECT_EQ(call.parameters.GetOr("Search").ToString(), "Lamplight");
  Shot("guild-menu-search");
}

// The hall's honour tab ranks by the battle score and shows that score where the fame tab shows the fame.
TEST_F(GuildScreens, TheHallsHonourTabShowsTheScoreItRanksBy) {
  GuildMenu::InitCache();
  const auto menu = Open<GuildMenu>("GuildMenu", [&](auto opened) { opened->Init(user); });
  TakeCall("FetchRecommendedGuildList").finish(Answered({{"guilds", List<Value>()}}));
  List<Value> guilds;
  for (const auto& [id, score] : {std::pair{"a", 500}, {"b", 500}, {"c", 400}}) {
    Ref<GuildInfo> guild = GuildOf("x", "Master", id);
    guild->objectId = id;
    guild->BattleScore = score;
    // Fame runs against the score: the guild with 400 points gets 600 fame and the others 500. A
    // ranking by fame would put it first, so the order expected below can come from the score
    // alone.
    guild->Members[0]->Owner->Fame = 1000 - score;
    guilds.Add(Util::ObjectToDic(guild));
  }
  driver->Tap("honorTab");
  TakeCall("GetTopGuildRankHonor").finish(Answered({{"guilds", guilds}}));
  Settle();
  const List<Handle<UIListItemGuild>> rows = menu->rankHonorList->GetAllItems<UIListItemGuild>();
  ASSERT_EQ(rows.Count(), 3);
  EXPECT_EQ(rows.Select([](const Handle<UIListItemGuild>& row) { return row->rank->GetText(); }),
            (List<std::string>{"1", "1", "3"}));
  // The row has a label for each of the two numbers and shows just the one that its tab ranks by.
  EXPECT_TRUE(rows[2]->battleScore->IsActiveInScene());
  EXPECT_EQ(rows[2]->battleScore->GetText(), "400");
  EXPECT_FALSE(rows[2]->totalFame->IsActiveInScene());
  Shot("guild-menu-honour");
}

}  // namespace
