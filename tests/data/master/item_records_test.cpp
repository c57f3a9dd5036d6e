/*
 * Checks the descriptions of runes, equipment and artifacts, the choice of runes for a set, and
 * the odds of a rune summon. Descriptions fill a localized text with parameters scaled by the
 * arguments of GetDesc. Sets are filled from the user's runes and rune collection, so the tests
 * give runes first and then read a combination row. The summon test installs chances and runes
 * together, because its groups depend on both tables.
 */
#include "data/master/gacha_shop_price.h"
#include "data/master/master_rune.h"
#include "record_test_helpers.h"

namespace {

class ItemRecordsTest : public MasterRecordTest {
 protected:
  // The objectId tells copies of one MasterID apart in the results. Runes are appended, so
  // allRunes keeps the order in which they were given.
  void GiveRune(const std::string& objectId, int masterID, int count = 0) {
    auto rune = New<RuneInfo>();
    rune->objectId = objectId;
    rune->MasterID = masterID;
    rune->Count = count;
    user->allRunes.Add(rune);
  }

  // Joins the chosen objectIds into one text, so a comparison checks their order, repeats and
  // unfilled places at once.
  std::string RunesFor(std::string_view setJson) {
    return Text::Join(ReadRow<MasterRuneCombination>(setJson)->GetEquipableRuneInfos(user).Select(&RuneInfo::objectId),
                      " ");
  }
};

TEST_F(ItemRecordsTest, AbilitiesScaleWithThePlayerOrWithTheEquipment) {
  // The two Target texts are joined without a separator; the space between them belongs to "fire
  // ".
  SetTexts({{"SKTP_IncreaseHth", "{0}: {1} {2} {6}"},
            {"EQUIP_SKTP_ACT_IncreaseHth", "{1} {2} {7}"},
            {"SCNDT_Fire", "fire "},
            {"SCNDT_Sword", "swords"}});
  const auto rune = ReadRow<RuneAbility>(R"({"Target": "Fire,Sword", "Magic": "IncreaseHth", "ActivateTiming": "None",
    "Param1": 2.5, "Param1Mod": "MOD_USER_LEVEL", "Param2": 9})");
  EXPECT_EQ(rune->GetDesc(), "fire swords: 2.5 9 ");
  // Param1 grows with the first argument, 2.5 * 3 = 7.5, and Param2 is divided by the second, 9 /
  // 2 = 4.5. Both are shown rounded down, but the sum is made before rounding: 12, not 11.
  EXPECT_EQ(rune->GetDesc(3, 2), "fire swords: 7 4 12");

  const auto equipment = ReadRow<EquipAbility>(R"({"Magic": "IncreaseHth", "ActivateTiming": "Turn", "Param1": 1.5,
    "Param1Mod": "MOD_ITEM_LEVEL", "Param2": 9})");
  // Equipment scales Param1 by the item level, 1.5 * 4 = 6, and leaves Param2 at 9 whatever the
  // second argument is. An ActivateTiming other than None selects the ACT text.
  EXPECT_EQ(equipment->GetDesc(4, 2), "6 9 15");
}

TEST_F(ItemRecordsTest, EquipmentDescribesItsSetBonus) {
  SetTexts({{"SET_EQUIP_REQ_TEXT", "With {0}:"}});
  // The heading names the required piece by finding the equipment whose BaseType is 2. The
  // abilities have no texts, so their keys appear in the description.
  InstallRows("MasterEquipment", R"([
    {"Abilities": [{"Magic": "A"}], "SetEquipInfo": {"RequiredBaseType": 2, "Abilities": [{"Magic": "B"}]}},
    {"Name": "Helm", "BaseType": 2}])");
  EXPECT_EQ(store.MasterEquipment[0]->GetDesc(), "EQUIP_SKTP_A\n\n[58FD21]With Helm:\nEQUIP_SKTP_B");
}

TEST_F(ItemRecordsTest, ASetByTypeTakesTheStrongestRunes) {
  // A higher tier outranks a higher ReqLv, so rune 1 comes first although it was given last.
  InstallRows(
      "MasterRune",
      R"([{"ID": 0, "Enabled": true, "Type": 1, "ReqLv": 60}, {"ID": 1, "Enabled": true, "Type": 1, "Tier": 1}])");
  GiveRune("weak", 0);
  GiveRune("strong", 1);
  // TypeCombination decides when both lists are filled; going by Combination would pick rune 0
  // alone.
  const std::string set = R"({"TypeCombination": [1, 1, 1], "Combination": [0]})";
  EXPECT_EQ(RunesFor(set), "strong weak");
  // Two runes for three places: the list returns what there is, but the set cannot be equipped.
  EXPECT_FALSE(ReadRow<MasterRuneCombination>(set)->IsEquippable(user));

  // A collected rune can fill any number of places. It goes after the owned copy of the same rune
  // and before the weaker one.
  user->RuneCollection = Util::MakeBitArray({1});
  EXPECT_EQ(RunesFor(set), "strong Collection1 Collection1");
  EXPECT_TRUE(ReadRow<MasterRuneCombination>(set)->IsEquippable(user));
}

TEST_F(ItemRecordsTest, ASetByRuneUsesEachCopyOnce) {
  InstallRows("MasterRune", R"([{"ID": 0}, {"ID": 1, "UseCount": 1}])");
  GiveRune("new", 0);
  GiveRune("old", 0);
  // The other copy keeps the default time, which is earlier than 2024, so it counts as the older
  // and is used first.
  user->allRunes[0]->createdAt = DateTime(2024, 1, 1);
  GiveRune("stack", 1, 2);
  EXPECT_EQ(RunesFor(R"({"Combination": [0, 0, 0]})"), "old new");
  // With UseCount 1 a stack of two fills two places, and the third stays empty.
  EXPECT_EQ(RunesFor(R"({"Combination": [1, 1, 1]})"), "stack stack");
  // For a set that names its runes the collection takes the places of the owned copies, which are
  // left unused.
  user->RuneCollection = Util::MakeBitArray({0});
  EXPECT_EQ(RunesFor(R"({"Combination": [0, 0]})"), "Collection0 Collection0");
}

