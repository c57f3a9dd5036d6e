#include "base/change_digest.h"
#include "base/sample_records.h"
#include "testing.h"

namespace {

Ref<Keeper> MakeKeeper() {
  const auto keeper = New<Keeper>();
  const auto lion = New<Lion>();
  lion->keeper = keeper;
  lion->LoseLife();
  keeper->pets = {lion};
  keeper->pens.Set(3, lion);
  keeper->doorman = lion;
  keeper->notes.Set("loudest", lion);
  keeper->chores = New<List<int>>(List<int>{1, 2});
  keeper->rota = New<List<int>>();
  keeper->row = New<Row>();
  keeper->favourite = nullptr;
  return keeper;
}

TEST(Cloning, ACloneCopiesClonableRecordsAndSharesTheRest) {
  const auto keeper = MakeKeeper();
  const auto clone = CloneRecord(*keeper, ClassOf<Copyable>()).Cast<Keeper>();

  EXPECT_NE(clone->pets[0], keeper->pets[0]);
  EXPECT_NE(clone->pens[3], clone->pets[0]) << "each holder gets its own clone";
  EXPECT_TRUE(clone->pets[0].IsExactly<Lion>());
  EXPECT_EQ(clone->pets[0]->lives(), 9) << "private fields start afresh";
  EXPECT_TRUE(clone->favourite) << "an empty field keeps the constructor's record";
  EXPECT_NE(clone->chores, keeper->chores);
  EXPECT_EQ(*clone->chores, *keeper->chores);

  EXPECT_EQ(clone->rota, keeper->rota);
  EXPECT_EQ(clone->doorman, keeper->doorman);
  EXPECT_EQ(clone->row, keeper->row);
  EXPECT_EQ(clone->notes["loudest"], keeper->notes["loudest"]);
}

TEST(Cloning, ARecordClonedByItsCopyGetsWhatTheWalkOfItsFieldsGives) {
  const auto drove = New<Drove>();
  drove->pace = 3;
  for (const Ref<Herd>& source : {New<Herd>(), Ref<Herd>(drove)}) {
    SCOPED_TRACE(ClassOf(*source).name);
    source->name = "a name too long to be kept inside the text itself";
    source->pets = {New<Lion>(), New<Pet>()};
    source->lead = source->pets[0];
    source->row = New<Row>();
    source->counts = {4, 5};

    const auto clone = CloneRecord(*source, ClassOf<Copyable>()).Cast<Herd>();
    EXPECT_EQ(&ClassOf(*clone), &ClassOf(*source));
    EXPECT_EQ(clone->name, source->name);
    EXPECT_EQ(clone->counts, source->counts);
    EXPECT_EQ(clone->row, source->row);
    ASSERT_EQ(clone->pets.Count(), 2);
    EXPECT_TRUE(clone->pets[0].IsExactly<Lion>());
    EXPECT_NE(clone->pets[0], source->pets[0]);
    EXPECT_NE(clone->lead, source->lead);
    EXPECT_NE(clone->lead, clone->pets[0]) << "each holder gets its own clone";

    clone->pets.Clear();
    clone->counts.Add(6);
    EXPECT_EQ(source->pets.Count(), 2);
    EXPECT_EQ(source->counts.Count(), 2);
  }
  EXPECT_EQ(CloneRecord(*drove, ClassOf<Copyable>()).Cast<Drove>()->pace, 3);
  const auto bare = New<Herd>();
  const auto copy = CloneRecord(*bare, ClassOf<Copyable>()).Cast<Herd>();
  EXPECT_TRUE(copy.IsExactly<Herd>());
  EXPECT_FALSE(copy->lead);

  const auto flock = New<Flock>();
  flock->lead = nullptr;
  flock->size = 7;
  const auto clonedFlock = CloneRecord(*flock, ClassOf<Copyable>()).Cast<Flock>();
  EXPECT_TRUE(clonedFlock->lead) << "an empty field keeps the constructor's record";
  EXPECT_EQ(clonedFlock->size, 7);

  const auto den = New<Den>();
  den->litter->Add(New<Pet>());
  const auto clonedDen = CloneRecord(*den, ClassOf<Copyable>()).Cast<Den>();
  EXPECT_NE(clonedDen->litter, den->litter);
  ASSERT_EQ(clonedDen->litter->Count(), 1);
  EXPECT_NE((*clonedDen->litter)[0], (*den->litter)[0]);
  EXPECT_EQ(den->litter->Count(), 1) << "the source's own list is left as it was";
  den->litter = nullptr;
  const auto bareDen = CloneRecord(*den, ClassOf<Copyable>()).Cast<Den>();
  ASSERT_TRUE(bareDen->litter) << "an empty field keeps the constructor's list";
  EXPECT_TRUE(bareDen->litter->Empty());
  EXPECT_NE(bareDen->litter, CloneRecord(*den, ClassOf<Copyable>()).Cast<Den>()->litter) << "each its own";
}

TEST(Cloning, EachRecordOfAListIsClonedAsItsOwnClassWhateverCameBefore) {
  // Classes that change from one element to the next, and an empty place between, in a list held directly and in a
  // list held by reference, cloned twice over so that the second clone follows the first.
  const auto fill = [](List<Ref<Pet>>& pets) {
    for (int i = 0; i < 6; ++i) {
      if (i == 3) {
        pets.Add(nullptr);
        continue;
      }
      const Ref<Pet> pet = i % 2 ? New<Pet>() : Ref<Pet>(New<Lion>());
      pet->name = Format("pet {0}", i);
      if (pet.IsExactly<Lion>()) pet.Cast<Lion>()->roar = i;
      pets.Add(pet);
    }
  };
  const auto herd = New<Herd>();
  fill(herd->pets);
  const auto den = New<Den>();
  fill(*den->litter);

  const auto check = [](const List<Ref<Pet>>& source, List<Ref<Pet>>& clone) {
    ASSERT_EQ(clone.Count(), source.Count());
    for (int i = 0; i < source.Count(); ++i) {
      SCOPED_TRACE(i);
      if (!source[i]) {
        EXPECT_FALSE(clone[i]);
        continue;
      }
      EXPECT_NE(clone[i], source[i]);
      EXPECT_EQ(&ClassOf(*clone[i]), &ClassOf(*source[i]));
      EXPECT_EQ(clone[i]->name, source[i]->name);
      if (source[i].IsExactly<Lion>()) EXPECT_EQ(clone[i].Cast<Lion>()->roar, source[i].Cast<Lion>()->roar);
      clone[i]->name = "renamed";
      EXPECT_EQ(source[i]->name, Format("pet {0}", i)) << "the clone's record is its own";
    }
  };
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    check(herd->pets, CloneRecord(*herd, ClassOf<Copyable>()).Cast<Herd>()->pets);
    check(*den->litter, *CloneRecord(*den, ClassOf<Copyable>()).Cast<Den>()->litter);
  }
}

