/*
 * These tests send the server's collection calls as a client would and then read the player back
 * to see what was paid, taken or kept. Seed prepares the player inside a server call, Call or
 * Press sends the request, and Card and Held read the stored result. NextCallIsPress labels the
 * next call: sending the same call again under the same label counts as a repeat of that press,
 * while an unlabelled call is a new one. So the usual order is first press, repeat, new press,
 * with balances compared after them. Some tests also move the fixture's clock or change rows of
 * the shared master tables in place.
 */
#include "battle/model/card_info.h"
#include "core/bit_set.h"
#include "data/master/master_card.h"
#include "data/master/master_card_skin.h"
#include "data/master/master_table.h"
#include "data/master/master_ui_skin.h"
#include "data/player/battle_setting.h"
#include "data/player/owned_items.h"
#include "data/player/pvp_records.h"
#include "data/player/user_info.h"
#include "server/calls/cloud_call.h"
#include "server/calls/wallet.h"
#include "server/service_fixture.h"

namespace {

// The shipped tables: a copy of a tier-0 card gives 1 hero essence and costs 4; collecting a tier-0 card pays 5
// diamonds, each step of a card group 2000 gold; a card takes 30 pieces; the ember card back costs 150 diamonds, 30%
// less in its discount; the first myth enchant of a server day is free, the second costs 10 diamonds.
bool Refused(const std::string& error, const char* parameter) {
  // The space after the name is part of the prefix, so a refusal of "IDs" does not pass for one of
  // "ID". Rule errors such as SKIN_NOT_OWNED have no such prefix and are compared whole.
  return error.starts_with(Format("the parameter {0} ", parameter));
}

// Every test starts from the same purse of 1000 diamonds and 100000 gold, and many expected
// balances below are written as absolute numbers that rest on it.
class Collection : public ServiceTest {
 protected:
  Collection() : ServiceTest(Paths::SourceDir() + "/content") {
    Seed([](UserInfo& user) {
      user.Cash = 1000;
      user.Gold = 100000;
    });
  }