TEST_F(ItemRecordsTest, ArtifactDescriptionsAskASampleOfTheirClass) {
  SetTexts({{"One", "{0}"}, {"Three", "{0} {1} {2}"}});
  EXPECT_EQ(ReadRow<MasterLabArtifact>(R"({"Desc": "One", "Type": "Artifact", "Value": 3})")->GetDesc(), "3");
  // UserInfo is not an artifact class, so there is no sample to ask and the placeholder stays
  // unfilled.
  EXPECT_EQ(ReadRow<MasterLabArtifact>(R"({"Desc": "One", "Type": "UserInfo", "Value": 3})")->GetDesc(), "{0}");
  const auto stacked =
      ReadRow<MasterGuildBattleArtifact>(R"({"Desc": "Three", "Type": "GuildBattleArtifact", "Value": 3,
    "ExtraParams": {"Stack": 2}, "Extension": [{"Type": "GuildBattleArtifactExtension", "Timing": "Start"}]})");
  // The value is multiplied by the stack: 3 * 2 = 6.
  EXPECT_EQ(stacked->GetDesc(), "6 1 0");
}

}  // namespace

// A rune summon's odds: each tier's ordinary share is split evenly among its requirement levels however many runes
// stand at each, and every experience rune takes its tier's chance times the experience share.
TEST_F(ItemRecordsTest, ARuneSummonSharesATierAmongItsLevelsAndGivesEachExperienceRuneItsOwnChance) {
  // Tier 3 has a chance of 0, so its rune 10 must not be listed.
  InstallRows("GachaChance", R"([{"ID": 0, "Type": "Runes", "Tier": 0, "Chance": 60, "Enabled": true},
      {"ID": 1, "Type": "Runes", "Tier": 1, "Chance": 30, "Enabled": true},
      {"ID": 2, "Type": "Runes", "Tier": 2, "Chance": 10, "Enabled": true},
      {"ID": 3, "Type": "Runes", "Tier": 3, "Chance": 0, "Enabled": true}])");
  // Runes 0 and 2 share level 5 and so one share. Rune 4 sits on the highest level and is kept,
  // while 5 is above it and 6 is not gachable. Type 6 marks the experience runes 8 and 9. Rune 11
  // is disabled and has the tier and level of rune 7, so listing it adds a name without changing
  // the group's chance.
  InstallRows("MasterRune", R"([{"ID": 0, "Tier": 0, "ReqLv": 5, "Gachable": true, "Enabled": true},
      {"ID": 1, "Tier": 0, "ReqLv": 10, "Gachable": true, "Enabled": true},
      {"ID": 2, "Tier": 0, "ReqLv": 5, "Gachable": true, "Enabled": true},
      {"ID": 3, "Tier": 0, "ReqLv": 15, "Gachable": true, "Enabled": true},
      {"ID": 4, "Tier": 0, "ReqLv": 20, "Gachable": true, "Enabled": true},
      {"ID": 5, "Tier": 0, "ReqLv": 25, "Gachable": true, "Enabled": true},
      {"ID": 6, "Tier": 0, "ReqLv": 10, "Gachable": false, "Enabled": true},
      {"ID": 7, "Tier": 1, "ReqLv": 1, "Gachable": true, "Enabled": true},
      {"ID": 8, "Tier": 0, "ReqLv": 1, "Type": 6, "Gachable": true, "Enabled": true},
      {"ID": 9, "Tier": 2, "ReqLv": 1, "Type": 6, "Gachable": true, "Enabled": true},
      {"ID": 10, "Tier": 3, "ReqLv": 1, "Gachable": true, "Enabled": true},
      {"ID": 11, "Tier": 1, "ReqLv": 1, "Gachable": true, "Enabled": false}])");
  const auto gacha = ReadRow<RuneGacha>(R"({"ChanceType": "Runes", "ExpRuneChance": 0.1, "MinLevel": 10,
      "MaxLevel": 20})");
  // Writes a group as tier/level, a mark for experience, the chance and the rune IDs, so one list
  // comparison covers order, odds and members. The percent format multiplies the fraction by 100.
  const auto shown = [&](bool withDisabled) {
    List<std::string> groups;
    for (const RuneGachaOdds::Group& group : RuneGachaOdds::Groups(*gacha, withDisabled)) {
      groups.Add(
          Format("{0}/{1}{2} {3:0.###%}: {4}", group.tier, group.level, group.experience ? " exp" : "", group.chance,
                 Text::Join(group.runes.Select([](const auto& rune) { return std::to_string(rune->ID); }), " ")));
    }
    return groups;
  };
  // Tier 1 has no experience rune and tier 2 no ordinary one, so what is listed holds 88% and each chance is a share
  // of that: 13.5%, 27%, 6% and 1% of 88%.
  EXPECT_EQ(shown(false),
            (List<std::string>{"0/5 15.341%: 0 2", "0/10 15.341%: 1", "0/15 15.341%: 3", "0/20 15.341%: 4",
                               "1/1 30.682%: 7", "0/1 exp 6.818%: 8", "2/1 exp 1.136%: 9"}))
      << "below the summon's lowest level is listed too; the highest, gachable and a tier the odds end before hold";
  // The odds pop-up lists a disabled rune with the others of its group.
  EXPECT_EQ(shown(true)[4], "1/1 30.682%: 7 11");
}