Ref<Herd> MakeHerd() {
  const auto herd = New<Herd>();
  herd->name = "the east herd";
  const auto lion = New<Lion>();
  lion->name = "Leo";
  lion->roar = 0;
  herd->pets = {lion, New<Pet>(), nullptr};
  herd->pets[1]->name = "Tom";
  herd->lead = lion;
  herd->row = New<Row>();
  herd->counts = {4, 5};
  return herd;
}

// A clone reads as its source until the source holds anything that a clone made now would hold otherwise.
TEST(Cloning, ACloneReadsAsItsSourceUntilTheSourceChangesWhatAFreshCloneWouldHold) {
  const ClassInfo& clonable = ClassOf<Copyable>();
  {
    const auto herd = MakeHerd();
    const auto clone = CloneRecord(*herd, clonable);
    EXPECT_TRUE(ReadsAsClone(*herd, *clone, clonable));
    EXPECT_FALSE(ReadsAsClone(*herd, *herd, clonable)) << "a record is no clone of itself";
    herd->row->Name = "renamed where it lies";
    herd->pets[0]->LoseLife();
    EXPECT_TRUE(ReadsAsClone(*herd, *clone, clonable)) << "a shared row and a private field are not the clone's";
  }
  const auto keeper = MakeKeeper();
  const std::function<void(Herd&)> changes[] = {
      [](Herd& h) { h.name = "the west herd"; },
      [](Herd& h) { h.counts[1] = 6; },
      [](Herd& h) { h.row = New<Row>(); },
      [](Herd& h) { h.lead = nullptr; },
      [](Herd& h) { h.pets[1]->mood = Mood::Asleep; },
      [](Herd& h) { h.pets[0].Cast<Lion>()->roar = -0.0; },  // equal as a number, not as what a clone shows
      [](Herd& h) { h.pets[2] = New<Pet>(); },
      [](Herd& h) { h.pets.Add(nullptr); },
      [](Herd& h) { h.pets[0] = New<Pet>(); },  // another class
      [&](Herd& h) { h.pets[1]->keeper = keeper; },
  };
  for (size_t i = 0; i < std::size(changes); ++i) {
    SCOPED_TRACE(i);
    const auto herd = MakeHerd();
    const auto clone = CloneRecord(*herd, clonable);
    changes[i](*herd);
    EXPECT_FALSE(ReadsAsClone(*herd, *clone, clonable));
  }
  // A field that it cannot tell, the keeper's list of chores of its own, never reads alike.
  EXPECT_FALSE(ReadsAsClone(*keeper, *CloneRecord(*keeper, clonable), clonable));
}

