/*
 * Drives the server calls that grow a card and checks what the stored user holds afterwards.
 * Enchant, Feed and Grow send along the state of the card that the player is supposed to have
 * seen, and the server refuses a call whose seen state no longer fits. The fixture's card is a
 * snapshot, replaced only when Seed or Now reads the stored user again. So a test calls Now after
 * a success before it compares card or builds the next call from it, or passes an old state on
 * purpose to play a stale screen.
 */
#include "battle/model/battle_snapshot.h"
#include "battle/model/battle_user.h"
#include "battle/model/card_info.h"
#include "core/record_copy.h"
#include "data/master/const_value.h"
#include "data/master/master_card.h"
#include "data/master/master_iap_item.h"
#include "data/master/master_outpost.h"
#include "data/master/master_table.h"
#include "data/player/user_info.h"
#include "server/calls/battle_road.h"
#include "server/calls/cloud_call.h"
#include "server/calls/wallet.h"
#include "server/service_fixture.h"

namespace {

// The shipped tables: experience items of 50, 200, 1000 and 5000 points for a gold each, and breakthroughs of 10, 15,
// 20 ... hero pieces.
class CardGrowth : public ServiceTest {
 protected:
  CardGrowth() : ServiceTest(Paths::SourceDir() + "/content") {
    // Forty hero pieces pay for two breakthroughs, 10 + 15, and the 15 left fall short of the
    // third's 20.
    Seed([](UserInfo& user, CardInfo& card) {
      user.Gold = 100000;
      user.Cash = 1000;
      AddCurrency(user, "CardExp1", 10);
      AddCurrency(user, "CardExp3", 3);
      card.HeroPiece = 40;
    });
  }

  // Changes the stored user and first card inside a server function, then reads card again, since
  // the old snapshot would still show the values from before the change.
  void Seed(std::function<void(UserInfo&, CardInfo&)> change) {
    RunAsFunction([&](CloudCall& call) { change(*call.user(), *call.user()->allCards[0]); });
    card = BootedUser()->allCards[0];
  }

  // UseCount has one number per kind of experience item, the smallest first. Without seenExp the
  // call claims the experience that card shows, which is current only while card is fresh; a
  // negative cardID stands for the fixture's card.
  Answer Enchant(List<int> counts, std::optional<int> seenExp = {}, int cardID = -1) {
    return Call("Enchant", {{"UserCardID", cardID < 0 ? card->ID : cardID},
                            {"CardObjectID", card->objectId},
                            {"UseCount", Value(counts)},
                            {"IsTr", false},
                            {"Exp", seenExp.value_or(card->exp())}});
  }
  // The seen state is always card's btExp, so after a feeding that succeeded card has to be read
  // again before the next one.
  Answer Feed(List<int> counts) {
    return Call("BreakThroughAddLevelUP", {{"UserCardID", card->ID},
                                           {"CardObjectID", card->objectId},
                                           {"UseCount", Value(counts)},
                                           {"BTExp", card->btExp()}});
  }
  // The caller names the key of the seen state too, because each upgrade is guarded by its own
  // counter: BTLevel, BTDecCost or BTSkillLv.
  Answer Grow(const std::string& function, const std::string& seenKey, int seen, Dict more = {}) {
    more.Set("UserCardID", card->ID);
    more.Set(seenKey, seen);
    return Call(function, more);
  }
  // Replaces card as well as returning it, so the lines after a Now() can read card directly.
  Ref<CardInfo> Now() { return card = BootedUser()->GetCardInfo(card->ID); }
  int Held(const std::string& currency) { return BootedUser()->GetCurrency(currency); }

