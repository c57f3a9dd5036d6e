/*
 * Drives the server's calls on deck presets as a signed-up player and checks both the answers and
 * the player as read back afterwards. A test usually takes a preset with Deck, alters a deep copy
 * and sends it as JSON through Save. The steps of a test build on each other, since purchases,
 * swaps and cash stay with the player. NextCallIsPress ties the next call to a named button press,
 * so two calls under one name stand for a retry after a lost answer.
 */
#include "battle/model/card_info.h"
#include "core/record_copy.h"
#include "data/master/const_value.h"
#include "data/master/master_table.h"
#include "data/player/battle_setting.h"
#include "data/player/battle_setting_packet.h"
#include "data/player/user_info.h"
#include "server/calls/cloud_call.h"
#include "server/service_fixture.h"

namespace {

// A newcomer of the shipped content: one full preset of their 27 starting cards, and the cash of one more slot.
class DeckFunctions : public ServiceTest {
 protected:
  // gtest builds the fixture anew for each test, so this sign-up runs before every test body.
  DeckFunctions() : ServiceTest(Paths::SourceDir() + "/content") { SignUpPlayer("ada"); }

  // Reads the player again on every call, so a test sees the preset as it is after the latest
  // server call.
  Ref<BattleSetting> Deck(int index) { return BootedUser()->BattleSetting[index]; }
  Answer Save(int index, const Ref<BattleSetting>& deck) {
    return Call("SaveBattleSetting", {{"TargetIndex", index}, {"TargetBS", ToJson(deck)}});
  }
  // The argument is the number of presets the screen believes it shows, which lets the server
  // notice a screen that is behind.
  Answer Buy(int known) { return Call("AddBattleSetting", {{"BattleSettingCount", known}}); }
  // Sets the balance and does not add to it, so earlier cash is gone.
  void GiveCash(int cash) {
    RunAsFunction([cash](CloudCall& call) { call.user()->Cash = cash; });
  }
};

TEST_F(DeckFunctions, ASlotCostsWhatTheMasterDataSaysAndARepeatedPurchasePaysOnce) {
  const List<int>& prices = MasterTable::Const()->BattleSettingUnlockPrice;
  // One short of two slots: after the first purchase prices[2] - 1 is left, which cannot pay for
  // the slot at index 2.
  GiveCash(prices[1] + prices[2] - 1);
  NextCallIsPress("buy");
  EXPECT_EQ(Buy(1).error, "");
  NextCallIsPress("buy");
  EXPECT_EQ(Buy(1).error, "");  // the first answer was lost
  EXPECT_EQ(Buy(1).error, "DECK_LIST_CHANGED") << "a new press from a screen that is behind";
  // The count of 2 is now right, so the check of the list passes and the cash decides.
  EXPECT_EQ(Buy(2).error, "SHORTAGE_CASH");
  // The cash is still short here, yet the wrong count is what gets reported, so the list is
  // checked before the price.
  EXPECT_EQ(Buy(5).error, "DECK_LIST_CHANGED");
  const Ref<UserInfo> user = BootedUser();
  EXPECT_EQ(user->BattleSetting.Count(), 2);
  EXPECT_EQ(user->Cash, prices[2] - 1);
  // A bought preset starts with -1, the mark of a free place, in every slot.
  EXPECT_EQ(user->BattleSetting[1]->CardList, List<int>::Filled(DECK_SLOT_COUNT, -1));

  GiveCash(1'000'000);
  // The assertion must end the test on a refusal, because the count would then stop growing and
  // the loop would not end.
  while (BootedUser()->BattleSetting.Count() < prices.Count())
    ASSERT_EQ(Buy(BootedUser()->BattleSetting.Count()).error, "");
  EXPECT_EQ(Buy(prices.Count()).error, "DECK_PRESET_FULL");
}

// Each preset is the player's first one with one thing changed; the server keeps none of them.
TEST_F(DeckFunctions, APresetHoldsOnlyWhatThePlayerCouldHaveBuilt) {
  const Ref<BattleSetting> good = Deck(0);
  // The card at place 1 is already in the deck, so putting it at place 2 as well makes a
  // duplicate.
  const int first = good->CardList[1];
  const std::string staff = good->EquippedItems[0];
  // Each entry pairs one change with the error it must cause. Swapping places 1 and 2 keeps the
  // same cards and still fails, so a card's place matters as well as its ownership. RemoveAt(26)
  // drops the last of 27 places, which makes the list too short.
  const std::vector<std::pair<std::function<void(BattleSetting&)>, std::string>> cases = {
      {[](BattleSetting& deck) { deck.CardList[3] = 99999; }, "INVALID_DECK_CARD"},
      {[&](BattleSetting& deck) { deck.CardList[2] = first; }, "INVALID_DECK_CARD"},
      {[&](BattleSetting& deck) { std::swap(deck.CardList[1], deck.CardList[2]); }, "INVALID_DECK_SLOT"},
      {[](BattleSetting& deck) { deck.CardList.RemoveAt(26); }, "INVALID_DECK"},
      {[&](BattleSetting& deck) { deck.CardTrSkillIdxList.Set(std::to_string(first), 2); }, "TR_SKILL_SLOT_LOCKED"},
      {[&](BattleSetting& deck) { deck.MythCard = first; }, "INVALID_MYTH_CARD"},
      {[&](BattleSetting& deck) { std::swap(deck.EquippedItems[0], deck.EquippedItems[1]); }, "INVALID_DECK_EQUIPMENT"},
      {[&](BattleSetting& deck) { deck.EquippedItems[6] = staff; }, "INVALID_DECK_EQUIPMENT"},
      {[](BattleSetting& deck) { deck.EquippedItems[2] = "someone else's"; }, "INVALID_DECK_EQUIPMENT"},
      {[](BattleSetting& deck) { deck.RuneSetting[1] = "someone else's"; }, "INVALID_DECK_RUNE"},
      {[](BattleSetting& deck) { deck.GuildSkills[0] = 1; }, "INVALID_DECK_GUILD_SKILL"},
  };
  for (const auto& [change, error] : cases) {
    // A new copy for each case keeps the changes from adding up, so an error belongs to one change
    // alone.
    const Ref<BattleSetting> deck = Util::DeepCopy(good);
    change(*deck);
    EXPECT_EQ(Save(0, deck).error, error);
  }
  EXPECT_EQ(Deck(0)->Fingerprint(), good->Fingerprint());
}

TEST_F(DeckFunctions, ASavedPresetKeepsItsPlaceNameAndLooksAndMayHaveFreePlaces) {
  ASSERT_EQ(Call("SaveCardDeckName", {{"CardDeckName", "Home"}, {"BattleSettingIndex", 0}}).error, "");
  const Ref<BattleSetting> pasted = Util::DeepCopy(Deck(0));
  pasted->CardDeckName = "Theirs";
  pasted->UISkinID = 77;
  pasted->CardList[5] = -1;
  pasted->CardTrSkillIdxList.Set("123456", 1);  // a card outside the preset
  ASSERT_EQ(Save(0, pasted).error, "");
  ASSERT_EQ(Save(0, pasted).error, "");  // a repeat saves the same

  const Ref<BattleSetting> kept = Deck(0);
  // The name set by SaveCardDeckName wins over the one sent with the deck, and the skin sent is
  // likewise not taken.
  EXPECT_EQ(kept->CardDeckName, "Home");
  EXPECT_EQ(kept->UISkinID, BattleSetting::kDefaultUISkin);
  EXPECT_EQ(kept->CardList, pasted->CardList);
  EXPECT_FALSE(kept->CardTrSkillIdxList.Contains("123456"));
  const Dict start = {{"DungeonID", 0}, {"HardLevel", 0}, {"StaminaBooster", false}, {"BattleSettingIndex", 0}};
  // A free place is allowed when saving but not when starting a battle.
  EXPECT_EQ(Call("OutpostStart", start).error, "DECK_NOT_FULL");
}

TEST_F(DeckFunctions, PresetsAreCopiedSwappedAndResetAndARepeatedSwapSwapsOnce) {
  GiveCash(1000);
  ASSERT_EQ(Buy(1).error, "");
  ASSERT_EQ(Call("SaveCardDeckName", {{"CardDeckName", "Second"}, {"BattleSettingIndex", 1}}).error, "");
  EXPECT_EQ(Call("CopyBattleSetting", {{"Original", 0}, {"Target", 0}}).error, "Same_Page");
  ASSERT_EQ(Call("CopyBattleSetting", {{"Original", 0}, {"Target", 1}}).error, "");
  EXPECT_EQ(Deck(1)->CardList, Deck(0)->CardList);
  // A copy takes over the cards, while the target keeps its own name.
  EXPECT_EQ(Deck(1)->CardDeckName, "Second");

  ASSERT_EQ(Call("ResetBattleSetting", {{"TargetIndex", 0}}).error, "");
  EXPECT_EQ(Deck(0)->CardList, List<int>::Filled(DECK_SLOT_COUNT, -1));

  // The fingerprint says what the caller believes preset 1 holds before the swap.
  const auto swap = [&](const std::string& believed) {
    return Call("SwapBattleSetting", {{"Deck1", 1}, {"Deck2", 0}, {"Deck1Fingerprint", believed}}).error;
  };
  const std::string second = Deck(1)->Fingerprint();
  NextCallIsPress("swap");
  ASSERT_EQ(swap(second), "");
  // Preset 1 has changed by now, so the old fingerprint passes only because the press is the same.
  NextCallIsPress("swap");
  EXPECT_EQ(swap(second), "");  // the first answer was lost
  EXPECT_EQ(Deck(0)->CardDeckName, "Second");
  // A fingerprint read just now makes this a valid new swap.
  EXPECT_EQ(swap(Deck(1)->Fingerprint()), "");  // and now the player swaps them back
  EXPECT_EQ(Deck(1)->CardDeckName, "Second");
  EXPECT_EQ(
      Call("SwapBattleSetting", {{"Deck1", 1}, {"Deck2", 0}, {"Deck1Fingerprint", "another device's"}}).result["ErrNo"],
      Value("DECK_LIST_CHANGED"));
}

TEST_F(DeckFunctions, ACodeOfOnePlayerGivesAnotherTheSameDeckOfTheirOwnCards) {
  const Ref<UserInfo> ada = BootedUser();
  const std::string code = BattleSettingPacket::FromDeck(*ada, *ada->BattleSetting[0])->GetCode();
  SignUpPlayer("bob");
  RunAsFunction([](CloudCall& call) {  // the same heroes under other card IDs
    // Cards, preset and representative card must all move by the same 1000, or the preset would
    // name cards bob does not have. With the shift, a deck that carried ada's card IDs over would
    // not pass as bob's.
    for (const Ref<CardInfo>& card : call.user()->allCards) card->ID += 1000;
    for (int& id : call.user()->BattleSetting[0]->CardList.Items()) id += 1000;
    call.user()->RepresentCardID += 1000;
  });
  ASSERT_EQ(Call("AddBattleSetting", {{"BattleSettingCount", 1}}).error, "");

  ASSERT_EQ(Save(1, BattleSettingPacket::FromCode(code)->toBattleSetting(BootedUser())).error, "");
  const Ref<UserInfo> bob = BootedUser();
  // Compares by MasterCardID, since the two players' card IDs differ.
  const auto heroes = [](const UserInfo& user, const BattleSetting& deck) {
    return deck.CardList.Select([&](int id) { return user.GetCardInfo(id)->MasterCardID; });
  };
  EXPECT_EQ(heroes(*bob, *bob->BattleSetting[1]), heroes(*ada, *ada->BattleSetting[0]));
  EXPECT_EQ(bob->BattleSetting[1]->CardList, bob->BattleSetting[0]->CardList);
}

}  // namespace