// Every field counts, wherever it lies among the words of the record.
TEST(Cloning, AChangeOfAnyFieldReadsUnlikeTheClone) {
  const ClassInfo& clonable = ClassOf<Copyable>();
  for (const FieldInfo& field : ClassOf<Ledger>().Fields()) {
    SCOPED_TRACE(field.name);
    const auto ledger = New<Ledger>();
    const auto clone = CloneRecord(*ledger, clonable);
    EXPECT_TRUE(ReadsAsClone(*ledger, *clone, clonable));
    SetField(*ledger, field.name, field.type->kind == TypeKind::Text ? Value("Tom") : Value(1));
    EXPECT_FALSE(ReadsAsClone(*ledger, *clone, clonable));
  }
}

// A clone after another shares with it each record of a list that still reads alike in its place, and the earlier
// clone keeps showing what the source was when it was made.
TEST(Cloning, ACloneAfterAnotherSharesOnlyTheRecordsThatReadAlike) {
  const ClassInfo& clonable = ClassOf<Copyable>();
  const auto herd = MakeHerd();
  const auto keeper = MakeKeeper();  // of a class cloned field by field, where the herd is cloned by its copy
  keeper->pets.Add(New<Pet>());
  keeper->pets[1]->name = "Tom";
  for (const bool byCopy : {true, false}) {
    SCOPED_TRACE(byCopy);
    const Ref<Object> source = byCopy ? Ref<Object>(herd) : Ref<Object>(keeper);
    List<Ref<Pet>>& pets = byCopy ? herd->pets : keeper->pets;
    const auto petsOf = [byCopy](const Ref<Object>& clone) {
      return byCopy ? clone.Cast<Herd>()->pets : clone.Cast<Keeper>()->pets;
    };
    const auto first = CloneRecordAfter(*source, nullptr, clonable);
    EXPECT_NE(petsOf(first)[0], pets[0]);
    pets[1]->name = "Tim";
    const auto second = CloneRecordAfter(*source, first.Get(), clonable);
    EXPECT_NE(second, first);
    EXPECT_EQ(petsOf(second)[0], petsOf(first)[0]) << "unchanged: the earlier clone's";
    ASSERT_NE(petsOf(second)[1], petsOf(first)[1]);
    EXPECT_EQ(petsOf(second)[1]->name, "Tim");
    EXPECT_EQ(petsOf(first)[1]->name, "Tom") << "the earlier clone shows the pet as it was";
    EXPECT_NE(petsOf(second)[1], pets[1]);
    EXPECT_EQ(FirstDifference(*second, *CloneRecord(*source, clonable)), std::nullopt);

    // A pet that joins in front moves the others out of their places: each is cloned anew.
    pets.Insert(0, New<Pet>());
    const auto third = CloneRecordAfter(*source, second.Get(), clonable);
    for (const Ref<Pet>& pet : petsOf(third)) EXPECT_FALSE(pet && petsOf(second).Contains(pet));
    pets.RemoveAt(0);
    pets[1]->name = "Tom";
  }
  // A clone of a record of another class, though it holds clones of the very same pets, is not taken from.
  const auto drove = New<Drove>();
  drove->pets = herd->pets;
  const auto droveClone = CloneRecord(*drove, clonable).Cast<Drove>();
  const auto other = CloneRecordAfter(*herd, droveClone.Get(), clonable).Cast<Herd>();
  EXPECT_FALSE(droveClone->pets.Contains(other->pets[0]));
  EXPECT_EQ(FirstDifference(*other, *CloneRecord(*herd, clonable)), std::nullopt);
}

