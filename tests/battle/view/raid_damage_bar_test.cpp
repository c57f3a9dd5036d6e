/*
 * Applies raid records to one damage bar and reads back its labels, fill and colours. The fixture
 * gives the rules host the user "me" before it shows the bar; Apply then takes a zero-based rank,
 * a record and the raid's total damage.
 */
#include "battle/view/widgets/raid_damage_bar.h"

#include "data/master/master_fixture.h"
#include "data/player/raid_records.h"
#include "data/player/user_info.h"
#include "platform/widgets/controls.h"
#include "platform/widgets/label.h"
#include "platform/widgets/sprite.h"
#include "ui/screen_fixture.h"

namespace {

class RaidDamageBarTest : public ScreenTest {
 protected:
  RaidDamageBarTest() {
    rules.user = user;
    user->objectId = "me";
    row = Show<RaidDamageBar>(R"(<Use template="Battle/RaidDamageBar"/>)");
  }

  Ref<UserRaidRecord> Record(std::string nickname, double damage, std::string objectId) {
    const auto record = New<UserRaidRecord>();
    record->Nickname = std::move(nickname);
    record->AccDamage = damage;
    record->GameUserObjectID = std::move(objectId);
    return record;
  }

  TestRulesHost rules;
  Handle<RaidDamageBar> row;
};

TEST_F(RaidDamageBarTest, ShowsRankNameDamageAndShare) {
  struct Case {
    int rank;
    double damage, total;
    std::string objectId, name, shown;
    float share;
    bool mine;
  };
  // The share is damage over total, 1,234,567.8 of 2,469,135.6 being 0.5, and a total of 0 gives
  // an empty bar. The three records have the same nickname, so the green of the player's own row
  // must come from the object ID.
  for (const Case& c :
       {Case{0, 1234567.8, 2469135.6, "me", "1. Brisa", "1,234,568", 0.5f, true},
        Case{3, 10, 0, "other", "4. Brisa", "10", 0, false}, Case{1, 99, 99, "other", "2. Brisa", "99", 1, false}}) {
    row->Apply(c.rank, Record("Brisa", c.damage, c.objectId), c.total);
    EXPECT_EQ(row->UserName->GetText(), c.name);
    EXPECT_EQ(row->TotalDamage->GetText(), c.shown);
    EXPECT_FLOAT_EQ(row->Bar->GetValue(), c.share) << c.name;
    const Color shade = c.mine ? Color{0, 1, 0, 1} : Color{1, 1, 1, 1};
    EXPECT_EQ(row->UserName->GetColor(), shade) << c.name;
    EXPECT_EQ(row->TotalDamage->GetColor(), shade) << c.name;
    EXPECT_EQ(row->Bar->foreground->GetColor(), row->colors[c.rank % row->colors.Count()]) << c.name;
  }
  Shot("raid-damage-bar");
}

TEST_F(RaidDamageBarTest, ColoursRepeatDownTheRankingAndNoneLeaveTheBar) {
  row->colors = {Color{1, 0, 0, 1}, Color{0, 0, 1, 1}, Color{0, 1, 1, 1}};
  // Rank 3 with three colours: 3 % 3 is 0, so the first comes round again.
  row->Apply(3, Record("Kael", 1, "other"), 2);
  EXPECT_EQ(row->Bar->foreground->GetColor(), row->colors[0]);
  row->colors.Clear();
  // With no colours there is no index to take, and the bar keeps the red it had.
  row->Apply(1, Record("Kael", 1, "other"), 2);
  EXPECT_EQ(row->Bar->foreground->GetColor(), (Color{1, 0, 0, 1}));
}

}  // namespace
