#include "battle/model/card_info.h"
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
  for (const int refused : {1, 3, 0, 4}) EXPECT_NE(upgrade(refused).error, "") << refused;
  EXPECT_EQ(BootedUser()->GetCardInfo(cardID)->SkillLevel1, 2);
  EXPECT_EQ(BootedUser()->Gold, 100000 - MasterTable::Instance().GetSkillEnchantPrice(1, 0));
}

}  // namespace