  Ref<CardInfo> card;
};

TEST_F(CardGrowth, AnEnchantTurnsItemsAndGoldIntoExperienceOnceWhateverTheRepeats) {
  const int before = card->exp();
  // Calls under the same press name count as one press sent again, and the name holds for the next
  // call alone. So the same request succeeds as a repeat, but is refused as CARD_CHANGED once it
  // comes without a name.
  NextCallIsPress("enchant");
  const Answer first = Enchant({4, 0, 0, 0});
  ASSERT_EQ(first.error, "");
  // Four items of 50 points give 200 experience and cost 200 gold.
  EXPECT_EQ(Now()->exp(), before + 200);
  EXPECT_GT(card->Level, 1);
  EXPECT_EQ(Held("Gold"), 100000 - 200);
  EXPECT_EQ(Held("CardExp1"), 6);
  EXPECT_EQ(first.result["UserCardInfo"].RecordIf<StoredObject>()->values["Level"], card->Level);

  NextCallIsPress("enchant");
  // The old experience has to be passed here, since Now() has already moved card on.
  const Answer repeat = Enchant({4, 0, 0, 0}, before);
  ASSERT_EQ(repeat.error, "") << "the repeat of a call whose answer was lost";
  EXPECT_EQ(repeat.result["UserCardInfo"].RecordIf<StoredObject>()->values["Level"], card->Level);
  EXPECT_EQ(Enchant({4, 0, 0, 0}, before).error, "CARD_CHANGED") << "a new press from a screen of the card before";
  EXPECT_EQ(Now()->exp(), before + 200);
  EXPECT_EQ(Held("Gold"), 100000 - 200);
  EXPECT_EQ(Held("CardExp1"), 6);
}

TEST_F(CardGrowth, AnEnchantFillsTheCardToItsGradesMostAndGivesTheRestBackAsSmallItems) {
  // A card holds at most one point less than GetAccExp(maxLevel()), so room is what it can still
  // take.
  const int room = card->GetAccExp(card->maxLevel()) - card->exp() - 1;
  // Three items of 1000 points must overshoot room, or there would be nothing to give back.
  ASSERT_LT(room, 3000);
  const Answer answer = Enchant({0, 0, 3, 0});
  ASSERT_EQ(answer.error, "");
  EXPECT_EQ(Now()->level(), card->maxLevel());
  EXPECT_EQ(card->exp(), card->GetAccExp(card->maxLevel()) - 1);
  EXPECT_EQ(Held("Gold"), 100000 - room) << "only what the card took is priced";
  EXPECT_EQ(Held("CardExp3"), 0);
  // The division rounds down: were room 2480, the 520 points over would come back as 10 items and
  // the last 20 points not at all.
  EXPECT_EQ(Held("CardExp1"), 10 + (3000 - room) / 50);
  EXPECT_EQ(answer.result["ReturnCardExpItems"].AsList().Count(), 1);
  // Now() has refreshed card, so the experience sent is current and the refusal is about the level
  // alone.
  EXPECT_EQ(Enchant({1, 0, 0, 0}).error, "MAX_LEVEL");
}

TEST_F(CardGrowth, AnEnchantThatCannotBePaidOrNamesTooMuchChangesNothing) {
  const int exp = card->exp();
  struct Case {
    const char* what;
    List<int> counts;
    int seenExp;
    int cardID;
  };
  const List<Case> cases = {
      {"a card of somebody else", {1, 0, 0, 0}, exp, 999999},
      {"a negative count", {-1, 2, 0, 0}, exp, -1},
      {"nothing at all", {0, 0, 0, 0}, exp, -1},
      {"more than the player holds", {11, 0, 0, 0}, exp, -1},
      {"an item the player lacks", {1, 1, 0, 0}, exp, -1},
      {"a count short", {1, 0, 0}, exp, -1},
      {"a card that the player never saw", {1, 0, 0, 0}, exp + 1, -1},
  };
  // Any error will do for a row; the stock checked at the end shows that none was carried out in
  // part. The row {1, 1, 0, 0}, for one, names an item that is held beside one that is not, and
  // CardExp1 must still be 10.
  for (const Case& refused : cases) {
    EXPECT_NE(Enchant(refused.counts, refused.seenExp, refused.cardID).error, "") << refused.what;
  }
  // One small item costs 50 gold, so 10 cannot pay for it.
  Seed([](UserInfo& user, CardInfo&) { user.Gold = 10; });
  EXPECT_EQ(Enchant({1, 0, 0, 0}).error, "SHORTAGE_GOLD");
  EXPECT_EQ(Now()->exp(), exp);
  EXPECT_EQ(Held("CardExp1"), 10);
  EXPECT_EQ(Held("CardExp3"), 3);
  EXPECT_EQ(Held("Gold"), 10);
}

TEST_F(CardGrowth, BreakthroughsAreBoughtWithHeroPiecesAndOpenFedLevelsAndTheirUpgrades) {
  EXPECT_EQ(Feed({0, 0, 1, 0}).error, "TOAST_REQ_BTLEVEL_UP") << "nothing to feed before a breakthrough";
  // Level 0 to 1 costs 10 pieces and 1 to 2 costs 15. The repeat and the stale press in between
  // must cost nothing, or the 15 pieces expected below would not be left.
  NextCallIsPress("break");
  EXPECT_EQ(Grow("BreakThrough", "BTLevel", 0).error, "");
  NextCallIsPress("break");
  EXPECT_EQ(Grow("BreakThrough", "BTLevel", 0).error, "") << "a repeat";
  EXPECT_EQ(Grow("BreakThrough", "BTLevel", 0).error, "CARD_CHANGED") << "a new press of the card before";
  EXPECT_EQ(Grow("BreakThrough", "BTLevel", 1).error, "");
  EXPECT_EQ(Now()->BTLevel, 2);
  EXPECT_EQ(card->HeroPiece, 40 - 10 - 15);
  EXPECT_EQ(Grow("BreakThrough", "BTLevel", 2).error, "NotEnough_HeroPiece");
  // A seen level ahead of the card's is refused just like one behind it.
  EXPECT_EQ(Grow("BreakThrough", "BTLevel", 5).error, "CARD_CHANGED");

  // Two breakthroughs hold 500 + 750 points less one; the rest of 2000 comes back.
  ASSERT_EQ(Feed({0, 0, 2, 0}).error, "");
  EXPECT_EQ(Now()->BTAddLevel, 2);
  // 500 points fill the first step and 749 lie in the second, one short of its 750: btExp() is the
  // total, while BTCurrentExp counts the second step alone.
  EXPECT_EQ(card->btExp(), 1249);
  EXPECT_EQ(card->BTCurrentExp, card->GetReqBTExp(2) - 1);
  EXPECT_EQ(Held("Gold"), 100000 - 1249);
  // The 751 points left over make 15 items of 50; the odd point is dropped.
  EXPECT_EQ(Held("CardExp1"), 10 + 751 / 50);
  EXPECT_NE(Feed({1, 0, 0, 0}).error, "") << "a full card";

  EXPECT_EQ(Grow("BreakThroughDecCostUP", "BTDecCost", 0).error, "NotEnough_BTLevel");
  NextCallIsPress("skill");
  // SkillIdx 0 raises BTSkill1Lv and 1 raises BTSkill2Lv. This rise takes 10 of the 15 pieces
  // left, and the remaining 5 are too few for the other skill.
  EXPECT_EQ(Grow("BreakThroughSkillUp", "BTSkillLv", 0, {{"SkillIdx", 0}}).error, "");
  NextCallIsPress("skill");
  EXPECT_EQ(Grow("BreakThroughSkillUp", "BTSkillLv", 0, {{"SkillIdx", 0}}).error, "") << "a repeat";
  EXPECT_EQ(Grow("BreakThroughSkillUp", "BTSkillLv", 0, {{"SkillIdx", 0}}).error, "CARD_CHANGED");
  EXPECT_EQ(Grow("BreakThroughSkillUp", "BTSkillLv", 0, {{"SkillIdx", 1}}).error, "NotEnough_HeroPiece");
  EXPECT_EQ(Grow("BreakThroughSkillUp", "BTSkillLv", 0, {{"SkillIdx", 2}}).error.empty(), false);
  EXPECT_EQ(Now()->BTSkill1Lv, 1);
  EXPECT_EQ(card->BTSkill2Lv, 0);
  EXPECT_EQ(card->HeroPiece, 5);

  // Seed also reads card again, so the level sent below is the top one and the call is not refused
  // as stale.
  Seed([](UserInfo&, CardInfo& grown) { grown.BTLevel = grown.GetMasterCard()->MaxBTLevel; });
  EXPECT_EQ(Grow("BreakThrough", "BTLevel", card->BTLevel).error, "TOAST_MAX_BTLEVEL");
}

// A breakthrough skill rises as far as its table goes, and only in a place that holds a skill.
TEST_F(CardGrowth, ABreakthroughSkillStopsAtItsTopAndNeedsASkillInItsPlace) {
  const int top = card->GetMasterCard()->ReqBTLevelForSkill2.Count();
  // Breakthrough levels and pieces are set high, so that the skill's own top is what refuses the
  // rise.
  Seed([&](UserInfo&, CardInfo& grown) {
    grown.BTLevel = grown.BTAddLevel = grown.GetMasterCard()->MaxBTLevel;
    grown.BTSkill2Lv = top;
    grown.HeroPiece = 500;
  });
  EXPECT_EQ(Grow("BreakThroughSkillUp", "BTSkillLv", top, {{"SkillIdx", 1}}).error, "Already_Max_BTDecCost");
  // A reference into the table that the server reads, so the skill is gone for the call itself.
  // The check that follows is an EXPECT, since a failing ASSERT would return before the shipped
  // value is put back.
  int& skill = MasterTable::Instance().MasterCard[card->MasterCardID]->Skill1;
  const int shipped = std::exchange(skill, 0);
  EXPECT_NE(Grow("BreakThroughSkillUp", "BTSkillLv", 0, {{"SkillIdx", 0}}).error.find("SkillIdx"), std::string::npos);
  skill = shipped;
  EXPECT_EQ(Now()->BTSkill1Lv, 0);
  EXPECT_EQ(card->HeroPiece, 500);
}

// Other players see the representative card as it is; a hero of any element or job cannot be one.
TEST_F(CardGrowth, AWildHeroCannotBeTheRepresentativeCard) {
  const Ref<CardInfo> other = BootedUser()->allCards[1];
  const auto represent = [&] { return Call("SetRepresentCard", {{"CardID", other->ID}, {"TrSlotIdx", 0}}); };
  // If this card were the representative already, the last check would pass without the call doing
  // anything.
  ASSERT_NE(BootedUser()->RepresentCardID, other->ID);
  std::string& element = MasterTable::Instance().MasterCard[other->MasterCardID]->Element;
  const std::string shipped = std::exchange(element, "Wild");
  EXPECT_EQ(represent().error, "WILDCARD_CANNOT_BE_REP_CARD");
  EXPECT_NE(BootedUser()->RepresentCardID, other->ID);
  element = shipped;
  // The same call now succeeds, which shows that the element alone was the reason for the refusal.
  EXPECT_EQ(represent().error, "");
  EXPECT_EQ(BootedUser()->RepresentCardID, other->ID);
}

TEST_F(CardGrowth, TranscendedCardsBuyTheirNextSkillSlotForCash) {
  const auto unlock = [&](int slot) { return Call("UnlockTrSkillSlot", {{"CardID", card->ID}, {"SlotIdx", slot}}); };
  EXPECT_EQ(unlock(1).error, "NOT_TRANSCENDED");
  Seed([](UserInfo&, CardInfo& grown) {
    grown.IsTr = true;
    grown.TrGrade = 0;
  });
  NextCallIsPress("unlock");
  ASSERT_EQ(unlock(1).error, "");
  EXPECT_FALSE(Now()->TrSlotIsLocked(1));
  // The slot's number is also the index of its price.
  EXPECT_EQ(Held("Cash"), 1000 - MasterTable::Const()->TRSkillSlotPrice[1]);
  NextCallIsPress("unlock");
  EXPECT_EQ(unlock(1).error, "") << "a repeat";
  EXPECT_EQ(unlock(1).error, "CARD_CHANGED") << "a new press of the slot opened";
  // Neither the repeat nor the refused press paid again.
  EXPECT_EQ(Held("Cash"), 1000 - MasterTable::Const()->TRSkillSlotPrice[1]);
  EXPECT_EQ(unlock(2).error, "MAX_TR_SLOT");
}

// The card-experience station sells each experience item by the piece at the shipped price; a product that names no
// item by its experience sells nothing.
TEST_F(CardGrowth, TheChargingStationSellsExperienceItemsByThePiece) {
  MasterTable& tables = MasterTable::Instance();
  const auto product = tables.MasterChargeProduct.Find(
      [](const Ref<MasterChargeProduct>& row) { return row->ProductType == "CardExp" && row->ProductValue == 50; });
  ASSERT_TRUE(product);
  const int gold = Held("Gold");
  const auto charge = [&](int count) {
    return Call("ChargeProduct", {{"ChargeProductID", product->ID}, {"ChargeCount", count}});
  };
  const Answer bought = charge(3);
  ASSERT_EQ(bought.error, "");
  EXPECT_EQ(bought.result["Rewards"][0]["CardExp1"], Value(3));
  EXPECT_EQ(Held("CardExp1"), 13);
  EXPECT_EQ(Held("Gold"), gold - 3 * product->CurrencyValue);
  EXPECT_EQ(charge(0).error, "CHARGE_COUNT_INVALID");

  // No item is worth 51 points. The product is the table's own row, so the server meets the
  // changed value.
  product->ProductValue = 51;
  EXPECT_EQ(charge(1).error, "SHOP_ITEM_NOT_FOR_SALE");
  EXPECT_EQ(Held("CardExp1"), 13);
  EXPECT_EQ(Held("Gold"), gold - 3 * product->CurrencyValue);
}

}  // namespace

