#include "battle/model/card_info.h"
#include "core/local_text.h"
#include "data/master/master_card.h"
#include "data/player/player_fixture.h"
#include "data/player/user_info.h"
#include "features/meta/social/profile/user_action_log.h"
#include "platform/widgets/label.h"
#include "ui/screen_fixture.h"

namespace {

using ClientUtil::GetLocalStr;
using ActionLogTextsTest = ScreenTest;

constexpr const char* kRow = R"(<Widget component="UserActionRecordViewElement" size="500 88">
    <Label id="categoryName"/><Label id="subName"/><Label id="simpleText"/>
  </Widget>)";

}  // namespace

// Each kind of record writes what it concerned, from the areas of the game alike: a hero, a shop, a purchase, a
// battle, a mode, the guild and the account. A kind that the log does not know keeps the row's texts as they were.
TEST_F(ActionLogTextsTest, EachKindWritesWhatItConcerned) {
  const Handle<UserActionRecordViewElement> row = Show<UserActionRecordViewElement>(kRow);
  ASSERT_TRUE(row);
  row->user = user;
  const Ref<CardInfo> hero = user->allCards.First();
  struct Case {
    const char* function;
    Dict param;
    std::string sub, category, simple;  // what the row shows after it
  };
  const Case cases[] = {
      {"InjectCard", {{"UserCardID", hero->ID}}, hero->GetMasterCard()->GetName(), "", ""},
      {"BuyFriendShopItem", {}, GetLocalStr("Group_Label_FriendShopItem"), "", ""},
      {"ChargeProduct", {}, GetLocalStr("LABEL_CHARGING_STATION"), "", ""},
      {"PurchaseIAP", {{"Repurchase", "True"}}, "[" + GetLocalStr("REPURCHASE") + "] before", "", ""},
      {"PvPStart",
       {{"winner", user->objectId}, {"opponentNickname", "Wren"}},
       GetLocalStr("TITLE_PVP") + " (Wren)",
       "",
       GetLocalStr("WIN")},
      {"MadLabStart", {{"LabID", "2"}}, Format(GetLocalStr("CODE_LAB_NAME"), 3), "", ""},
      {"RankBattleStart", {{"ID", 5}, {"Practice", true}}, "-", GetLocalStr("RankBattleStartPracice"), ""},
      {"ChangeGuildName", {{"OldGuildName", "Elm"}, {"GuildName", "Oak"}}, "Elm -> Oak", "", ""},
      {"SetAutoUseGuildSkill", {{"AutoUse", "true"}}, GetLocalStr("STATUS_ON"), "", ""},
      {"SetNickname", {{"Nickname", "Wren"}, {"Tag", "7731"}}, "Wren#7731", "", ""},
      {"ExpandRuneInven",
       {{"BeforeSize", 40}, {"AfterSize", 50}},
       Format(GetLocalStr("CHANGE_RUNE_INVEN_SIZE"), 40, 50),
       "",
       ""},
      {"ReqNewUserPresent",
       {{"Day", 3}},
       Format(GetLocalStr("CODE_DAY"), 3),
       GetLocalStr("LABEL_NEW_USER_PRESENT_TITLE"),
       ""},
      {"NoSuchAction", {{"Nickname", "Wren"}}, "before", "", ""},
  };
  for (const Case& each : cases) {
    SCOPED_TRACE(each.function);
    row->subName->SetText("before");
    row->categoryName->SetText("");
    row->simpleText->SetText("");
    EXPECT_TRUE(row->ApplyKindTexts(each.function, each.param));
    EXPECT_EQ(row->subName->GetText(), each.sub);
    EXPECT_EQ(row->categoryName->GetText(), each.category);
    EXPECT_EQ(row->simpleText->GetText(), each.simple);
  }
}

// A record the log leaves out answers false; a kind whose parameter is missing or no number fails, and the row that
// asked stays hidden.
TEST_F(ActionLogTextsTest, ARecordLeftOutOrMisreadIsNotShown) {
  const Handle<UserActionRecordViewElement> row = Show<UserActionRecordViewElement>(kRow);
  ASSERT_TRUE(row);
  row->user = user;
  EXPECT_FALSE(row->ApplyKindTexts("TrueClearStart", {}));
  EXPECT_FALSE(row->ApplyKindTexts("TrueClearEnd", {{"ID", 1}}));
  EXPECT_THROW(row->ApplyKindTexts("ClaimRaidLevelOpenReward", {}), KeyError);
  EXPECT_THROW(row->ApplyKindTexts("MadLabStart", {{"LabID", "two"}}), FormatError);
  EXPECT_THROW(row->ApplyKindTexts("InjectCard", {{"UserCardID", -12345}}), KeyError) << "a hero no longer owned";
}

// The log's marker of nothing to list stands only when the answer made no row at all: records that are kept out of
// sight still make their rows, so a log of those alone shows neither rows nor the marker.
TEST_F(ActionLogTextsTest, TheEmptyMarkerStandsOnlyWhenNoRowWasMade) {
  struct Case {
    const char* what;
    const char* edges;
    int rows, shown;
    bool empty;
  };
  const Case cases[] = {
      {"nothing logged", "[]", 0, 0, true},
      {"only kept out of sight", R"([{"node": {"Func": "TrueClearStart", "Param": {}}}])", 1, 0, false},
      {"one to show", R"([{"node": {"Func": "TutorialStart", "Param": {}}}])", 1, 1, false},
  };
  for (const Case& each : cases) {
    SCOPED_TRACE(each.what);
    offline->graphAnswer = Format(R"({{"data": {{"userActionLogs": {{"edges": {0}}}}}}})", each.edges);
    const auto log = Open<UserActionRecordViewer>("UserActionLog", [&](auto screen) { screen->Init(user); });
    ASSERT_TRUE(log);
    Settle();
    EXPECT_EQ(log->items.Count(), each.rows);
    EXPECT_EQ(log->items.Count([](const auto& row) { return row->IsActiveInScene(); }), each.shown);
    EXPECT_EQ(log->empty->IsActive(), each.empty);
    log->Close();
    Settle();
  }
}
