/*
 * Checks how tables written as JSON text become a store's rows or a package for a client. AddTable
 * reads and verifies one table, after which InstallInto fills a store directly and Pack encodes
 * the tables. Given the versions that a client holds, Pack yields a package that brings just the
 * differences when it is applied.
 */
#include "data/master/master_source.h"

#include "data/master/master_card.h"
#include "data/master/master_package.h"
#include "data/master/master_user_level.h"
#include "testing.h"

namespace {

// The second row has neither an ID nor a name, and the third comes out of order, so completing,
// numbering and sorting are all put to work.
constexpr const char* kCards = R"({"Defaults": {"Tier": 2, "isEnabled": true},
                                   "Rows": [{"ID": 3, "Name": "c"}, {"Tier": 1}, {"ID": 0, "Enabled": false}]})";

TEST(MasterSource, CompletesRowsAndFillsTheGapsOfIndexedTablesOnly) {
  MasterSource source;
  source.AddTable("MasterCard", kCards);
  source.AddTable("MasterUserLevel", R"([{"ID": 5, "Level": 6}])");
  MasterTable store;
  source.InstallInto(store);

  const auto& cards = store.MasterCard;
  // The row without an ID becomes 4, and the gaps at 1 and 2 are filled so that a card's ID equals
  // its index.
  EXPECT_EQ(cards.Select(&MasterCard::ID), (List<int>{0, 1, 2, 3, 4}));
  EXPECT_EQ(cards.Select(&MasterCard::Enabled), (List<bool>{false, false, false, true, true}));
  // A filler row does not take the Defaults, or it would be enabled here.
  EXPECT_FALSE(cards[1]->isEnabled);
  EXPECT_EQ(cards[3]->Tier, 2);
  EXPECT_EQ(cards[4]->Tier, 1);
  // This table is not indexed by ID, so its single row with ID 5 gets no fillers before it.
  EXPECT_EQ(store.MasterUserLevel.Count(), 1);
}

TEST(MasterSource, APackageCarriesWhatWasEditedOrWithdrawn) {
  MasterSource before;
  before.AddTable("MasterCard", kCards);
  before.AddTable("MasterUserLevel", R"([{"Level": 1}])");
  before.AddTable("MasterDust", R"([{"Type": "Ash"}])");
  MasterTable client;
  EXPECT_TRUE(MasterPackage::Decode(before.Pack()).ApplyTo(client));
  // The client already holds these versions, so nothing is replaced.
  EXPECT_FALSE(MasterPackage::Decode(before.Pack(client.version)).ApplyTo(client, true));

  MasterSource after;
  // MasterDust is left out here on purpose: a table that the client holds and the source no longer
  // has must end up empty.
  after.AddTable("MasterCard", kCards);
  after.AddTable("MasterUserLevel", R"([{"Level": 9}])");
  const auto oldCard = client.MasterCard[0];
  EXPECT_TRUE(MasterPackage::Decode(after.Pack(client.version)).ApplyTo(client, true));
  // The cards were not edited, so the client keeps the same row object.
  EXPECT_TRUE(client.MasterCard[0] == oldCard);
  EXPECT_EQ(client.MasterUserLevel[0]->Level, 9);
  EXPECT_TRUE(client.MasterDust.Empty());
  EXPECT_EQ(client.TimeStamp, after.TimeStamp());
  EXPECT_NE(before.TimeStamp(), after.TimeStamp());
}

TEST(MasterSource, FaultsNameTheirFile) {
  // In order: a repeated ID, a negative ID, a value of the wrong type, broken JSON and an unknown
  // table name.
  for (const auto& [table, text] : {std::pair{"MasterCard", R"([{"ID": 1}, {"ID": 1}])"},
                                    {"MasterCard", R"([{"ID": -1}])"},
                                    {"MasterCard", R"([{"Tier": []}])"},
                                    {"MasterCard", "[{"},
                                    {"MasterCrad", "[]"}}) {
    EXPECT_THAT([&] { MasterSource().AddTable(table, text); },
                testing::ThrowsMessage<FormatError>(testing::HasSubstr(std::string(table) + ".json")));
  }
}

}  // namespace