// The deck editor writes its transcendence choices as a text of JSON, and keeps whatever preset the answer holds.
TEST_F(DeckFunctions, TheEditorsSaveTakesItsChoicesAsTextAndAnswersWithThePresetKept) {
  const List<int> cards = Deck(0)->CardList;
  const std::string none = "{}";
  const Answer kept = Call(
      "SaveCardList", {{"CardList", cards}, {"MythCard", 0}, {"BattleSettingIndex", 0}, {"CardTrSkillIdxList", none}});
  ASSERT_EQ(kept.error, "");
  EXPECT_TRUE(kept.result.Contains("InvalidIndexCardInfo"));
  EXPECT_EQ(Util::RecordFrom<BattleSetting>(kept.result["BattleSetting"])->CardList, cards);

  // Doubled braces are literal in the format, so a card 12 would give {"12": 2}.
  const std::string locked = Format(R"({{"{0}": 2}})", cards[0]);
  EXPECT_EQ(Call("SaveCardList",
                 {{"CardList", cards}, {"MythCard", 0}, {"BattleSettingIndex", 0}, {"CardTrSkillIdxList", locked}})
                .error,
            "TR_SKILL_SLOT_LOCKED");
  // An array is valid JSON but no map, so it is refused by its shape.
  EXPECT_EQ(Call("SaveCardList",
                 {{"CardList", cards}, {"MythCard", 0}, {"BattleSettingIndex", 0}, {"CardTrSkillIdxList", "[1, 2]"}})
                .error,
            "the parameter CardTrSkillIdxList must be a map, or a text of JSON that holds one");
}