// What the card screens grow is what the next battle's player is made of: the deck's first card is the one grown.
TEST_F(CardGrowth, TheNextBattleCountsTheCardAtItsNewLevelAndBreakthrough) {
  // Starts a battle on the same outpost dungeon each time, so that two results differ by what was
  // done to the card in between.
  const auto battleUser = [&] {
    Ref<BattleUser> player;
    RunAsFunction([&](CloudCall& call) {
      const auto dungeon = MasterTable::Instance().MasterOutpostDungeon[0];
      BattlePlan plan{.mod = "Outpost"};
      plan.SetStages(dungeon->Stage, dungeon->HealthDelta, dungeon->AttackDelta);
      player = StartBattle(call, plan)->User;
    });
    return player;
  };
  // The comparisons mean nothing unless the grown card is in the deck that fights.
  ASSERT_TRUE(BootedUser()->BattleSetting[0]->CardList.Contains(card->ID));
  const Ref<BattleUser> before = battleUser();
  ASSERT_EQ(Enchant({10, 0, 0, 0}).error, "");
  const Ref<BattleUser> enchanted = battleUser();
  EXPECT_GT(enchanted->maxHP, before->maxHP);

  ASSERT_EQ(Grow("BreakThrough", "BTLevel", 0).error, "");
  // Called for its effect on card, whose btExp the next Feed sends.
  Now();
  ASSERT_EQ(Feed({0, 0, 1, 0}).error, "");
  EXPECT_GE(Now()->BTAddLevel, 1);
  EXPECT_GT(battleUser()->maxHP, enchanted->maxHP);
}
