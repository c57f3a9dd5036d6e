/*
 * Base fixture for record tests: it logs a new player in and gives short ways to hand out cards,
 * set running events and read row IDs. Tests and the code under test work on the same table store
 * and the same player.
 */
#pragma once

#include "battle/model/card_info.h"
#include "core/bit_set.h"
#include "data/master/master_records.h"
#include "data/player/user_info.h"
#include "master_fixture.h"

// For the tests of the records themselves: adds a new player, who is logged in.
class MasterRecordTest : public MasterDataTest {
 protected:
  // Members are initialized before this body runs, so the player already exists here.
  MasterRecordTest() { host.user = user; }

  Ref<CardInfo> GiveCard(int masterCardID) {
    auto card = New<CardInfo>();
    // IDs run 100, 101 and so on. They stay unique as long as no card is removed between calls.
    card->ID = user->allCards.Count() + 100;
    card->MasterCardID = masterCardID;
    user->allCards.Add(card);
    return card;
  }

  // Replaces the running events and does not add to them.
  void RunEvents(std::string_view json) { host.runningEvents = Util::DeserializeJson<List<Ref<EnchantEvent>>>(json); }

  template <class Row>
  static std::vector<int> IDs(const List<Ref<Row>>& rows) {
    return rows.Select(&Row::ID).Items();
  }

  using Ints = std::vector<int>;

  // A reference to the one shared instance, not a copy, so rows installed by a test are the ones
  // the code reads.
  MasterTable& store = MasterTable::Instance();
  Ref<UserInfo> user = New<UserInfo>();
};
