#include "base/json.h"
#include "core/record_copy.h"
#include "data/master/const_value.h"
#include "data/master/master_guild.h"
#include "data/master/master_table.h"
#include "data/player/player_fixture.h"
#include "features/guild/create_guild_popup.h"
#include "features/guild/guild_home.h"
#include "features/guild/guild_mark_lists.h"
#include "features/guild/guild_mark_viewer.h"
#include "features/guild/guild_menu.h"
#include "features/guild/guild_permission.h"
#include "features/guild/guild_row.h"
#include "features/guild/guild_token.h"
#include "features/guild/join_guild_popup.h"
#include "platform/widgets/label.h"
#include "ui/screen_fixture.h"

namespace {

// A guild of three: the player with the role given, a master of another name and an applicant.
Ref<GuildInfo> GuildOf(const std::string& me, const std::string& myRole, const std::string& name = "Lanterns") {
  std::string json =
      "{'objectId': 'g1', 'Name': 'NAME', 'Level': 1, 'Mark': 100010001, 'Hello': 'Lamps lit nightly', 'Members': ["
      "{'objectId': 'm1', 'Role': 'ROLE', 'Owner': {'objectId': 'ME', 'Nickname': 'Rowan#0001', 'Level': 12}},"
      "{'objectId': 'm2', 'Role': 'OTHER', 'Owner': {'objectId': 'other', 'Nickname': 'Wren#0002', 'Level': 30}},"
      "{'objectId': 'm3', 'TempUser': true, 'Owner': {'objectId': 'asker', 'Nickname': 'Moth#0003'}}]}";
  for (const auto& [key, value] : {std::pair<std::string, std::string>{"NAME", name},
                                   {"ROLE", myRole},
                                   {"ME", me},
                                   {"OTHER", myRole == "Master" ? "" : "Master"},
                                   {"'", "\""}}) {
    json = Text::Replace(json, key, value);
  }
  return Util::RecordFrom<GuildInfo>(ParseJson(json));
}

class GuildScreens : public ScreenTest {
 protected:
  CloudResult Answered(const Dict& reply) {
    Dict whole = reply;
    whole.Set("ErrNo", "0");
    return {.reply = whole};
  }
  TestPlayerHost::Call TakeCall(const std::string& function) {
    const int index =
        offline->calls.FindIndex([&](const TestPlayerHost::Call& call) { return call.function == function; });
    EXPECT_GE(index, 0) << function;
    if (index < 0) return {};
    TestPlayerHost::Call call = offline->calls[index];
    offline->calls.RemoveAt(index);
    return call;
  }
};

TEST(GuildRules, MarkCodesSplitIntoTheirThreeLayers) {
  struct Case {
    int64_t code;
    std::array<int, 3> parts;
  };
  for (const Case& test : {Case{10'500'120'003, {3, 12, 105}}, Case{0, {0, 0, 0}},
                           Case{9'999'0001'0002'0003, {3, 2, 1}}, Case{-10'003, {-3, -1, 0}}}) {
    EXPECT_EQ(GuildMarkCode::Split(test.code), test.parts) << test.code;
  }
  EXPECT_EQ(GuildMarkCode::Compose(3, 12, 105), 10'500'120'003);
  EXPECT_EQ(GuildMarkCode::WithPart(10'500'120'003, 1, 7), 10'500'070'003);
}

TEST(GuildRules, RanksAreSharedOnATieAndTheNextKeyTakesItsPlace) {
  EXPECT_EQ(RankNumbers({500, 500, 400, 400, 100}), (List<int>{1, 1, 3, 3, 5}));
  EXPECT_EQ(RankNumbers({}), List<int>{});
}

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

TEST_F(GuildScreens, ThePermissionTableDecidesForTheExactRoleAndNeverForAnApplicant) {
  MasterTable& tables = MasterTable::Instance();
  const auto row = New<GuildFuncPermission>();
  row->Enabled = true;
  row->FuncName = "UpgradeGuildShop";
  row->Roles = {"Master", "SubMaster"};
  tables.GuildFuncPermission = {row};
  for (const auto& [role, allowed] :
       {std::pair{"Master", true}, {"SubMaster", true}, {"submaster", false}, {"", false}}) {
    user->GuildInfo = GuildOf(user->objectId, role);
    EXPECT_EQ(GuildPermissionChecker::Check("UpgradeGuildShop", user), allowed) << role;
  }
  EXPECT_FALSE(GuildPermissionChecker::Check("KickGuildUser", user)) << "a function without a row";
  user->GuildInfo = GuildOf("someone", "Master");  // the player is the applicant
  user->objectId = "asker";
  EXPECT_FALSE(GuildPermissionChecker::Check("UpgradeGuildShop", user));
  EXPECT_EQ(GuildPermissionChecker::NeedPermissionText("UpgradeGuildShop"), "Only for: Guild Master, Deputy");
  EXPECT_EQ(GuildPermissionChecker::NeedPermissionText("KickGuildUser"), std::nullopt);
}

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
  popup->nameInput->SetText("  Lanterns ");
  popup->OnChange();
  const List<Handle<UIListItemGuildMarkElt>> frames = popup->frameList->GetAllItems<UIListItemGuildMarkElt>();
  ASSERT_GE(frames.Count(), 2);
  frames[1]->OnTap();
  EXPECT_FALSE(frames[0]->oriSelected->IsActive());
  EXPECT_TRUE(frames[1]->oriSelected->IsActive());
  const auto offered = [](int type, int at) { return MarkParts(type, true)[at]->ID; };
  EXPECT_EQ(popup->curMark, GuildMarkCode::Compose(offered(0, 0), offered(1, 1), offered(2, 0)));
  Shot("guild-found");
  driver->Tap("found");
  const TestPlayerHost::Call found = TakeCall("CreateGuild");
  EXPECT_EQ(found.parameters["GuildName"], Value("Lanterns"));
  EXPECT_EQ(found.parameters["Frame"].As<int>(), offered(1, 1));
  found.finish(Answered({{"GuildInfo", Util::ObjectToDic(GuildOf(user->objectId, "Master"))}}));
  Settle();
  EXPECT_TRUE(user->HasGuild());
  EXPECT_TRUE(hub->heard.Contains("GoToGuildHome CreateGuildPopup"));
  EXPECT_FALSE(menu) << "the menu closes for the guild's home";
}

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

TEST_F(GuildScreens, TheJoinPopupOffersTheCallThatTheGuildsJoinTypeWants) {
  Ref<GuildInfo> guild = GuildOf("someone", "Master");
  const auto popup = Open<JoinGuildPopup>("JoinGuildPopup", [&](auto opened) { opened->Init(user, guild); });
  EXPECT_TRUE(popup->joinBtn->IsActive());
  EXPECT_FALSE(popup->reqJoinBtn->IsActive());
  Shot("guild-join");
  // The guild began to review who joins since the list came: the pop-up asks instead.
  driver->Tap("join");
  TakeCall("JoinGuild").finish({.failed = true, .error = "UseRequestJoinGuild"});
  Settle();
  EXPECT_TRUE(popup->reqJoinBtn->IsActive());
  Ref<GuildInfo> requested = GuildOf("someone", "Master");
  requested->Members[2]->Owner->objectId = user->objectId;
  TakeCall("RequestJoinGuild").finish(Answered({{"GuildInfo", Util::ObjectToDic(requested)}}));
  Settle();
  EXPECT_FALSE(user->HasGuild()) << "an applicant";
  EXPECT_EQ(user->GuildInfo->objectId, "g1");
  EXPECT_TRUE(hub->heard.Contains("RequestedJoinGuild JoinGuildPopup"));
}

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
  user->GuildInfo->Notice = "";
  home->UpdateGuildInfo();
  EXPECT_FALSE(home->noticeRoot->IsActive() || home->noticeOffRoot->IsActive());
}

TEST_F(GuildScreens, AnApplicantHasNoHome) {
  user->GuildInfo = GuildOf("someone", "Master");
  user->GuildInfo->Members[2]->Owner->objectId = user->objectId;
  const auto home = Open<GuildHome>("GuildHome", [&](auto opened) { opened->Init(user, nullptr, false); });
  EXPECT_FALSE(home);
}

TEST_F(GuildScreens, ALongGuildNameIsCutToItsWidthWithDots) {
  const auto label = Show<Label>(R"(<Label fontSize="16"/>)");
  EXPECT_EQ(ShortenedName(label, "Moths", GuildToken::kLongestName), "Moths");
  const std::string cut = ShortenedName(label, "The Very Long Lantern Company Of Greywatch", GuildToken::kLongestName);
  EXPECT_TRUE(cut.ends_with("...")) << cut;
  label->SetText(cut);
  EXPECT_LE(label->PrintedSize().x, GuildToken::kLongestName);
  label->SetText(cut.substr(0, cut.size() - 3) + "G...");
  EXPECT_GT(label->PrintedSize().x, GuildToken::kLongestName) << "the longest that fits";
}

}  // namespace
