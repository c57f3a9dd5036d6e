/*
 * Checks that SharedText keeps equal texts in one pooled place and otherwise behaves like a plain
 * string. The first test follows construction, copying, assignment and moving, comparing addresses
 * to tell a shared place from an own one. The second expects a record with SharedText fields to be
 * written, read, digested and cloned like one with plain strings.
 */
#include "base/shared_text.h"
#include "base/change_digest.h"
#include "core/json_binding.h"
#include "core/record_copy.h"
#include "core/rooms/room_schema.h"
#include "core_fixture.h"

namespace {

constexpr const char* kLong = "ParticleEffect/CriticalHealEff,ParticleEffect/WaterMassAtk";

TEST(SharedTextTest, APooledTextIsCopiedAsItsPlaceAndAnyOtherAsItsOwn) {
  const SharedText pooled = SharedText::Pooled(kLong);
  // The string is built anew, so the pool has to match by content and not by the address of the
  // literal.
  EXPECT_EQ(&SharedText::Pooled(std::string(kLong)).str(), &pooled.str()) << "equal texts share one place";
  const SharedText copy = pooled;
  EXPECT_TRUE(copy.IsPooled());
  EXPECT_EQ(&copy.str(), &pooled.str());

  // Plain construction does not look into the pool, even for words that are there. Equality still
  // compares the text, not the place.
  SharedText own = kLong;
  EXPECT_FALSE(own.IsPooled());
  EXPECT_EQ(own, pooled);
  SharedText ownCopy = own;
  EXPECT_NE(&ownCopy.str(), &own.str());
  own = "Fire";
  EXPECT_EQ(ownCopy, kLong) << "a copy of an own text is its own";
  ownCopy = pooled;
  EXPECT_TRUE(ownCopy.IsPooled());
  // Assignment takes over the pooled place and drops "Fire". The next write must then leave that
  // place instead of changing it.
  own = ownCopy;
  EXPECT_EQ(&own.str(), &pooled.str());
  own = std::string("Water");
  EXPECT_EQ(pooled, kLong) << "writing over a pooled text leaves the pool as it was";

  SharedText moved = std::move(ownCopy);
  EXPECT_EQ(moved, kLong);
  EXPECT_TRUE(ownCopy.empty());  // NOLINT: a moved-from text is empty
  EXPECT_TRUE(SharedText("").IsPooled()) << "the empty text is held by none";
  // One is the beginning of the other, so a comparison that stops at the shorter length would call
  // them equal.
  EXPECT_NE(SharedText("Fir"), SharedText("Fire"));
}

// Every road into and out of a record reads and writes a shared text as the plain one it holds, and one read from
// outside is the record's own, never the pool's.
TEST(SharedTextTest, ReadersAndWritersSeeThePlainText) {
  const auto plain = New<PlainSign>();
  plain->word = kLong;
  plain->size = 3;
  const auto shared = New<SharedSign>();
  shared->word = SharedText::Pooled(kLong);
  shared->size = 3;

  EXPECT_EQ(Util::SerializeJson(shared), Util::SerializeJson(plain));
  EXPECT_EQ(ToJson(RoomSchema::Encode(*shared)), ToJson(RoomSchema::Encode(*plain)));

  const std::string json = Util::SerializeJson(plain);
  const Ref<SharedSign> reads[] = {Util::DeserializeJson<SharedSign>(json), Util::ToObject<SharedSign>(ParseJson(json)),
                                   Util::RecordFrom<SharedSign>(ParseJson(json))};
  for (const auto& read : reads) {
    EXPECT_EQ(read->word, kLong);
    EXPECT_EQ(read->size, 3);
    EXPECT_TRUE(read->note.empty());
    EXPECT_FALSE(read->word.IsPooled());
    EXPECT_EQ(DigestOf(*read), DigestOf(*shared)) << "the digest reads the text, not where it lies";
    EXPECT_EQ(ChangeDigestOf(*read), ChangeDigestOf(*shared));
  }
  SetField(*reads[0], "note", Value("Fire"));
  EXPECT_EQ(reads[0]->note, "Fire");
  EXPECT_EQ(GetField(*reads[0], "note"), Value("Fire"));
  EXPECT_NE(DigestOf(*reads[0]), DigestOf(*shared));
  EXPECT_NE(ChangeDigestOf(*reads[0]), ChangeDigestOf(*shared));

  const auto clone = CloneRecord(*shared, ClassOf<Object>()).Cast<SharedSign>();
  EXPECT_EQ(&clone->word.str(), &shared->word.str()) << "a clone copies where a pooled text lies";
  // This clones the record whose note was set to "Fire". An empty note would prove nothing by its
  // address, as the empty text counts as pooled.
  const auto ownClone = CloneRecord(*reads[0], ClassOf<Object>()).Cast<SharedSign>();
  EXPECT_EQ(ownClone->note, "Fire");
  EXPECT_NE(&ownClone->note.str(), &reads[0]->note.str());
}

}  // namespace
