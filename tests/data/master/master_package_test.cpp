/*
 * Drives encoded packages through decoding into the table store, and through the cache that keeps
 * them on disk between runs. The fixture builds a package as zipped JSON, in which a table's rows
 * sit as JSON text beside a version key, and applies it to the shared store. A restart is played
 * by resetting the store and replaying what the cache loads. The tests that break off a write do
 * so in a child process, and the parent then inspects the files left behind.
 */
#include <sys/resource.h>

#include <csignal>

#include "core/gzip_util.h"
#include "data/master/illustration_info.h"
#include "data/master/master_cache.h"
#include "record_test_helpers.h"

namespace {

// Kills this process outright as soon as a file that it writes has reached that size.
void DieAfterWriting(size_t bytes) {
  // Passing the limit raises SIGXFSZ. Turning that into SIGKILL ends the process in mid-write,
  // with no error return, destructor or cleanup to tidy the file.
  std::signal(SIGXFSZ, [](int) { std::raise(SIGKILL); });
  // Both the soft and the hard limit are set, and an ordinary process cannot raise the hard one
  // again, so call this only in a child process. It bounds the size of each file, not the sum of
  // bytes written.
  const rlimit limit{bytes, bytes};
  setrlimit(RLIMIT_FSIZE, &limit);
}

class MasterPackageTest : public MasterRecordTest {
 protected:
  static std::string Encoded(const Dict& members) { return GzipUtil::Zip(ToJson(members)); }

  // One card, whose cost tells which package it came from.
  static std::string CardPackage(int cost, const std::string& version) {
    // The rows are JSON text inside the outer JSON, so they are parsed in a second step. The
    // version travels under the table's name plus "_Ver".
    return Encoded({{"MasterCard", "[{\"Cost\":" + std::to_string(cost) + "}]"}, {"MasterCard_Ver", version}});
  }

  // True means that at least one table was replaced. An unchanged version or a lone TimeStamp
  // gives false.
  bool Apply(const std::string& encoded) { return MasterPackage::Decode(encoded).ApplyTo(store); }

  // Packages are applied in the order in which Load returns them, so a later one overrides an
  // earlier one for the same table.
  void Restart(std::string_view appVersion = "1.0") {
    store.Reset();
    for (const MasterPackage& package : cache.Load("1.0", appVersion)) package.ApplyTo(store);
  }

  // The request holds its list as JSON text under one key, hence the second parse.
  Value VersionRequest() { return ParseJson(store.getVersionData()["TimeTableJson"].AsText()); }

