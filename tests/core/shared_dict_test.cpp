/*
 * Checks that SharedDict keeps equal dictionaries in one pooled place without this being visible
 * to its users. The first test compares addresses to see which dictionaries share a place and what
 * a write does to the sharing. The second puts a record with a SharedDict beside one with a plain
 * Dict and expects the same JSON, digests and field access from both, then clones records of
 * either kind.
 */
#include "base/shared_dict.h"
#include "base/change_digest.h"
#include "core/json_binding.h"
#include "core/record_copy.h"
#include "core_fixture.h"

namespace {

// Builds a new dictionary at each call, so two results are equal without being the same object.
// The kinds are mixed and one value is itself a dictionary, which gives the pool's comparison
// something to tell apart at each level. The second test counts on the five keys.
Dict Contents() {
  return {{"SummonMonsterID", 3},
          {"Chance", 0.25},
          {"Effect", "ParticleEffect/WaterMassAtk"},
          {"Targets", List<Value>{1, 2}},
          {"Desc", Dict{{"SkillID", 7}, {"ParamType", "Param2"}}}};
}

TEST(SharedDictTest, EqualDictionariesShareOnePlaceAndAWriteMakesTheRecordsOwn) {
  const SharedDict pooled = SharedDict::Pooled(Contents());
  ASSERT_TRUE(pooled.IsPooled());
  EXPECT_EQ(&SharedDict::Pooled(Contents()).dict(), &pooled.dict()) << "equal dictionaries share one place";
  const SharedDict copy = pooled;
  EXPECT_EQ(&copy.dict(), &pooled.dict()) << "a copy of a pooled dictionary copies its place";

  // Equal by Dict's own comparison is not enough: the kinds, the order and nested values must be the same too.
  const struct {
    const char* what;
    Dict dict;
  } others[] = {
      {"a whole number as a real one",
       [] {
         Dict d = Contents();
         d.Set("SummonMonsterID", 3.0);
         return d;
       }()},
      {"an integer of another width",
       [] {
         Dict d = Contents();
         d.Set("SummonMonsterID", int64_t{3});
         return d;
       }()},
      {"another nested value",
       [] {
         Dict d = Contents();
         d.Set("Desc", Dict{{"SkillID", 8}, {"ParamType", "Param2"}});
         return d;
       }()},
      {"another order",
       [] {
         // The entries are those of Contents(), but the key taken out and set again now stands
         // last instead of first.
         Dict d;
         for (const auto& [key, value] : Contents()) d.Set(key, value);
         d.Remove("SummonMonsterID");
         d.Set("SummonMonsterID", 3);
         return d;
       }()},
  };
  for (const auto& [what, dict] : others) {
    SCOPED_TRACE(what);
    const SharedDict other = SharedDict::Pooled(dict);
    EXPECT_NE(&other.dict(), &pooled.dict());
    // Had the pool taken this for Contents(), the keys or the kind read back would be those of the
    // dictionary pooled first.
    EXPECT_EQ(other.dict().Keys(), dict.Keys());
    EXPECT_EQ(other["SummonMonsterID"].Kind(), dict["SummonMonsterID"].Kind());
  }

  SharedDict written = pooled;
  // The copy still shares the pool's place here. Set has to give it a dictionary of its own before
  // writing, or all holders of that place would see the new key.
  written.Set("ParticleAtb", 2);
  EXPECT_FALSE(written.IsPooled());
  EXPECT_EQ(written["ParticleAtb"].As<int>(), 2);
  EXPECT_EQ(written["SummonMonsterID"].As<int>(), 3);
  EXPECT_FALSE(pooled.Contains("ParticleAtb")) << "writing a copy leaves the pool as it was";
  EXPECT_FALSE(SharedDict::Pooled(Contents()).Contains("ParticleAtb"));
  SharedDict ownCopy = written;
  ownCopy.Set("ParticleAtb", 4);
  EXPECT_EQ(written["ParticleAtb"].As<int>(), 2) << "a copy of an own dictionary is its own";

  Dict holdingARecord = Contents();
  // A single value that is a record keeps the whole dictionary out of the pool.
  holdingARecord.Set("Trait", Value(New<Trait>()));
  EXPECT_FALSE(SharedDict::Pooled(holdingARecord).IsPooled()) << "only plain values are pooled";
  EXPECT_TRUE(SharedDict::Pooled(Dict()).IsPooled()) << "the empty dictionary is held by none";
}

// Every road into and out of a record reads and writes a shared dictionary as the plain one it holds, and one read
// from outside is the record's own, never the pool's.
TEST(SharedDictTest, ReadersAndWritersSeeThePlainDictionary) {
  const auto plain = New<PlainPouch>();
  plain->contents = Contents();
  plain->size = 3;
  const auto shared = New<SharedPouch>();
  shared->contents = SharedDict::Pooled(Contents());
  shared->size = 3;

  // This text from the plain record is the yardstick for the shared one, and also the input for
  // the three ways of reading below.
  const std::string json = Util::SerializeJson(plain);
  EXPECT_EQ(Util::SerializeJson(shared), json);
  EXPECT_EQ(ToJson(ReadValue(TypeOf<SharedDict>(), &shared->contents)), ToJson(Value(Contents())));

  const Ref<SharedPouch> reads[] = {Util::DeserializeJson<SharedPouch>(json),
                                    Util::ToObject<SharedPouch>(ParseJson(json)),
                                    Util::RecordFrom<SharedPouch>(ParseJson(json))};
  for (const auto& read : reads) {
    EXPECT_EQ(Util::SerializeJson(read), json);
    EXPECT_FALSE(read->contents.IsPooled());
    EXPECT_EQ(DigestOf(*read), DigestOf(*shared)) << "the digest reads the dictionary, not where it lies";
    EXPECT_EQ(ChangeDigestOf(*read), ChangeDigestOf(*shared));
  }
  // The field is replaced as a whole, not merged: five keys become one.
  SetField(*reads[0], "contents", Value(Dict{{"Chance", 0.5}}));
  EXPECT_EQ(reads[0]->contents.Count(), 1);
  EXPECT_NE(DigestOf(*reads[0]), DigestOf(*shared));
  EXPECT_EQ(shared->contents.Count(), 5) << "a write into a record leaves the pool's dictionary as it was";

  const auto clone = CloneRecord(*shared, ClassOf<Object>()).Cast<SharedPouch>();
  EXPECT_EQ(&clone->contents.dict(), &shared->contents.dict()) << "a clone copies where a pooled dictionary lies";
  // The records read from JSON own their dictionaries, so this clone must get a second one with
  // the same contents.
  const auto ownClone = CloneRecord(*reads[1], ClassOf<Object>()).Cast<SharedPouch>();
  EXPECT_NE(&ownClone->contents.dict(), &reads[1]->contents.dict());
  EXPECT_EQ(Util::SerializeJson(ownClone), json);
}

}  // namespace