  void Seed(std::function<void(UserInfo&)> change) {
    RunAsFunction([&](CloudCall& call) { change(*call.user()); });
  }
  // The index is the place in allCards, not the card's ID. The player is fetched at each call, so
  // read a card again after a change instead of relying on a Ref taken earlier.
  Ref<CardInfo> Card(int index) { return BootedUser()->allCards[index]; }
  int Held(const std::string& currency) { return BootedUser()->GetCurrency(currency); }
};

TEST_F(Collection, CopiesTradeAgainstEssenceOnceWhateverTheRepeats) {
  Seed([](UserInfo& user) { user.allCards[0]->Plus = 5; });
  const Ref<CardInfo> card = Card(0);
  // The last argument is the number of copies the player's screen shows, not the number to trade.
  // The server compares it with the stored Plus and answers CARD_CHANGED when they differ.
  const auto trade = [&](const char* function, const char* key, int amount, int seen) {
    return Call(function, {{"CardObjectID", card->objectId}, {key, amount}, {"Plus", seen}});
  };
  NextCallIsPress("extract");
  const Answer extracted = trade("ExtractCard", "UsePlusAmount", 3, 5);
  ASSERT_EQ(extracted.error, "");
  // Five copies less three leave two, and three copies at one essence each make three.
  EXPECT_EQ(Card(0)->Plus, 2);
  EXPECT_EQ(Held("HeroEssence"), 3);
  EXPECT_EQ(extracted.result["Reward"]["HeroEssence"], Value(3));
  // The repeat still says it saw five copies though two are left. It succeeds because it is known
  // as a repeat; the same values in a new press two lines down are refused.
  NextCallIsPress("extract");
  EXPECT_EQ(trade("ExtractCard", "UsePlusAmount", 3, 5).error, "") << "a repeat";
  EXPECT_EQ(trade("ExtractCard", "UsePlusAmount", 3, 5).error, "CARD_CHANGED") << "a new press from a stale screen";
  EXPECT_EQ(Held("HeroEssence"), 3);
  // Now the count seen is right, so the call gets past the stale check and fails on asking for
  // three copies out of two.
  EXPECT_EQ(trade("ExtractCard", "UsePlusAmount", 3, 2).error, "EXTRACT_ERROR_SHORTAGE_PLUS");

  EXPECT_EQ(trade("InjectCard", "ReqPlusAmount", 1, 2).error, "SHORTAGE_HEROESSENCE") << "one copy costs four";
  // Eight essence pays for exactly two copies at four each: Plus goes from 2 to 4 and nothing is
  // left for the repeat to take.
  Seed([](UserInfo& user) { user.HeroEssence = 8; });
  NextCallIsPress("inject");
  ASSERT_EQ(trade("InjectCard", "ReqPlusAmount", 2, 2).error, "");
  NextCallIsPress("inject");
  EXPECT_EQ(trade("InjectCard", "ReqPlusAmount", 2, 2).error, "") << "a repeat";
  EXPECT_EQ(Card(0)->Plus, 4);
  EXPECT_EQ(Held("HeroEssence"), 0);
}

TEST_F(Collection, ABatchExtractionNeverTakesALockedCardAndPaysOnce) {
  Seed([](UserInfo& user) {
    user.allCards[0]->Plus = 2;
    user.allCards[1]->Plus = 3;
  });
  const Ref<CardInfo> locked = Card(1);
  ASSERT_EQ(Call("LockBatchExtract", {{"CardObjectID", locked->objectId}, {"Lock", true}}).error, "");
  // A batch names cards by ID, whereas the lock and the single trades name them by objectId.
  const Value both(List<int>{Card(0)->ID, locked->ID});
  // One locked card refuses the whole batch, so the unlocked card beside it must keep its copies
  // too.
  EXPECT_EQ(Call("BatchExtractCard", {{"UserCardIDs", both}}).error, "BATCH_EXTRACT_LOCKED");
  EXPECT_EQ(Card(0)->Plus, 2) << "nothing of a refused extraction happens";
  EXPECT_EQ(Card(1)->Plus, 3);

  const Value first(List<int>{Card(0)->ID});
  const Answer done = Press("batch", "BatchExtractCard", {{"UserCardIDs", first}});
  ASSERT_EQ(done.error, "");
  EXPECT_EQ(Held("HeroEssence"), 2);
  EXPECT_EQ(done.result["UserCardInfos"].AsList().Count(), 1);
  EXPECT_EQ(Press("batch", "BatchExtractCard", {{"UserCardIDs", first}}).error, "") << "a repeat";
  // The first press used up both copies of the card, so a new press finds nothing to extract.
  EXPECT_EQ(Call("BatchExtractCard", {{"UserCardIDs", first}}).error, "LABEL_EMPTY_EXTRACT_ESSENCE") << "a new press";
  EXPECT_EQ(Held("HeroEssence"), 2);
  EXPECT_EQ(Card(1)->Plus, 3);
  EXPECT_TRUE(Card(1)->BatchExtractLock) << "kept after a restart";
}

TEST_F(Collection, CollectionRewardsArePaidOnce) {
  // The balance is noted before the claim, so the checks below measure only what the claim adds.
  const int cash = Held("Cash");
  const Value cards(List<int>{Card(0)->ID, Card(1)->ID, Card(0)->ID});
  const Answer paid = Press("collect", "ReqCardCollectionReward", {{"CardIDs", cards}});
  ASSERT_EQ(paid.error, "");
  EXPECT_EQ(Held("Cash"), cash + 10) << "two tier-0 cards, the second naming of one counted once";
  // The collection is a bit array indexed by MasterCardID, so it records kinds of cards and not
  // the player's single cards.
  EXPECT_TRUE(Util::BitArrayContains(BootedUser()->CardCollection, Card(1)->MasterCardID));
  EXPECT_EQ(Press("collect", "ReqCardCollectionReward", {{"CardIDs", cards}}).error, "") << "a repeat";
  EXPECT_EQ(Call("ReqCardCollectionReward", {{"CardIDs", cards}}).error, "ALREADY_COLLECTED") << "a new press";
  EXPECT_EQ(Held("Cash"), cash + 10);
  EXPECT_EQ(Call("ReqCardCollectionReward", {{"CardIDs", Value(List<int>{Card(1)->ID})}}).error, "ALREADY_COLLECTED");

  // The knights' group: a card's stars are its grade + its transcendence grade (-1 before) + 2. Three knights of grade
  // 1 have six, one step of five.
  EXPECT_EQ(Call("ReqCardGroupCollectionReward", {{"GroupID", 0}, {"CardIDs", cards}}).error, "NO_GROUP_REWARD");
  Seed([](UserInfo& user) {
    for (const int master : {0, 9, 18}) {
      // The result of Find is used at once, so the starting collection must hold masters 0, 9 and
      // 18.
      user.allCards.Find([&](const Ref<CardInfo>& card) { return card->MasterCardID == master; })->Grade = 1;
    }
  });
  const auto claim = [&] { return Call("ReqCardGroupCollectionReward", {{"GroupID", 0}, {"CardIDs", cards}}); };
  const int gold = Held("Gold");
  NextCallIsPress("group");
  ASSERT_EQ(claim().error, "");
  EXPECT_EQ(Held("Gold"), gold + 2000);
  // The entry for a group holds the number of steps already paid, which is how a later claim pays
  // only the new ones.
  EXPECT_EQ(BootedUser()->CardGroupCollection[0], 1);
  NextCallIsPress("group");
  EXPECT_EQ(claim().error, "") << "a repeat";
  EXPECT_EQ(claim().error, "NO_GROUP_REWARD") << "a new press";
  EXPECT_EQ(Held("Gold"), gold + 2000);
  // Grade 4 gives each knight 4 - 1 + 2 = 5 stars, 15 together. One of the three steps was paid
  // before, so this claim adds 2 x 2000 to the earlier 2000.
  Seed([](UserInfo& user) {
    for (const int master : {0, 9, 18}) {
      user.allCards.Find([&](const Ref<CardInfo>& card) { return card->MasterCardID == master; })->Grade = 4;
    }
  });
  ASSERT_EQ(claim().error, "") << "fifteen stars: three steps, two of them new";
  EXPECT_EQ(Held("Gold"), gold + 6000);
  EXPECT_EQ(BootedUser()->CardGroupCollection[0], 3);
}

TEST_F(Collection, PiecesMakeEveryWholeCardOnce) {
  const int myth = 54;
  const Ref<MasterCard> master = MasterTable::Instance().MasterCard[myth];
  // The counts below depend on this price: 75 pieces make two cards of 30 and leave 15. If the
  // table changes, the test stops here and not at a puzzling count later.
  ASSERT_EQ(master->PieceCount, 30);
  Seed([&](UserInfo& user) {
    const Ref<UserCardPiece> pieces = New<UserCardPiece>();
    pieces->MasterCardID = myth;
    pieces->Count = 75;
    user.CardPieces.Add(pieces);
  });
  // Count is the stack the screen shows and not an amount to spend: 75 is sent and 60 are used.
  const auto summon = [&](int seen) { return Call("SummonCardByPiece", {{"MasterCardID", myth}, {"Count", seen}}); };
  const auto ofKind = [&] {
    return BootedUser()->allCards.Where([&](const Ref<CardInfo>& card) { return card->MasterCardID == myth; });
  };
  NextCallIsPress("pieces");
  const Answer made = summon(75);
  ASSERT_EQ(made.error, "");
  // Two whole stacks: the first card is new, the second comes as its hero pieces.
  ASSERT_EQ(ofKind().Count(), 1);
  // The hero pieces on the one card are the worth of a single duplicate, which proves that the
  // second stack was converted once.
  EXPECT_EQ(ofKind()[0]->HeroPiece, master->HeroPiece);
  const List<Value>& rewards = made.result["Rewards"].AsList();
  ASSERT_EQ(rewards.Count(), 2) << "one entry for each card made";
  EXPECT_TRUE(rewards[0].AsMap().Contains("NewCard"));
  EXPECT_TRUE(rewards[1].AsMap().Contains("UpdatedCard"));
  EXPECT_EQ(made.result["UserCardInfo"]["ID"].To<int>(), ofKind()[0]->ID);
  EXPECT_EQ(BootedUser()->CardPieces.Last()->Count, 15);

  NextCallIsPress("pieces");
  EXPECT_EQ(summon(75).error, "") << "a repeat";
  EXPECT_EQ(summon(75).error, "CARD_CHANGED") << "a new press from a stale screen";
  const int owned = BootedUser()->allCards.Count();
  EXPECT_EQ(BootedUser()->CardPieces.Last()->Count, 15);
  EXPECT_EQ(ofKind()[0]->HeroPiece, master->HeroPiece);
  // The count seen is right this time, so the refusal comes from 15 being fewer than the 30 a card
  // needs.
  EXPECT_EQ(summon(15).error, "NOT_ENOUGH_CARD_PIECE");
  EXPECT_EQ(BootedUser()->allCards.Count(), owned);
}

TEST_F(Collection, ACardBackCostsTheTablesPriceByTheServersClock) {
  // This is the row of the shared table that the server reads too, so the dates set on it below
  // take effect in the next call.
  const Ref<MasterCardBack> ember = MasterTable::Instance().MasterCardBack[1];
  const auto buy = [&](bool shownDiscount) {
    return Call("BuyCardBack", {{"CardBackID", 1}, {"Discount", shownDiscount}});
  };
  // Out of its discount: a client that claims one is refused, and nothing is taken.
  EXPECT_EQ(buy(true).error, "DISCOUNT_ENDED");
  EXPECT_EQ(Held("Cash"), 1000);

  // In it: the discounted price, whatever the client says.
  ember->BeginDiscountDate = ServerDateTime(now.AddDays(-1));
  ember->EndDiscountDate = ServerDateTime(now.AddDays(1));
  ember->Repeat.clear();
  NextCallIsPress("back");
  ASSERT_EQ(buy(false).error, "");
  // 150 diamonds less 30% is 105, charged although the client said it saw no discount.
  EXPECT_EQ(Held("Cash"), 1000 - 105);
  NextCallIsPress("back");
  EXPECT_EQ(buy(false).error, "") << "a repeat";
  EXPECT_EQ(buy(false).error, "CARD_BACK_NOT_FOR_SALE") << "a new press of an owned back";
  EXPECT_EQ(Held("Cash"), 1000 - 105);

  EXPECT_EQ(Call("SetCardBack", {{"CardBackID", 2}, {"BattleSettingIndex", 0}}).error, "CARD_BACK_NOT_OWNED");
  ASSERT_EQ(Call("SetCardBack", {{"CardBackID", 1}, {"BattleSettingIndex", 0}}).error, "");
  EXPECT_EQ(BootedUser()->BattleSetting[0]->CardBackID, 1);
}

TEST_F(Collection, ASkinIsBoughtOnceAndWornOnlyByItsCard) {
  const Ref<CardInfo> cole = Card(0);
  const Ref<CardInfo> brenna = Card(1);
  const auto skin = [&](const char* function, const Ref<CardInfo>& card, int id) {
    return Call(function, {{"UserCardID", card->ID}, {"SkinID", id}});
  };
  EXPECT_EQ(skin("ChangeCardSkin", cole, 1).error, "SKIN_NOT_OWNED");
  // A skin of another hero is refused as a bad parameter, not with an error code of the shop.
  EXPECT_TRUE(Refused(skin("BuyCardSkin", brenna, 1).error, "SkinID")) << "the winter skin is Cole's";
  NextCallIsPress("skin");
  ASSERT_EQ(skin("BuyCardSkin", cole, 1).error, "");
  EXPECT_EQ(Held("Cash"), 900);
  NextCallIsPress("skin");
  EXPECT_EQ(skin("BuyCardSkin", cole, 1).error, "") << "a repeat";
  EXPECT_EQ(skin("BuyCardSkin", cole, 1).error, "SKIN_OWNED") << "a new press of an owned skin";
  EXPECT_EQ(Held("Cash"), 900);
  ASSERT_EQ(skin("ChangeCardSkin", cole, 1).error, "");
  EXPECT_EQ(Card(0)->SkinID, 1);
  // Skin 0 can be worn without ever having been bought.
  ASSERT_EQ(skin("ChangeCardSkin", cole, 0).error, "") << "the standard look is always owned";
  ASSERT_EQ(Call("SetShowTRSkin", {{"UserCardID", cole->ID}, {"ShowTRSkin", false}}).error, "");
  EXPECT_FALSE(Card(0)->ShowTRSkin);
}

TEST_F(Collection, AHerosSetSellsInItsWindowOnceAndItsLookAloneToAPlayerWithTheHero) {
  const Ref<MasterCardSkin> winter = MasterTable::Instance().MasterCardSkin[1];  // Cole's, 240 diamonds as a set
  // Only the skin is named here, unlike the calls of the previous test, so the server has to find
  // the hero's card itself.
  const auto shop = [&](const char* function, int id) { return Call(function, {{"SkinID", id}}); };
  const auto coles = [&] {
    return BootedUser()->allCards.Where([](const Ref<CardInfo>& card) { return card->MasterCardID == 0; }).Count();
  };
  // The starting hero is removed so that the look alone can be refused, and so that the count of
  // one after the purchase can only come from the set.
  Seed([](UserInfo& user) {
    user.allCards.RemoveAll([](const Ref<CardInfo>& card) { return card->MasterCardID == 0; });
  });
  EXPECT_EQ(shop("BuyCardSkin", 1).error, "CARD_NOT_OWNED") << "the look alone needs the hero";

  winter->SetBeginDate = ServerDateTime(now.AddDays(1));
  winter->SetEndDate = ServerDateTime(now.AddDays(2));
  EXPECT_EQ(shop("BuyCardSkinSet", 1).error, "SKIN_NOT_FOR_SALE") << "before its window";
  winter->SetBeginDate = ServerDateTime(now.AddDays(-1));
  // The end is set to the very moment of the call. The refusal shows that the window includes
  // times before its end but not the end itself.
  winter->SetEndDate = ServerDateTime(now);
  EXPECT_EQ(shop("BuyCardSkinSet", 1).error, "SKIN_NOT_FOR_SALE") << "its end is outside it";
  EXPECT_EQ(Held("Cash"), 1000);

  winter->SetEndDate = ServerDateTime(now.AddDays(1));
  NextCallIsPress("set");
  ASSERT_EQ(shop("BuyCardSkinSet", 1).error, "");
  EXPECT_EQ(Held("Cash"), 760);
  EXPECT_EQ(coles(), 1) << "the set brings the hero";
  // The owned skins are stored as a bit array, which is unpacked into a list of ids to look for
  // skin 1.
  EXPECT_TRUE(Util::ConvertBitArray(BootedUser()->CardSkinList).Contains(1));
  NextCallIsPress("set");
  const Answer repeated = shop("BuyCardSkinSet", 1);
  EXPECT_EQ(repeated.error, "") << "a repeat after a lost answer";
  EXPECT_FALSE(repeated.result["Rewards"].AsList().Empty()) << "answered as the first was";
  EXPECT_EQ(Held("Cash"), 760);
  EXPECT_EQ(coles(), 1);
  EXPECT_EQ(shop("BuyCardSkin", 1).error, "SKIN_OWNED");

  // Brenna's look alone, for the starting Brenna the player has: the shop names no card.
  ASSERT_EQ(shop("BuyCardSkin", 2).error, "");
  // This look is paid in gold: 100000 less 30000.
  EXPECT_EQ(Held("Gold"), 70000);
  EXPECT_EQ(shop("BuyCardSkinSet", 2).error, "SKIN_OWNED") << "the set would sell the look twice";
}

TEST_F(Collection, TheFirstMythEnchantOfAServerDayIsFree) {
  Ref<CardInfo> myth;
  Seed([&](UserInfo& user) {
    AddCard(user, 54);
    for (int rune = 0; rune < 4; ++rune) AddRune(user, 12);  // runes of learning: experience runes
  });
  myth = BootedUser()->allCards.Find([](const Ref<CardInfo>& card) { return card->MasterCardID == 54; });
  const auto runes = [&] {
    return BootedUser()->allRunes.Select([](const Ref<RuneInfo>& rune) { return rune->objectId; });
  };
  const auto enchant = [&](List<std::string> ids) {
    List<Value> values = ids.Select([](const std::string& id) { return Value(id); });
    return Call("EnchantMyth", {{"UserCardID", myth->ID}, {"CardObjectID", myth->objectId}, {"Runes", values}});
  };
  const List<std::string> all = runes();
  ASSERT_EQ(all.Count(), 4);
  // The fourth rune is put into the deck, which makes it unusable for enchanting. It stays there
  // to the end, so the later lists leave it out.
  Seed([&](UserInfo& user) { user.BattleSetting[0]->RuneSetting[0] = all[3]; });
  EXPECT_EQ(enchant({all[3]}).error, "RUNE_IN_USE");

  // The experience is noted before the first enchant, and the later checks are offsets from it.
  const int exp = myth->exp();
  NextCallIsPress("enchant");
  ASSERT_EQ(enchant({all[0]}).error, "");
  EXPECT_EQ(Held("Cash"), 1000);
  EXPECT_EQ(BootedUser()->GetCardInfo(myth->ID)->exp(), exp + 100);
  NextCallIsPress("enchant");
  EXPECT_EQ(enchant({all[0]}).error, "") << "a repeat";
  EXPECT_EQ(enchant({all[0]}).error, "RUNE_NOT_OWNED") << "a new press of the spent rune";
  EXPECT_EQ(BootedUser()->GetCardInfo(myth->ID)->exp(), exp + 100);
  // The price climbs within the day: the first enchant was free, the second takes 10 diamonds and
  // the third 20, so the balance goes 1000, 990, 970.
  ASSERT_EQ(enchant({all[1]}).error, "");
  EXPECT_EQ(Held("Cash"), 990);
  ASSERT_EQ(enchant({all[2]}).error, "");
  EXPECT_EQ(Held("Cash"), 970);

  now = now.AddDays(1);
  Seed([&](UserInfo& user) {
    AddRune(user, 12);
    AddRune(user, 0);  // an ordinary rune the collection lacks: the screen lets it go after a warning
  });
  // The first three runes are spent and the fourth is in the deck, so this list holds just the two
  // runes added above.
  const List<std::string> next = runes().Where([&](const std::string& id) { return id != all[3]; });
  ASSERT_EQ(enchant(next).error, "");
  EXPECT_EQ(Held("Cash"), 970) << "a new server day";
  // Three learning runes gave 300 the day before. Today's learning rune adds 100 and the ordinary
  // one 10, both in a single free enchant.
  EXPECT_EQ(BootedUser()->GetCardInfo(myth->ID)->exp(), exp + 410);
}

TEST_F(Collection, AMythCardIsClaimedWithAFullCounterOnce) {
  const auto claim = [&](int id) { return Call("ClaimMythCard", {{"ID", id}}); };
  EXPECT_EQ(claim(55).error, "NOT_ENOUGH_MYTH_COUNTER");
  // With 130 on the counter the next refusal can only concern the card. A claim takes 100, which
  // leaves 30, too few for another.
  Seed([](UserInfo& user) { user.MythGachaCounter = 130; });
  EXPECT_TRUE(Refused(claim(0).error, "ID")) << "not a myth card";
  NextCallIsPress("myth");
  ASSERT_EQ(claim(55).error, "");
  EXPECT_EQ(BootedUser()->MythGachaCounter, 30);
  NextCallIsPress("myth");
  EXPECT_EQ(claim(55).error, "") << "a repeat";
  EXPECT_EQ(claim(55).error, "NOT_ENOUGH_MYTH_COUNTER") << "a new press";
  EXPECT_EQ(BootedUser()->allCards.Where([](const Ref<CardInfo>& card) { return card->MasterCardID == 55; }).Count(),
            1);
  // The choice is among every drawable myth card, one switched off in the table too.
  MasterTable::Instance().MasterCard[56]->isEnabled = false;
  // Exactly 100 is enough and leaves zero.
  Seed([](UserInfo& user) { user.MythGachaCounter = 100; });
  // A label of its own keeps this claim apart from the earlier press for card 55.
  NextCallIsPress("myth-off");
  EXPECT_EQ(claim(56).error, "");
  EXPECT_EQ(BootedUser()->MythGachaCounter, 0);

  const Ref<CardInfo> maris =
      BootedUser()->allCards.Find([](const Ref<CardInfo>& card) { return card->MasterCardID == 55; });
  ASSERT_EQ(Call("SaveMythCard", {{"CardID", maris->ID}, {"BattleSettingIndex", 0}}).error, "");
  EXPECT_EQ(BootedUser()->BattleSetting[0]->MythCard, maris->ID);
  EXPECT_EQ(Call("SaveMythCard", {{"CardID", Card(0)->ID}, {"BattleSettingIndex", 0}}).error, "NOT_MYTH_CARD");
}

// Every arena run plays at level 99, so its budget is 60 mastery points and 20 base points whatever the player's level.
TEST_F(Collection, AnArenaRunsMasteryStaysWithinThePointsOfTheArenasLevel) {
  Seed([](UserInfo& user) {
    user.Level = 11;  // ten mastery points and five base points of their own
    user.PvPArenaDeckInfo = New<PvPArenaDeckInfo>();
  });
  const auto save = [&](List<int> levels) { return Call("PvPArenaSaveMastery", {{"Mastery", Value(levels)}}); };
  // The list must have its full length of twelve; a shorter one is a bad parameter and its points
  // are not judged.
  EXPECT_TRUE(Refused(save({1, 0, 0}).error, "Mastery"));
  // Six tens and a one make 61 mastery points, one over the budget of 60.
  EXPECT_EQ(save({10, 10, 10, 10, 10, 10, 1, 0, 0, 0, 0, 0}).error, "NOT_ENOUGH_MASTERY_POINT");
  // The base points lie in the last places of the list and have a budget of their own: 22 is over
  // 20 even though no mastery point is spent.
  EXPECT_EQ(save({0, 0, 0, 0, 0, 0, 0, 0, 10, 10, 2, 0}).error, "NOT_ENOUGH_MASTERY_POINT");
  // Both budgets are filled exactly, 60 and 20. The player's own level would allow only 10 and 5,
  // so accepting this list shows that the arena's level counts.
  const List<int> full = {10, 10, 10, 10, 10, 10, 0, 0, 10, 10, 0, 0};
  ASSERT_EQ(save(full).error, "");
  EXPECT_EQ(BootedUser()->PvPArenaDeckInfo->Mastery, full);
  // Without an arena run there is nowhere to keep the mastery, so the list accepted a moment ago
  // is now refused.
  Seed([](UserInfo& user) { user.PvPArenaDeckInfo = nullptr; });
  EXPECT_EQ(save(full).error, "NO_ARENA_RUN");
}

}  // namespace
