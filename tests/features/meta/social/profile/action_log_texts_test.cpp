#include "battle/model/card_info.h"
#include "core/local_text.h"
#include "data/master/master_card.h"
#include "data/master/master_outpost.h"
#include "data/master/master_rune.h"
#include "data/master/master_table.h"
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

constexpr const char* kFullRow = R"(<Widget component="UserActionRecordViewElement" size="500 88">
    <Label id="time"/><Label id="categoryName"/><Label id="subName"/><Label id="simpleText"/>
    <Button id="showBtn" size="120 40"/>
  </Widget>)";

}  // namespace

// A record that gave one thing names it in the row itself, the variants of a kind by their own names; a gacha ticket
// counts for nothing, and a refused battle says so whatever it gave.
TEST_F(ActionLogTextsTest, ARecordThatGaveOneThingNamesItInTheRow) {
  const MasterTable& master = MasterTable::Instance();
  const Ref<MasterCard> hero = master.MasterCard[1];
  const Ref<MasterRune> rune = master.MasterRune.First();
  const Color white{1, 1, 1, 1};
  struct Case {
    const char* what;
    Value rewards;
    Dict param;
    std::string simple;
    bool white;
  };
  const Case cases[] = {
      {"a rune given three times", List<Value>{Dict{{"Rune", 0}, {"Extra", 3}}}, {}, rune->GetName() + "(3)", true},
      {"a rune given once", List<Value>{Dict{{"Rune", 0}, {"Extra", 1}}}, {}, rune->GetName(), true},
      {"a hero's pieces",
       List<Value>{Dict{{"CardPiece", 5}, {"CardPieceID", 1}}},
       {},
       Format(GetLocalStr("CODE_RAID_BOSS_PIECE"), GetLocalStr(hero->Name)) + "(5)",
       false},
      {"star crystals",
       List<Value>{Dict{{"TrPiece", 2}, {"TrPieceID", 1}}},
       {},
       GetLocalStr("TrPiece_1") + "(2)",
       false},
      {"event tokens",
       List<Value>{Dict{{"DungeonEventToken", 30}, {"DungeonEventID", 1}}},
       {},
       GetLocalStr("DungeonEventToken1") + "(30)\n",
       true},
      {"gold beside a gacha ticket",
       List<Value>{Dict{{"GachaTicket", 1}}, Dict{{"Gold", 500}}},
       {},
       GetLocalStr("Gold") + "(500)",
       false},
      {"a refused battle",
       List<Value>{Dict{{"Gold", 500}}},
       {{"ValidateResult", "ERROR"}},
       GetLocalStr("INVALID_BATTLE_RESULT"),
       false},
  };
  for (const Case& each : cases) {
    SCOPED_TRACE(each.what);
    const Handle<UserActionRecordViewElement> row = Show<UserActionRecordViewElement>(kFullRow);
    ASSERT_TRUE(row);
    row->user = user;
    const Color before = row->simpleText->color;
    row->Apply(Dict{{"Func", "TutorialStart"}, {"Param", each.param}, {"ExtraReward", each.rewards}}, {});
    EXPECT_EQ(row->simpleText->GetText(), each.simple);
    EXPECT_EQ(row->simpleText->color, each.white ? white : before);
    EXPECT_FALSE(row->showBtn->GetNode()->IsActive());
  }
}

// Each kind of record writes what it concerned, from the areas of the game alike: a hero, a shop, a purchase, a
// battle, a mode, the guild and the account. A kind that the log does not know keeps the row's texts as they were.
TEST_F(ActionLogTextsTest, EachKindWritesWhatItConcerned) {
  const Handle<UserActionRecordViewElement> row = Show<UserActionRecordViewElement>(kRow);
  ASSERT_TRUE(row);
  row->user = user;
  const Ref<CardInfo> hero = user->allCards.First();
  const Ref<MasterOutpostDungeon> stage = MasterTable::Instance().MasterOutpostDungeon[1];
  const Ref<MasterOutpost> outpost = MasterTable::Instance().MasterOutpost[stage->OutpostID];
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
      {"OutpostStart",
       {{"DungeonID", 1}, {"HardLevel", 2}},
       "[" + GetLocalStr("HardOutpost2") + "] " + outpost->GetName() + " - " + stage->GetName(),
       "",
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
  EXPECT_THROW(row->ApplyKindTexts("ClaimMailReward", {{"Title", "LABEL_MAIL"}, {"MulLangTitle", "Mail"}}), CastError)
      << "a mail's titles by language that are no dictionary";

  // A record that came with no parameters: a kind that reads one, even only to test it, stays hidden; a kind that
  // reads none is shown.
  const struct {
    const char* function;
    bool shown;
  } bare[] = {{"InjectCard", false},
              {"MineStart", false},
              {"BuyShopItemWithCurrency", false},
              {"BuyFriendShopItem", true},
              {"CreateArenaDeck", true}};
  for (const auto& each : bare) {
    SCOPED_TRACE(each.function);
    const Handle<UserActionRecordViewElement> one = Show<UserActionRecordViewElement>(kFullRow);
    ASSERT_TRUE(one);
    one->user = user;
    one->GetNode()->SetActive(false);
    const Dict record{{"Func", each.function}, {"Param", Value()}};
    if (each.shown) {
      one->Apply(record, {});
    } else {
      EXPECT_THROW(one->Apply(record, {}), KeyError);
    }
    EXPECT_EQ(one->GetNode()->IsActive(), each.shown);
  }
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
