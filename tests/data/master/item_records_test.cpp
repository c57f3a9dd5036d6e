#include "record_test_helpers.h"

namespace {

class ItemRecordsTest : public MasterRecordTest {
 protected:
  void GiveRune(const std::string& objectId, int masterID, int count = 0) {
    auto rune = New<RuneInfo>();
    rune->objectId = objectId;
    rune->MasterID = masterID;
    rune->Count = count;
    user->allRunes.Add(rune);
  }

  std::string RunesFor(std::string_view setJson) {
    return Text::Join(ReadRow<MasterRuneCombination>(setJson)->GetEquipableRuneInfos(user).Select(&RuneInfo::objectId),
                      " ");
  }
};

TEST_F(ItemRecordsTest, AbilitiesScaleWithThePlayerOrWithTheEquipment) {
  SetTexts({{"SKTP_IncreaseHth", "{0}: {1} {2} {6}"},
            {"EQUIP_SKTP_ACT_IncreaseHth", "{1} {2} {7}"},
            {"SCNDT_Fire", "fire "},
            {"SCNDT_Sword", "swords"}});
  const auto rune = ReadRow<RuneAbility>(R"({"Target": "Fire,Sword", "Magic": "IncreaseHth", "ActivateTiming": "None",
    "Param1": 2.5, "Param1Mod": "MOD_USER_LEVEL", "Param2": 9})");
  EXPECT_EQ(rune->GetDesc(), "fire swords: 2.5 9 ");
  EXPECT_EQ(rune->GetDesc(3, 2), "fire swords: 7 4 12");

  const auto equipment = ReadRow<EquipAbility>(R"({"Magic": "IncreaseHth", "ActivateTiming": "Turn", "Param1": 1.5,
    "Param1Mod": "MOD_ITEM_LEVEL", "Param2": 9})");
  EXPECT_EQ(equipment->GetDesc(4, 2), "6 9 15");
}

TEST_F(ItemRecordsTest, EquipmentDescribesItsSetBonus) {
  SetTexts({{"SET_EQUIP_REQ_TEXT", "With {0}:"}});
  InstallRows("MasterEquipment", R"([
    {"Abilities": [{"Magic": "A"}], "SetEquipInfo": {"RequiredBaseType": 2, "Abilities": [{"Magic": "B"}]}},
    {"Name": "Helm", "BaseType": 2}])");
  EXPECT_EQ(store.MasterEquipment[0]->GetDesc(), "EQUIP_SKTP_A\n\n[58FD21]With Helm:\nEQUIP_SKTP_B");
}

TEST_F(ItemRecordsTest, ASetByTypeTakesTheStrongestRunes) {
  InstallRows(
      "MasterRune",
      R"([{"ID": 0, "Enabled": true, "Type": 1, "ReqLv": 60}, {"ID": 1, "Enabled": true, "Type": 1, "Tier": 1}])");
  GiveRune("weak", 0);
  GiveRune("strong", 1);
  const std::string set = R"({"TypeCombination": [1, 1, 1], "Combination": [0]})";
  EXPECT_EQ(RunesFor(set), "strong weak");
  EXPECT_FALSE(ReadRow<MasterRuneCombination>(set)->IsEquippable(user));

  user->RuneCollection = Util::MakeBitArray({1});
  EXPECT_EQ(RunesFor(set), "strong Collection1 Collection1");
  EXPECT_TRUE(ReadRow<MasterRuneCombination>(set)->IsEquippable(user));
}

TEST_F(ItemRecordsTest, ASetByRuneUsesEachCopyOnce) {
  InstallRows("MasterRune", R"([{"ID": 0}, {"ID": 1, "UseCount": 1}])");
  GiveRune("new", 0);
  GiveRune("old", 0);
  user->allRunes[0]->createdAt = DateTime(2024, 1, 1);
  GiveRune("stack", 1, 2);
  EXPECT_EQ(RunesFor(R"({"Combination": [0, 0, 0]})"), "old new");
  EXPECT_EQ(RunesFor(R"({"Combination": [1, 1, 1]})"), "stack stack");
  user->RuneCollection = Util::MakeBitArray({0});
  EXPECT_EQ(RunesFor(R"({"Combination": [0, 0]})"), "Collection0 Collection0");
}

TEST_F(ItemRecordsTest, ArtifactDescriptionsAskASampleOfTheirClass) {
  SetTexts({{"One", "{0}"}, {"Three", "{0} {1} {2}"}});
  EXPECT_EQ(ReadRow<MasterLabArtifact>(R"({"Desc": "One", "Type": "Artifact", "Value": 3})")->GetDesc(), "3");
  EXPECT_EQ(ReadRow<MasterLabArtifact>(R"({"Desc": "One", "Type": "UserInfo", "Value": 3})")->GetDesc(), "{0}");
  const auto stacked =
      ReadRow<MasterGuildBattleArtifact>(R"({"Desc": "Three", "Type": "GuildBattleArtifact", "Value": 3,
    "ExtraParams": {"Stack": 2}, "Extension": [{"Type": "GuildBattleArtifactExtension", "Timing": "Start"}]})");
  EXPECT_EQ(stacked->GetDesc(), "6 1 0");
}

}  // namespace
