#include "data/player/user_info.h"
#include "server/service_fixture.h"

// Every function of the server, by its registry. A press that changed the store, sent again after its answer was
// lost, is answered as it was and changes nothing more; the same call as a new press is a call of its own: it is
// charged and paid again, refused, or, for a setting, finds nothing left to change.

namespace {

enum class Anew { Again, Refused, Same };

struct Row {
  const char* function;
  Dict params;
  Anew anew;
  const char* refusal = "";  // the error of a refused new press
};

// A veteran of the shipped content with full purses and little stamina, who has started the game once.
class RepeatedCalls : public ServiceTest {
 protected:
  RepeatedCalls() : ServiceTest(Paths::SourceDir() + "/content") {
    Call("GameBoot");
    RunAsFunction([](CloudCall& call) {
      UserInfo& user = *call.user();
      user.Gold = 10'000'000;
      user.Cash = 100'000;
      user.FriendPoint = 100'000;
      user.Mileage = 10'000;
      user.Stamina = 5;
      user.Level = 30;
    });
  }

  int64_t Written() { return service->database.RowsWritten(); }
  bool Kept(const std::string& callId) {
    return !service->database.Query("SELECT 1 FROM kept_answers WHERE call_id = ?", callId).Empty();
  }

  static bool Succeeded(const Answer& answer) {
    return answer.status == 200 && answer.error.empty() &&
           (!answer.result.IsMap() || answer.result.Get("ErrNo").ToString() == "0" ||
            !answer.result.AsMap().Contains("ErrNo"));
  }
  static std::string ErrorOf(const Answer& answer) {
    return answer.error.empty() ? answer.result.Get("ErrNo").ToString() : answer.error;
  }
};

// The presses of the table, each on a player of its own.
class RepeatedPress : public RepeatedCalls, public testing::WithParamInterface<Row> {};

TEST_P(RepeatedPress, IsAnsweredAsTheFirstAndANewPressIsACallOfItsOwn) {
  const Row& press = GetParam();
  int64_t written = Written();
  const Answer first = Press("first", press.function, press.params);
  ASSERT_TRUE(Succeeded(first)) << ErrorOf(first);
  ASSERT_GT(Written(), written) << "it changed the store";

  Restart();  // the answer is kept with what the call changed
  written = Written();
  const Answer again = Press("first", press.function, press.params);
  EXPECT_EQ(ToJson(again.envelope), ToJson(first.envelope));
  EXPECT_EQ(Written(), written) << "the repeat changed nothing";

  const Answer anew = Press("second", press.function, press.params);
  switch (press.anew) {
    case Anew::Again:
      EXPECT_TRUE(Succeeded(anew)) << ErrorOf(anew);
      EXPECT_GT(Written(), written) << "charged, paid or done again";
      break;
    case Anew::Refused: EXPECT_EQ(ErrorOf(anew), press.refusal); break;
    case Anew::Same:
      EXPECT_TRUE(Succeeded(anew)) << ErrorOf(anew);
      EXPECT_EQ(Written(), written) << "nothing left to change";
      break;
  }
}

// The calls that change the player in the state above, with what a new press of each does.
const Row kPresses[] = {
    // Draws: the price is charged and the draw is made again.
    {"BuyGacha", {{"GachaShopID", 1}, {"GachaType", "Multi"}}, Anew::Again},
    {"BuyEquipGacha", {{"GachaID", 1}, {"GachaType", "Single"}}, Anew::Again},
    {"BuyRuneGacha", {{"GachaID", 1}, {"GachaType", "Multi"}}, Anew::Again},
    // Purchases.
    {"AddBattleSetting", {}, Anew::Again},
    {"AddFreeSkipCount", {}, Anew::Again},
    {"BuyMileageItem", {{"ShopItemID", 1}, {"BuyCount", 1}}, Anew::Again},
    {"BuyTradeShopItem", {}, Anew::Again},
    {"ChargeProduct", {{"ChargeProductID", 1}}, Anew::Again},
    {"ExpandRuneInven", {}, Anew::Again},
    {"PurchaseSeasonPassStepUp", {}, Anew::Again},
    {"RechargeStaminaAd", {}, Anew::Again},
    {"ReqResetSlotInfo", {{"TokenShopID", 1}}, Anew::Again},
    {"SetNickname", {{"Nickname", "x"}}, Anew::Again},
    // What is bought once.
    {"BuyCardBack", {{"CardBackID", 1}, {"Discount", false}}, Anew::Refused, "CARD_BACK_NOT_FOR_SALE"},
    {"BuyCardSkin", {{"SkinID", 1}}, Anew::Refused, "SKIN_OWNED"},
    {"BuyStoryShopItem", {{"ShopItemID", 1}}, Anew::Refused, "ALREADY_PURCHASED"},
    // Once-only claims.
    {"ReqCardGrowthPassReward",
     {{"MasterID", 0}, {"ReqStep", 1}, {"UpgradeReward", false}},
     Anew::Refused,
     "ALREADY_REWARDED"},
    {"ReqRemainCardGrowthPassReward", {{"MasterID", 0}}, Anew::Refused, "ALREADY_REWARDED"},
    {"ReqNewUserPresent", {}, Anew::Refused, "ERROR_ALREADY_TAKEN"},
    {"ReqTodayChainLoginReward", {}, Anew::Refused, "ERROR_ALREADY_TAKEN"},
    // Starts, and what opens or joins.
    {"CorridorDungeonStart", {{"BattleSettingIndex", 0}}, Anew::Again},
    {"CreateArenaDeck", {}, Anew::Again},
    {"CreatePremiumMigrationInfo", {}, Anew::Again},
    {"GameBoot", {}, Anew::Again},
    {"IgnorePvPMatching", {}, Anew::Again},
    {"RequestLoginAuthCode", {}, Anew::Again},
    {"SaveBannedCard", {{"BanIndex", 1}, {"BanCardMID", 1}}, Anew::Again},
    {"SaveDynamoLog", {{"eventCode", "x"}}, Anew::Again},
    {"FetchPackManShop", {}, Anew::Again},
    {"FetchUserMail", {{"TimeZoneOffset", 1}}, Anew::Again},  // the house players answer the player's mail
    // What begins on first sight, and settings that the same press finds made.
    {"ClaimAbyssCrackSavedToken", {}, Anew::Same},
    {"ClaimEasterEggReward", {{"EasterEggRewardType", "x"}}, Anew::Same},
    {"FetchRankInfo", {{"RankID", 1}}, Anew::Same},
    {"FetchTradeShop", {}, Anew::Same},
    {"GetRaidList", {}, Anew::Same},
    {"GetSimpleMyRankInfo", {{"RankID", 1}}, Anew::Same},
    {"InitFreeExpedition", {}, Anew::Same},
    {"OnNewsFeedOpen", {}, Anew::Same},
    {"ResetBannedCard", {}, Anew::Same},
    {"ResetBattleSetting", {{"TargetIndex", 0}}, Anew::Same},
    {"SaveCardDeckName", {{"BattleSettingIndex", 0}, {"CardDeckName", "x"}}, Anew::Same},
    {"SaveRuneCombinationBookMark", {{"RuneCombinationBookMark", List<Value>{0}}}, Anew::Same},
    {"SetAutoTargetTRSkillIDs", {{"UserCardID", 1}, {"TRSkillIDs", List<Value>{0}}}, Anew::Same},
    {"SetCurrentUserTitle", {{"ID", 1}}, Anew::Same},
    {"SetGuaranteeSkill", {{"UserCardID", 1}, {"SkillID", 1}}, Anew::Same},
    {"SetRepresentCard", {{"CardID", 1}}, Anew::Same},
    {"SetShowTRSkin", {{"UserCardID", 1}, {"ShowTRSkin", false}}, Anew::Same},
    {"SetStatusMsg", {{"msgText", "x"}}, Anew::Same},
};

INSTANTIATE_TEST_SUITE_P(Table, RepeatedPress, testing::ValuesIn(kPresses),
                         [](const testing::TestParamInfo<Row>& info) { return std::string(info.param.function); });

// The functions that the table leaves out: without parameters of their own, none may change the store. A new function
// that does needs its row above. Login-less functions name no press, and the account's deletion ends the session.
TEST_F(RepeatedCalls, EveryOtherFunctionChangesNothingWithoutItsParameters) {
  List<std::string> names = CloudFunction::Names();
  names.Sort();
  const List<std::string> apart = {"CodeUnderTest", "DeleteAccount"};
  int tried = 0;
  for (const std::string& name : names) {
    const bool inTable = std::ranges::any_of(kPresses, [&](const Row& press) { return name == press.function; });
    if (inTable || apart.Contains(name) || CloudFunction::Find(name)->caller == Caller::Anyone) continue;
    const std::string id = Format("try-{0}", ++tried);
    const int64_t written = Written();
    const Answer answer = Press(id, name, {});
    if (Succeeded(answer)) EXPECT_EQ(Written(), written) << name << " changed the store: give it a row of the table";
    EXPECT_FALSE(Kept(id)) << name;
  }
  EXPECT_GT(tried, 200);
}

}  // namespace