  // Must stay declared before the cache, whose initializer takes this folder's path.
  File::TemporaryFolder dataFolder;
  MasterCache cache{dataFolder.Path()};
};

TEST_F(MasterPackageTest, EveryTableLoadsFromOnePackage) {
  List<std::string> names = MasterTableNames();
  // DataCaching builds this list out of other tables, so it does not arrive as a table of its own.
  names.Remove("AllIAPItems");
  ASSERT_EQ(names.Count(), 161);
  Dict members;
  for (const std::string& name : names) {
    // A field that the row type does not know must be skipped without costing the table its row.
    members.Set(name, R"([{"ID": 7, "Enabled": true, "NoSuchField": [1]}])");
    members.Set(name + "_Ver", "v1");
  }

  ASSERT_TRUE(Apply(Encoded(members)));
  for (const std::string& name : names) {
    const auto rows = GetField(store, name).As<List<Ref<MasterData>>>();
    ASSERT_EQ(rows.Count(), 1) << name;
    EXPECT_EQ(rows[0]->ID, 7) << name;
  }
}

TEST_F(MasterPackageTest, ASecondPackageChangesOnlyItsOwnTables) {
  Apply(Encoded({{"TimeStamp", "t1"},
                 {"MasterCard", R"([{"Cost": 1}])"},
                 {"MasterCard_Ver", "a"},
                 {"MasterRune", "[{}]"},
                 {"MasterRune_Ver", "a"}}));
  // Holding the row objects lets the test tell a replaced row from one that was left alone, even
  // where their contents are equal.
  const auto heldCard = store.MasterCard[0];
  const auto rune = store.MasterRune[0];

  // The cost differs but the version is still "a", so the rows are not taken over and the very
  // same object stays in place.
  EXPECT_FALSE(Apply(CardPackage(2, "a")));
  EXPECT_EQ(store.MasterCard[0], heldCard);

  // A new version swaps in new row objects. The held one keeps its cost of 1, so code that still
  // refers to an old row does not see it change.
  EXPECT_TRUE(Apply(CardPackage(3, "b")));
  EXPECT_EQ(store.MasterCard[0]->Cost, 3);
  EXPECT_EQ(heldCard->Cost, 1);
  EXPECT_EQ(store.MasterRune[0], rune);
  EXPECT_EQ(store.TimeStamp, "t1");

  // The time stamp is stored although no table changed, and the result is still false.
  EXPECT_FALSE(Apply(Encoded({{"TimeStamp", "t2"}})));
  EXPECT_EQ(store.TimeStamp, "t2");
  // An empty list under a new version is a real update that clears the table, not a missing one.
  EXPECT_TRUE(Apply(Encoded({{"MasterRune", "[]"}, {"MasterRune_Ver", "b"}})));
  EXPECT_TRUE(store.MasterRune.Empty());
}

TEST_F(MasterPackageTest, ABadTableIsPassedOverQuietlyAndTheRestIsApplied) {
  Apply(CardPackage(1, "a"));
  Log::Capture log;
  // One unreadable cost rejects the whole table, including the good row before it, and its version
  // stays "a", so the next request still reports the old state. The key "version" matches a member
  // of the store that is no table, and must not overwrite it. The result is true because of
  // MasterRune.
  EXPECT_TRUE(Apply(Encoded({{"MasterCard", R"([{"Cost": 2}, {"Cost": "dear"}])"},
                             {"MasterCard_Ver", "b"},
                             {"TableOfTheFuture", "[{}]"},
                             {"version", "{}"},
                             {"MasterRune", "[{}]"},
                             {"MasterRune_Ver", "a"}})));

  EXPECT_EQ(store.MasterCard[0]->Cost, 1);
  EXPECT_EQ(store.version["MasterCard"], "a");
  EXPECT_EQ(store.MasterRune.Count(), 1);
  EXPECT_TRUE(log.entries.Empty());
}

TEST_F(MasterPackageTest, AReplyThatDoesNotDecodeIsAFailure) {
  const std::string good = CardPackage(1, "a");
  const auto read = [](std::string_view body) { MasterPackage::Decode(MasterPackage::EncodedTextOfReply(body)); };
  const auto replyWith = [](const std::string& result) { return ToJson(Dict{{"result", result}}); };

  // The good reply comes first, so that a throw further down is due to the body and not to the
  // helpers.
  EXPECT_NO_THROW(read(replyWith(good)));
  // The cut text lacks its last 8 characters. The last body unzips well but holds a list, where an
  // object of tables is needed.
  for (const std::string& body :
       List<std::string>{"<html>", R"({"error": "busy"})", replyWith(""), replyWith("!!!"),
                         replyWith(good.substr(0, good.size() - 8)), replyWith(GzipUtil::Zip("[]"))}) {
    EXPECT_THROW(read(body), Error) << body;
  }
}

TEST_F(MasterPackageTest, TheVersionRequestNamesWhatWeHold) {
  Apply(CardPackage(1, "a"));
  const Value request = VersionRequest();
  // Stops the test before the indexing below, which reaches up to entry 162.
  ASSERT_EQ(request.AsList().Count(), 163);
  // A table for which no version is held reports this word in place of one.
  EXPECT_EQ(request[0]["updatedAt"].AsText(), "NotExistYet");
  EXPECT_EQ(request[1]["ClassName"].AsText(), "MasterCard");
  EXPECT_EQ(request[1]["updatedAt"].AsText(), "a");
  EXPECT_EQ(request[1]["level"].As<int>(), 1);
  EXPECT_EQ(request[162]["ClassName"].AsText(), "IAPItems");
}

TEST_F(MasterPackageTest, TheCacheRestoresPackagesByNumberUntilTheAppChanges) {
  // Eleven packages show that the order is numeric. Sorted as text, 10 and 11 would come before 2,
  // and the restart would end with cost 9 instead of 11.
  for (int number = 1; number <= 11; ++number) cache.Append(CardPackage(number, std::to_string(number)));
  Restart();
  EXPECT_EQ(store.MasterCard[0]->Cost, 11);

  // Under another app version nothing is restored, and the stored packages are deleted from disk
  // as well.
  Restart("1.1");
  EXPECT_TRUE(store.MasterCard.Empty());
  EXPECT_FALSE(File::Exists(dataFolder.Path() + "/MasterTable"));
}

TEST_F(MasterPackageTest, ADamagedCacheFileIsFetchedAgain) {
  const std::string cards = CardPackage(2, "b");
  cache.Append(CardPackage(1, "a"));
  // Only half of the second package reaches the disk. The versions held then still say "a" for the
  // cards, which is what makes them be requested again.
  cache.Append(cards.substr(0, cards.size() / 2));
  cache.Append(Encoded({{"MasterRune", "[{}]"}, {"MasterRune_Ver", "a"}}));
  Log::Capture log;
  Restart();
  EXPECT_EQ(VersionRequest()[1]["updatedAt"].AsText(), "a");

  cache.Append(cards);
  Restart();
  EXPECT_EQ(store.MasterCard[0]->Cost, 2);
  // The rune package was stored after the damaged one and must survive it.
  EXPECT_EQ(store.MasterRune.Count(), 1);
  // The capture spans both restarts, so the damaged file is reported at the first and not met
  // again at the second.
  EXPECT_EQ(log.entries.Count(), 1);
}

TEST_F(MasterPackageTest, AKillDuringAWriteLeavesTheOldCacheAndTheOldSave) {
  const std::string update = CardPackage(2, "b");
  const std::string savePath = dataFolder.Path() + "/Battle/save.bytes";
  cache.Append(CardPackage(1, "a"));
  File::WriteAtomic(savePath, "old");
  const Log::Capture log;

  // The write is stopped before its first byte, halfway, and one byte short of the end.
  for (const size_t written : {size_t{0}, update.size() / 2, update.size() - 1}) {
    // EXPECT_EXIT runs the statement in a child process, so neither the limit nor the kill touches
    // this one. The comma puts the limit in force just before the write, and a write that finished
    // in spite of it would fail the check.
    EXPECT_EXIT((DieAfterWriting(written), cache.Append(update)), testing::KilledBySignal(SIGKILL), "");
    EXPECT_EXIT((DieAfterWriting(written), File::WriteAtomic(savePath, update)), testing::KilledBySignal(SIGKILL), "");
    Restart();
    EXPECT_EQ(store.MasterCard[0]->Cost, 1) << written;
    EXPECT_EQ(File::Read(savePath), "old") << written;
  }

  cache.Append(update);
  Restart();
  EXPECT_EQ(store.MasterCard[0]->Cost, 2);
  EXPECT_TRUE(log.entries.Empty());  // no half-written package was met
}

TEST_F(MasterPackageTest, TheCatalogueIndexesEnabledItemsAndTheLaterOneWins) {
  InstallRows("CashChargeShop", R"([{"ID": 0, "Enabled": true, "MarketItemID": "a"}, {"ID": 1, "MarketItemID": "b"}])");
  InstallRows("MasterRaidPass", R"([{"ID": 5, "Enabled": true, "MarketItemID": "a"}, {"ID": 6, "Enabled": true}])");
  // The second call shows that the catalogue is rebuilt and not appended to, or each ID would be
  // listed twice.
  store.DataCaching();
  store.DataCaching();
  EXPECT_EQ(IDs(store.AllIAPItems), (Ints{0, 1, 5, 6}));
  // The list of items keeps those that are not enabled, but the index by market ID does not: item
  // 1 is left out as not enabled and item 6 because it has no market ID. Items 0 and 5 share "a",
  // and the later table's item 5 is the one found.
  EXPECT_EQ(store.GetAllMarketID(), List<std::string>{"a"});
  EXPECT_EQ(store.GetIAPItem("a")->ID, 5);
  EXPECT_FALSE(store.GetIAPItem("b", false));
}

TEST_F(MasterPackageTest, RowsAndARowAreReadByTheirType) {
  const List<Ref<CharacterData>> rows =
      MasterTable::convertList<CharacterData>(R"([{"ID": 3, "Image": "knight", "IsMonster": true}, {"ID": 4}])");
  ASSERT_EQ(rows.Count(), 2);
  EXPECT_EQ(rows[0]->Image, "knight");
  EXPECT_TRUE(rows[0]->IsMonster);
  EXPECT_EQ(rows[1]->ID, 4);
  EXPECT_EQ(MasterTable::convert<CharacterData>(R"({"ID": 5, "Type": "orc"})")->Type, "orc");
  // A single object is not accepted as a list of one row.
  EXPECT_THROW(MasterTable::convertList<CharacterData>(R"({"ID": 5})"), FormatError);
}

TEST_F(MasterPackageTest, LookupsInTheTunables) {
  InstallRows("ConstValue", R"([{"SkillEnchantPriceRatioByTier": [1.5, 1.001],
    "CommunityInfo": [{"Language": "Korean", "Url": "ko"}, {"Language": "Default", "Url": "any"}]}])");
  EXPECT_EQ(store.GetSkillEnchantPrice(1, 1), 201);
  EXPECT_EQ(store.GetSkillEnchantPrice(4, 0), 1200);
  // The Korean entry stands first, so the result shows that the first entry is not simply taken.
  EXPECT_EQ(store.CommunityInfo()->Url, "any");
}

}  // namespace
