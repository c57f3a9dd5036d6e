/*
 * Raises a card's skill through CardSkillEnchant and reads the player back to see what was kept.
 * Both tests first set gold and grade inside a server call, since the outcome depends on them, and
 * then check the stored card and gold. The fixture runs on the source tree's own content, so the
 * price is asked of the master table and not written here as a number.
 */
#include "battle/model/card_info.h"
#include "core/record_copy.h"
#include "data/master/master_table.h"
#include "data/player/user_info.h"
#include "server/calls/cloud_call.h"
#include "server/service_fixture.h"

namespace {

class CardFunctions : public ServiceTest {
 protected:
  CardFunctions() : ServiceTest(Paths::SourceDir() + "/content") {}
};

TEST_F(CardFunctions, ASkillRisesForGoldAsFarAsTheGradeAllows) {
  RunAsFunction([](CloudCall& call) {
    call.user()->Gold = 100000;
    call.user()->allCards[0]->Grade = 1;
  });
  const int cardID = BootedUser()->allCards[0]->ID;
  const auto upgrade = [&](int number) {
    return Call("CardSkillEnchant", {{"UserCardID", cardID}, {"SkillIndex", number}});
  };
  EXPECT_EQ(upgrade(1).error, "");
  // Skill 1 is refused the second time, since grade 1 lets it rise only once; the other numbers
  // are refused as well.
  for (const int refused : {1, 3, 0, 4}) EXPECT_NE(upgrade(refused).error, "") << refused;
  EXPECT_EQ(BootedUser()->GetCardInfo(cardID)->SkillLevel1, 2);
  // One price is gone: the four refusals charged nothing.
  EXPECT_EQ(BootedUser()->Gold, 100000 - MasterTable::Instance().GetSkillEnchantPrice(1, 0));
}

// The answer carries the raised card; the same press sent again after its answer was lost raises and charges nothing
// more, and a press that names a level the card has left is refused.
TEST_F(CardFunctions, ARaisedSkillAnswersItsCardAndARepeatIsNotChargedTwice) {
  RunAsFunction([](CloudCall& call) {
    call.user()->Gold = 100000;
    call.user()->allCards[0]->Grade = 2;
  });
  // Read before the press and not refreshed, so card->SkillLevel1 stays the old level that the
  // checks below count from.
  const Ref<CardInfo> card = BootedUser()->allCards[0];
  const Dict params{{"UserCardID", card->ID}, {"SkillIndex", 1}, {"SkillLevel", card->SkillLevel1}};
  const auto first = Press("raise", "CardSkillEnchant", params);
  ASSERT_EQ(first.error, "");
  // An answer without a stored card record gives -1, which fails the comparison instead of reading
  // through a null.
  const auto answeredLevel = [](const ServiceTest::Answer& answer) {
    const auto stored = answer.result["UserCardInfo"].RecordIf<StoredObject>();
    return stored ? stored->values["SkillLevel1"] : Value(-1);
  };
  EXPECT_EQ(answeredLevel(first), Value(card->SkillLevel1 + 1));
  const int gold = BootedUser()->Gold;

  const auto again = Press("raise", "CardSkillEnchant", params);
  EXPECT_EQ(again.error, "");
  EXPECT_EQ(answeredLevel(again), Value(card->SkillLevel1 + 1));
  EXPECT_EQ(BootedUser()->Gold, gold) << "charged once";
  EXPECT_EQ(BootedUser()->GetCardInfo(card->ID)->SkillLevel1, card->SkillLevel1 + 1) << "raised once";
  EXPECT_EQ(Call("CardSkillEnchant", params).error, "CARD_CHANGED") << "a new press from a screen behind the card";
  // A level above the stored one is refused too: the card is at the old level + 1 and this names
  // the old level + 5, so the check is not just for levels left behind.
  Dict ahead = params;
  ahead.Set("SkillLevel", card->SkillLevel1 + 5);
  EXPECT_EQ(Call("CardSkillEnchant", ahead).error, "CARD_CHANGED");
}

}  // namespace