TEST(Cloning, AGraphCopySharesNothingButKeepsItsShape) {
  const auto keeper = MakeKeeper();
  const auto copy = CopyGraph(*keeper, &ClassOf<Row>()).Cast<Keeper>();

  const Ref<Pet> lion = copy->pets[0];
  EXPECT_NE(lion, keeper->pets[0]);
  EXPECT_EQ(copy->pens[3], lion);
  EXPECT_EQ(copy->doorman.Get(), static_cast<Greeter*>(lion.Get()));
  EXPECT_EQ(copy->notes["loudest"], Value(lion));
  EXPECT_EQ(lion->keeper.Lock(), copy);
  EXPECT_EQ(lion->lives(), 8);
  EXPECT_FALSE(copy->favourite);
  EXPECT_NE(copy->rota, keeper->rota);
  EXPECT_EQ(copy->row, keeper->row);
}

TEST(Cloning, TheDigestNoticesAnyStateAndNamesTheFirstDifference) {
  const auto a = MakeKeeper();
  const auto b = MakeKeeper();
  b->pets[0]->blinks = 3;
  EXPECT_EQ(DigestOf(*a), DigestOf(*b));
  EXPECT_EQ(FirstDifference(*a, *b), std::nullopt);

  b->chores->Add(3);
  EXPECT_EQ(FirstDifference(*a, *b), "chores: 2 elements vs 3 elements");
  b->pets[0]->mood = Mood::Angry;
  EXPECT_EQ(FirstDifference(*a, *b), "pets[0].mood: Calm vs Angry");
}

// The quick digest that saving compares sees what the state digest sees, in texts of any length too.
TEST(Cloning, TheChangeDigestNoticesWhatTheStateDigestNotices) {
  const auto a = MakeKeeper();
  const auto b = MakeKeeper();
  b->pets[0]->blinks = 3;
  EXPECT_EQ(ChangeDigestOf(*a), ChangeDigestOf(*b));
  EXPECT_NE(ChangeDigestOf(*a), DigestOf(*a)) << "a digest of its own, not the state digest";

  const std::function<void(Keeper&)> changes[] = {
      [](Keeper& k) { k.chores->Add(3); },
      [](Keeper& k) { (*k.chores)[1] = 7; },  // a list of numbers is mixed as its bytes: one of them differs
      [](Keeper& k) { std::swap((*k.chores)[0], (*k.chores)[1]); },
      [](Keeper& k) { k.pets[0]->mood = Mood::Angry; },
      [](Keeper& k) { k.fed = int64_t{1} << 40; },
      [](Keeper& k) { k.pets[0]->name = "Leo"; },
      [](Keeper& k) { k.pets[0]->name = "Leonardo the Lion"; },
      [](Keeper& k) { k.pets[0]->name = "Leonardo the Lioness"; },
      [](Keeper& k) { k.notes.Set("quietest", 1); },
      [](Keeper& k) { k.pets[0].Cast<Lion>()->roar = 2.5; },
      [](Keeper& k) {  // the same pet in another pen: only a key differs
        k.pens.Set(4, k.pens[3]);
        k.pens.Remove(3);
      },
  };
  List<uint64_t> seen = {ChangeDigestOf(*a)};
  for (const auto& change : changes) {
    change(*b);
    const uint64_t digest = ChangeDigestOf(*b);
    EXPECT_FALSE(seen.Contains(digest)) << "after change " << seen.Count();
    seen.Add(digest);
  }
}

// A digest of some fields sees a change in them, to the bottom of what they hold, and none in the others.
TEST(Cloning, AChangeDigestOfSomeFieldsNoticesThoseAlone) {
  const ClassInfo& type = ClassOf<Keeper>();
  const FieldInfo* const fields[] = {type.FindField("pets"), type.FindField("fed")};
  const auto a = MakeKeeper();
  const auto b = MakeKeeper();
  EXPECT_EQ(ChangeDigestOf(*a, fields), ChangeDigestOf(*b, fields));
  b->chores->Add(3);
  b->notes.Set("quietest", 1);
  EXPECT_EQ(ChangeDigestOf(*a, fields), ChangeDigestOf(*b, fields)) << "fields that are not asked for";
  b->pets[0]->name = "Leo";
  const uint64_t renamed = ChangeDigestOf(*b, fields);
  EXPECT_NE(ChangeDigestOf(*a, fields), renamed);
  b->fed = 1;
  EXPECT_NE(ChangeDigestOf(*b, fields), renamed);
}

}  // namespace
