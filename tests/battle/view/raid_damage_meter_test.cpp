/*
 * Shows a raid damage meter for a list of records and follows its ranking as the player's hits
 * come in. Initialize orders the records by damage and shows the meter. OnUserAttack adds a hit to
 * the player's own row and orders the rows again, while SetLocalUserDamage changes the sum without
 * redrawing.
 */
#include "battle/view/widgets/raid_damage_meter.h"

#include "data/master/master_fixture.h"
#include "data/player/user_info.h"
#include "platform/widgets/label.h"
#include "ui/screen_fixture.h"

namespace {

class RaidDamageMeterTest : public ScreenTest {
 protected:
  RaidDamageMeterTest() {
    rules.user = user;
    user->objectId = "me";
    user->Nickname = "Me#1";
    // The plate starts inactive, which is what makes the meter ignore hits until Initialize shows
    // it.
    meter = Show<RaidDamageMeter>(R"(
      <Plate component="RaidDamageMeter" style="panel" size="252 148" active="false">
        <ScrollView anchor="fill 6" movement="Vertical" showBar="false">
          <Column id="Grid" anchor="top-fill" gap="2"><Use template="Battle/RaidDamageBar" id="Bar"/></Column>
        </ScrollView>
      </Plate>)");
  }

  static Ref<UserRaidRecord> Record(std::string nickname, double damage, std::string objectId) {
    const auto record = New<UserRaidRecord>();
    record->Nickname = std::move(nickname);
    record->AccDamage = damage;
    record->GameUserObjectID = std::move(objectId);
    return record;
  }

  List<std::string> Rows() const {
    return meter->Bars.Select([](const Handle<RaidDamageBar>& row) { return row->UserName->GetText(); });
  }

  TestRulesHost rules;
  Handle<RaidDamageMeter> meter;
};

TEST_F(RaidDamageMeterTest, ThePlayerJoinsAtTheBottomAndClimbsWithEachHitOnACopyOfTheRaid) {
  const auto detail = New<RaidDetailInfo>();
  detail->records = {Record("Wren", 300, "wren"), Record("Bramble", 900, "bramble"), Record("Me#1", 100, "me")};
  meter->OnUserAttack(50);
  EXPECT_TRUE(meter->Bars.Empty()) << "a hidden meter ignores blows";

  meter->Initialize(detail);
  EXPECT_TRUE(meter->IsActive());
  EXPECT_EQ(Rows(), (List<std::string>{"1. Bramble", "2. Wren", "3. Me#1"}));
  // The raid's 100 and this 150 make 250, still under Wren's 300; the next 250 make 500 and lift
  // the player past. The early blow of 50 is not in the sum.
  meter->OnUserAttack(150);
  EXPECT_EQ(Rows(), (List<std::string>{"1. Bramble", "2. Wren", "3. Me#1"}));
  meter->OnUserAttack(250);
  EXPECT_EQ(Rows(), (List<std::string>{"1. Bramble", "2. Me#1", "3. Wren"}));
  EXPECT_EQ(meter->Bars[1]->TotalDamage->GetText(), "500") << "the raid's damage before the battle and each hit since";
  EXPECT_EQ(detail->records[2]->AccDamage, 100) << "the cache is never changed";

  // A rebuild puts the battle's damage in place of the hits counted so far; the board shows it with the next hit.
  meter->SetLocalUserDamage(900);
  EXPECT_EQ(meter->Bars[1]->TotalDamage->GetText(), "500");
  // The 100 from before the battle, the 900 just set and this hit of 100 make 1,100, which passes
  // Bramble's 900.
  meter->OnUserAttack(100);
  EXPECT_EQ(Rows(), (List<std::string>{"1. Me#1", "2. Bramble", "3. Wren"}));
  EXPECT_EQ(meter->Bars[0]->TotalDamage->GetText(), "1,100");
  Shot("raid-damage-meter");
}

TEST_F(RaidDamageMeterTest, ARaidWithNoDamageYetShowsEmptyBars) {
  const auto detail = New<RaidDetailInfo>();
  detail->records = {Record("Wren", 0, "wren"), Record("Me#1", 0, "me")};
  meter->Initialize(detail);
  ASSERT_EQ(meter->Bars.Count(), 2);
  // The raid's total is 0 here, so plain division would give 0 / 0; the bar must read 0.
  for (const auto& row : meter->Bars) EXPECT_EQ(row->Bar->GetValue(), 0);
}

}  // namespace
