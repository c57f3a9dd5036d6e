// IDs that name a row of another table, and rewards, which name one by their kind.

#include "dev/data_check/row_check.h"

namespace {

struct Link {
  std::string_view table;
  std::string_view path;
  std::string_view target;
  bool optional = false;  // a negative ID stands for none
};

constexpr Link kLinks[] = {
    {"ConstValue", "StartUserCards", "MasterCard"},
    {"MasterCard", "Skill1", "MasterSkill"},
    {"MasterCard", "Skill2", "MasterSkill"},
    {"MasterCard", "Skill3", "MasterSkill"},
    {"MasterCard", "EvolveConditions", "EvolveCondition"},
    {"MasterCard", "TrEvolveConditions", "EvolveCondition"},
    {"MasterCard", "CharacterID", "Character"},
    {"MasterCard", "MasterDustID", "MasterDust"},
    {"MasterCard", "HeroPieceShareCardID", "MasterCard", true},
    {"MasterSkill", "SubSkillIDs", "MasterSkill"},
    {"MasterSkill", "ChildSkill", "MasterSkill", true},
    {"MasterMonster", "Skill", "MasterMonsterSkill"},
    {"MasterMonster", "CharacterID", "Character"},
    {"MasterMonster", "DropCardPieceID", "MasterCard", true},
    {"MasterMonster", "Skills.Do.MasterMonsterID", "MasterMonster", true},
    {"MasterMonster", "Skills.Do.MasterMonsterIDs", "MasterMonster"},
    {"MasterMonster", "Pattern.SkillGroups.Skills.Do.MasterMonsterID", "MasterMonster", true},
    {"MasterMonster", "Pattern.SkillGroups.Skills.Do.MasterMonsterIDs", "MasterMonster"},
    {"MasterOutpost", "Dungeons", "MasterOutpostDungeon"},
    {"MasterOutpost", "BossID", "MasterMonster"},
    {"MasterOutpost", "HardLevelBuffs.BuffList", "MasterOutpostBuff"},
    {"MasterOutpostDungeon", "OutpostID", "MasterOutpost"},
    {"MasterOutpostDungeon", "Stage", "MasterMonster"},
    {"MasterHardOutpost", "ReqOutpostID", "MasterOutpost"},
    {"MasterWorldMapToken", "OverrideOC", "OpenCondition", true},
    {"FriendCardEvent", "MasterCardID", "MasterCard"},
    {"MasterRuneCombination", "Combination", "MasterRune"},
    {"MasterEquipment", "UpgradeTo", "MasterEquipment", true},
    {"MasterTokenShop", "SlotIDs", "MasterTokenShopSlot"},
    {"MasterTokenShopSlot", "ProductIds", "MasterTokenShopProduct"},
    {"MasterEventShop", "KingdomShopItemIDs", "KingdomShop"},
};

// The kinds of reward whose value is an ID. Any other kind is known by its text.
const Map<std::string, std::string> kRewardTables = {
    {"Card", "MasterCard"},         {"Rune", "MasterRune"}, {"Equipment", "MasterEquipment"},
    {"CardBack", "MasterCardBack"}, {"UISkin", "UISkin"},   {"CardSkin", "MasterCardSkin"},
};

void CheckReward(const RowCheck& check, const Value& reward, const std::string& field) {
  const std::string kind = reward["RewardType"].ToString();
  if (const std::string* table = kRewardTables.Find(kind)) {
    check.RequireRow(field, *table, reward["RewardValue"].As<int>());
  } else if (kind == "CardPiece" || kind == "HeroPiece") {
    check.RequireRow(field, "MasterCard", reward["Extra"].As<int>());
  } else if (!reward.Contains("Extra")) {
    check.RequireText(field, kind);
  }
}

void CheckRewardsIn(const RowCheck& check, const Value& value, const std::string& field) {
  if (value.IsList()) {
    for (const Value& element : value.AsList()) CheckRewardsIn(check, element, field);
  } else if (value.IsMap() && value.Contains("RewardType") && value.Contains("RewardValue")) {
    CheckReward(check, value, field);
  } else if (value.IsMap()) {
    for (const auto& [name, inner] : value.AsMap()) CheckRewardsIn(check, inner, name);
  }
}

}  // namespace

void CheckLinks(const RowCheck& check) {
  const auto follow = [&](std::string_view path, std::string_view target, bool optional) {
    for (const Value& id : check.At(path)) {
      if (!optional || id.To<int>() >= 0) check.RequireRow(path, target, id.To<int>());
    }
  };
  for (const Link& link : kLinks) {
    if (link.table == check.table) follow(link.path, link.target, link.optional);
  }

  // These two mean a row only for some values of another field.
  if (check.table == "MasterMonsterSkill" && (check.Text("Type") == "Summon" || check.Text("Type") == "SummonCall")) {
    follow("Param1", "MasterMonster", true);
    follow("ArrayParam", "MasterMonster", false);
  }
  if (check.table == "MasterWorldMapToken" && check.Text("Mod") == "Outpost") follow("ModID", "MasterOutpost", true);

  CheckRewardsIn(check, check.row, "");
}
