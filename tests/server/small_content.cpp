/*
 * Writes a small set of content files into a temporary folder for a server to load. The
 * constructor builds the cards and masteries in code, so that they follow the enums, and spells
 * out the other tables as text. Each file goes through Write, which also lets a test replace one
 * later. Many tables refer to a row by its position, so the order of rows matters.
 */
#include "server/small_content.h"

#include "battle/model/card_info.h"
#include "data/master/master_card_combination.h"

SmallContent::SmallContent() {
  List<Dict> cards;
  List<int> starters;
  // Slots run downwards, so card 0 fits the last slot and the last starter fits slot 0.
  for (int slot = DECK_SLOT_COUNT - 1; slot >= 0; --slot) {
    // The count before the row is added is the index the row will get, so the starters become 0,
    // 1, 2 and so on.
    starters.Add(cards.Count());
    // Each card the hero of a character of its own, as in the game's content.
    cards.Add({{"Element", EnumName(static_cast<CardAttribute>(slot / JOB_COUNT))},
               {"Job", EnumName(static_cast<Job>(slot % JOB_COUNT))},
               {"CharacterID", cards.Count()}});
  }
  // Added after the loop, so it is left out of the starting deck.
  cards.Add({{"Element", "Fire"}, {"Job", "Knight"}, {"HeroPiece", 5}, {"CharacterID", cards.Count()}});
  Write("master/MasterCard.json", R"({'Defaults': {'Tier': 1, 'Cost': 1, 'MaxLv': 99, 'LvLimit': [20], 'MinSTR': 100,
      'STR': [100], 'AtkRatio': 1, 'RcvRatio': 0.1, 'HthRatioMin': 0.5, 'HthRatioMax': 0.5, 'AtkCnt': 1, 'RcvCnt': 1,
      'HeroPieceShareCardID': -1}, 'Rows': )" +
                                      ToJson(cards) + "}");

  // Trick is tested first, as the second test goes by enum order and gives 1 to the types up to
  // Earth; those after it get 0.
  const auto masteries = EnumValues<MasteryType>().Select([](MasteryType type) {
    return Dict{{"Type", EnumName(type)},
                {"Value", type == MasteryType::Trick   ? 3
                          : type <= MasteryType::Earth ? 1
                                                       : 0}};
  });
  Write("master/MasterMastery.json", ToJson(masteries));
  Write("master/ConstValue.json", R"({'MaxTrickPoint': 3, 'RedMoonDay': 13, 'FriendCardLevelCount': 1,
      'MaxUserLevel': 3, 'StaminaRechargeTime': 300, 'ResurrectionGoldRatio': 0.5, 'TrialTowerTopRankerCount': 100,
      'MaxCachedChatCount': 50,
      'FetchMyMailGraphQL': '{ userMails(to: GAMEUSER_OBJECT_ID) }', 'EmailPattern': '^[^@ ]+@[^@ ]+[.][^@ ]+$',
      'StartUserCards': )" + ToJson(starters) +
                                      "}");
  Write("master/MasterUserLevel.json", R"({'Defaults': {'TotalCost': 100, 'Exp': 100, 'ChargeStamina': 10},
      'Rows': [{'Level': 1, 'Stamina': 50}, {'Level': 2, 'Stamina': 60}, {'Level': 3, 'Stamina': 70}]})");
  Write("master/MasterSkill.json", R"([{'CardMagic': 'None', 'MonMagic': 'None', 'UserMagic': 'None',
      'DungeonMagic': 'None', 'CardTarget': 'None', 'MonTarget': 'None', 'ActivateTiming': 'None',
      'ActivateCondition': 'None', 'Param1Mod': 'None', 'Param2Mod': 'None', 'Param1': [0], 'Param2': [0]}])");
  Write("master/MasterMonsterSkill.json", "[{'Type': 'None', 'Condition': 'None'}]");
  Write("master/MasterMonster.json", R"([{'Element': 'Fire', 'HPPerLevel': 1, 'APPerLevel': 1, 'Turn': 3},
      {'Element': 'Fire', 'HPPerLevel': 900000, 'APPerLevel': 900000, 'Turn': 1}])");
  Write("master/MasterOutpost.json", "[{'ChapterNumber': 1, 'Dungeons': [0]}]");
  // With the ResurrectionGoldRatio of 0.5 above, 800 gold makes continuing cost 400.
  Write("master/MasterOutpostDungeon.json", "[{'Stamina': 5, 'Gold': 800}]");
  Write("master/MasterEquipment.json", "[{'Tier': 2}, {'Tier': 1}, {'EquipType': 1}]");
  Write("master/MasterRune.json", "[{}, {}]");
  Write("master/MasterAchievement.json", "[{}, {}]");
  Write("server/remote_config.json", "{'MinClientVersion': '0.1'}");
  Write("server/new_player.json", "{'Gold': 1000, 'Cash': 3}");
  Write("cdn/Music/theme.ogg", "la la");
}

// Turns single quotes into double ones, so that JSON can stand in a C++ string without escapes.
// Text from ToJson already has double quotes and can be mixed in, but no value may hold an
// apostrophe, as it would end the string early. The name is a path below the content folder.
void SmallContent::Write(const std::string& name, std::string_view singleQuotedJson) const {
  File::WriteAtomic(Path() + "/" + name, Text::Replace(singleQuotedJson, "'", "\""));
}
