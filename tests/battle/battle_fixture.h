#pragma once

#include "battle/engine/game_master.h"
#include "battle/model/battle_model.h"
#include "battle/model/battle_seed.h"
#include "battle/rules/components/extra_component.h"
#include "battle/rules/monsters/monster_info.h"
#include "data/master/master_fixture.h"
#include "data/master/master_records.h"
#include "data/player/user_info.h"

// The least master data that a battle needs, and a seed for one.
//
// Master cards 0 to 26 stand one for each deck slot, and at every level have 100 attack, 10 recovery, 50 health, a cost
// of 1 and no skills (skill 0 is the empty one). The player owns them as cards 1 to 27, all in the deck, which makes
// 1350 hit points, and has 3 swap chances. Monsters 0, 1 and 2 are fire, water and earth, with 1000 hit points and 100
// attack every third turn; the seed's one stage holds one of each.
class BattleTest : public MasterDataTest {
 protected:
  BattleTest();

  static MasterTable& Tables() { return MasterTable::Instance(); }

  // JSON with single quotes, which keeps the tests readable.
  static std::string JsonText(std::string_view text) { return Text::Replace(text, "'", "\""); }
  static Value Json(std::string_view text) { return ParseJson(JsonText(text)); }

  // Sets fields of a record: `Fill(card, "'Level': 3, 'IsTr': true")`.
  template <class Record>
  static Ref<Record> Fill(const Ref<Record>& record, std::string_view fields) {
    Util::ReadJson("{" + JsonText(fields) + "}", *record);
    return record;
  }

  // Appends an enabled row whose ID is its position.
  template <class Row>
  static Ref<Row> AddRow(List<Ref<Row>>& table, std::string_view fields = "") {
    auto row = New<Row>();
    row->ID = table.Count();
    row->Enabled = true;
    table.Add(Fill(row, fields));
    return row;
  }

  // Rows like the fixture's own, but for the fields given. A skill does nothing and has one level.
  static Ref<MasterCard> AddMasterCard(std::string_view fields = "");
  static Ref<MasterSkill> AddMasterSkill(std::string_view fields = "");
  static Ref<MasterMonster> AddMasterMonster(std::string_view fields = "");

  // A level 1 card in the player's collection, outside the deck.
  Ref<CardInfo> AddOwnedCard(int masterCardID);
  // Replaces the stages of the seed's template.
  void SetStages(const StageList& masterMonsterIDs, double healthDelta = 1, double attackDelta = 1);

  Ref<BattleSnapShot> Generate() const { return GameMaster::GenerateBattleStatus(seed); }
  // An engine on the seed's battle, with the first cards dealt.
  Ref<GameMaster> StartBattle() const;

  Ref<UserInfo> user = New<UserInfo>();
  Ref<BattleSetting> deck = New<BattleSetting>();
  Ref<BattleSeed> seed = New<BattleSeed>();
};
