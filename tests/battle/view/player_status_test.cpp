#include "battle/model/battle_user.h"
#include "battle/model/card_info_in_battle.h"
#include "battle/model/user_buff.h"
#include "battle/view/game_view_fixture.h"
#include "battle/view/widgets/user_buff_icon.h"
#include "battle/view/widgets/user_info_viewer.h"
#include "core/json_binding.h"
#include "data/master/master_skill.h"
#include "data/master/master_table.h"

namespace {

// A skill that every card carries and that fires as an attack starts: it changes the player's life.
struct StartOfAttackSkill {
  const char* what;
  const char* userMagic;
  double param1;
};

const StartOfAttackSkill kSkills[] = {
    {"SpendsHitPoints", "SpendHP", 0.1},
    {"RaisesTheMaximum", "MaxHPChange", 0.5},
    {"TurnsHitPointsIntoAShield", "CurrentHPToShield", 0.2},
};

void PrintTo(const StartOfAttackSkill& skill, std::ostream* out) { *out << skill.userMagic; }

void TeachEveryCard(const Ref<BattleSnapShot>& dealt, const StartOfAttackSkill& skill) {
  auto& skills = MasterTable::Instance().MasterSkill;
  const auto row = New<MasterSkill>();
  Util::ReadJson(Format(R"({{"CardMagic": "None", "MonMagic": "None", "UserMagic": "{0}", "DungeonMagic": "None",
      "CardTarget": "None", "MonTarget": "None", "ActivateTiming": "BeforeSkillCheck", "ActivateCondition": "Always",
      "Param1Mod": "None", "Param2Mod": "None", "Param1": [{1}], "Param2": [0], "MaxLv": 1}})",
                        skill.userMagic, skill.param1),
                 *row);
  row->ID = skills.Count();
  row->Enabled = true;
  skills.Add(row);
  for (const Ref<CardInfoInBattle> card : dealt->User->cardinfos) card->GiveSKill(row->ID, 1);
}

}  // namespace

// After every tree the screen works out on a copy of the battle the skills that act with no leader, by the pass that
// starts an attack. That pass fires the skill on the copy; the player's status must still show the battle itself.
class PlayerStatusTest : public GameViewTest, public testing::WithParamInterface<StartOfAttackSkill> {
 protected:
  PlayerStatusTest()
      : GameViewTest(7, 5, [](const Ref<BattleSnapShot>& dealt) { TeachEveryCard(dealt, GetParam()); }) {}

  void ExpectStatusOfTheBattle(const std::string& when) {
    const Ref<BattleUser> player = master->User();
    const Handle<UserInfoViewer> status = view->userInfo;
    EXPECT_EQ(status->currentHP, player->currentHP) << when;
    EXPECT_EQ(status->maxHP, player->maxHP) << when;
    EXPECT_EQ(status->shield, player->GetShieldValue()) << when;
    const int shownIcons = status->userBuffTable->GetNode()->GetAllInChildren<UserBuffIcon>().Count(
        [](const Handle<UserBuffIcon>& icon) { return icon->IsActiveInScene(); });
    EXPECT_EQ(shownIcons, player->userBuffList.Count([](const Ref<UserBuff>& buff) { return buff->showIcon; })) << when;
  }
};

TEST_P(PlayerStatusTest, ThePreviewOfTheSkillsLeavesThePlayersLifeAsTheBattleHasIt) {
  ExpectStatusOfTheBattle("after the start");
  Act("Attack", 1);
  ExpectStatusOfTheBattle("after an attack, which fired the skill for real");
}

INSTANTIATE_TEST_SUITE_P(Skills, PlayerStatusTest, testing::ValuesIn(kSkills),
                         [](const testing::TestParamInfo<StartOfAttackSkill>& info) { return info.param.what; });
