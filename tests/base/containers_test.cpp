/*
 * Pins down what callers of references, containers, values and number helpers lean on: which
 * misuse throws, when a record is freed, what order is kept. The reference tests compare
 * Object::LiveCount() with a count taken at their start, because other records may be alive by
 * then. Most records come from the sample header; Spark adds the kind that belongs to one thread.
 * The last test sends thrown errors through Log and reads the stack traces its capture receives.
 */
#include <thread>

#include "base/sample_records.h"
#include "testing.h"

TEST(Ref, MistakesThrow) {
  EXPECT_THROW(Ref<Pet>()->LoseLife(), NullError);
  EXPECT_THROW(New<Pet>().Cast<Lion>(), CastError);
  Pet onTheStack;
  // The last Ref to go frees its record, which must never happen to a local variable, so a record
  // not made by New is refused.
  EXPECT_THROW(Ref<Pet>{&onTheStack}, ArgumentError);
}

TEST(Ref, TheLastHolderFreesTheRecordAndWeakLinksNotice) {
  const int64_t before = Object::LiveCount();
  Ref<Greeter> greeter = New<Lion>();
  // The Ref made by the cast dies with this statement, so greeter stays the only holder and
  // clearing it below must free the lion.
  const Weak<Pet> weak = greeter.Cast<Pet>();
  EXPECT_EQ(weak->lives(), 9);
  greeter = nullptr;
  EXPECT_EQ(Object::LiveCount(), before);
  EXPECT_FALSE(weak);
  EXPECT_THROW(weak->LoseLife(), NullError);
}

namespace {

// A record of a class that lives on one thread, as a battle's do.
struct Spark : Object {  // [no-reflect]
  Spark() : Object(OneThread{}) {}
  int heat = 1;
};

}  // namespace

TEST(Ref, RecordsOfOneThreadCountAndFreeAsAnyOther) {
  const int64_t before = Object::LiveCount();
  Ref<Spark> spark = New<Spark>();
  EXPECT_THROW(Ref<Spark>()->heat++, NullError);
  {
    Spark onTheStack;
    EXPECT_THROW(Ref<Spark>{&onTheStack}, ArgumentError);
  }
  {
    List<Ref<Spark>> copies = List<Ref<Spark>>::Filled(100, spark);
    // A Ref made from a bare pointer joins the count the record already has. With a count of its
    // own, the record would be freed twice.
    Ref<Object> fromThis = Ref<Spark>(spark.Get());
    const auto copied = New<Spark>(*spark);  // a copy is of the same class, and counts the same way
    const Weak<Spark> weak = copied;
    copies.Clear();
    // Two records are alive here, spark's and its copy. The list's 100 entries were further
    // holders of the first, not records, and clearing them leaves spark and fromThis holding it.
    EXPECT_EQ(Object::LiveCount(), before + 2);
    EXPECT_TRUE(weak);
  }
  EXPECT_EQ(Object::LiveCount(), before + 1);
  const Weak<Spark> weak = spark;
  spark = nullptr;
  EXPECT_FALSE(weak);
  EXPECT_EQ(Object::LiveCount(), before);
}

TEST(Ref, OtherRecordsMayBeSharedBetweenThreads) {
  const int64_t before = Object::LiveCount();
  Ref<Pet> pet = New<Pet>();
  const Weak<Pet> weak = pet;
  {
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
      // Captured by value, so each thread has a holder of its own. Four threads make and drop
      // 20,000 copies each; a single lost update of the count would free the pet early or keep it
      // for ever.
      threads.emplace_back([pet] {
        for (int i = 0; i < 20'000; ++i) {
          Ref<Pet> copy = pet;
          copy = nullptr;
        }
      });
    }
    // Destroying a std::thread that was not joined ends the program, and the threads' holders must
    // be gone before pet is cleared as the last one.
    for (std::thread& thread : threads) thread.join();
  }
  EXPECT_EQ(Object::LiveCount(), before + 1);
  pet = nullptr;
  EXPECT_FALSE(weak);
}

TEST(List, AWalkSurvivesGrowthAndReplacement) {
  auto shared = New<List<std::string>>(List<std::string>{"a", "b"});
  std::string seen;
  for (const std::string& item : shared) {
    if (item == "a") shared->AddRange(List<std::string>::Filled(2, "c"));
    // From the first step on, shared points to another list. The walk has to keep the old one
    // alive, as item still refers into it, and it also meets the two items added on the way: a, b,
    // c, c.
    shared = New<List<std::string>>();
    seen += item;
  }
  EXPECT_EQ(seen, "abcc");
}

TEST(List, ChecksEveryIndexAndSortsStably) {
  List<int> list{21, 12, 25, 11};
  EXPECT_THROW(list[-1], IndexError);
  EXPECT_THROW(list.RemoveAt(4), IndexError);
  EXPECT_THROW(list.Insert(5, 0), IndexError);
  // The list has indexes 0 to 3, and two items from index 3 would need index 4.
  EXPECT_THROW(list.GetRange(3, 2), IndexError);
  // The keys are 2, 1, 2, 1. Equal keys keep their order even when descending, so 21 stays before
  // 25; sorting upwards and reversing would give 25, 21, 11, 12.
  list.SortByDescending([](int number) { return number / 10; });
  EXPECT_EQ(list, (List<int>{21, 25, 12, 11}));
}

// Each item is asked about once and in order, and the rest keep their order, wherever the first to go lies.
TEST(List, RemoveAllAsksEachItemOnceAndKeepsTheOrder) {
  const std::pair<std::string, std::string> cases[] = {
      {"", ""}, {"ab", "ab"}, {"xab", "ab"}, {"axbx", "ab"}, {"abx", "ab"}, {"xxx", ""}, {"x", ""},
  };
  for (const auto& [before, after] : cases) {
    List<char> list;
    for (const char each : before) list.Add(each);
    std::string asked;
    const int gone = list.RemoveAll([&](char each) {
      asked += each;
      return each == 'x';
    });
    EXPECT_EQ(std::string(list.Items().begin(), list.Items().end()), after) << before;
    EXPECT_EQ(gone, static_cast<int>(before.size() - after.size())) << before;
    // A second question about an item, or one out of turn, would show here: "axbx" must be asked
    // as a, x, b, x though only "ab" remains.
    EXPECT_EQ(asked, before);
  }
}

TEST(Map, KeepsInsertionOrderAtAnySize) {
  Map<std::string, int> map;
  for (int i = 99; i >= 0; --i) map.Add(ToText(i), i);
  // Setting a key that exists keeps its place, so "99" stays first with its new value. Removing
  // "98" and setting it again puts it last.
  map.Set("99", -1);
  map.Remove("98");
  map.Set("98", -2);
  EXPECT_EQ(map.Values().Take(2), (List<int>{-1, 97}));
  EXPECT_EQ(map.Keys().Last(), "98");
  for (int i = 0; i < 98; ++i) EXPECT_EQ(map[ToText(i)], i);
  EXPECT_THROW(map["100"], KeyError);
  EXPECT_THROW(map.Add("5", 0), KeyError);
}

TEST(Value, ConvertsNumbersFreelyAndTextOnlyOnRequest) {
  // Halves go to the even neighbour: 2.5 gives 2 and 3.5 gives 4.
  EXPECT_EQ(Value(2.5).As<int>(), 2);
  EXPECT_EQ(Value(3.5).As<int>(), 4);
  EXPECT_EQ(Value(5).As<Mood>(), Mood::Angry);
  EXPECT_THROW(Value(int64_t{1} << 32).As<int>(), ArithmeticError);
  // As converts between numbers but refuses text; To also parses it, and ignores the spaces around
  // it. An empty value is refused rather than read as zero.
  EXPECT_THROW(Value("12").As<int>(), CastError);
  EXPECT_THROW(Value().To<int>(), CastError);
  EXPECT_EQ(Value(" 12 ").To<int>(), 12);
  EXPECT_EQ(Value(true).To<std::string>(), "True");
  EXPECT_EQ(Value("1 2").To<Vec3>(), (Vec3{1, 2, 0}));
  EXPECT_EQ(Value("#f00").To<Color>(), (Color{1, 0, 0}));
  // The kind is part of equality, so an Int32 and a Double differ even where their numbers agree.
  EXPECT_NE(Value(1), Value(1.0));
}

TEST(Value, CarriesContainersAndCallbacks) {
  const Map<int, List<Mood>> moods{{7, {Mood::Asleep}}};
  EXPECT_EQ((Value(moods).As<Map<int, List<Mood>>>()), moods);

  const Value doubler = std::function<int(int)>([](int number) { return 2 * number; });
  EXPECT_EQ(doubler.As<std::function<int(int)>>()(4), 8);
  EXPECT_THROW(doubler.As<Callback>(), CastError);
}

// A list of numbers or records given to a value reads as its description's walk reads it: each element of its kind,
// a record by the record that holds it (an interface's too), an empty reference as none.
TEST(Value, ListsOfNumbersAndRecordsReadAsTheirDescriptionReadsThem) {
  const auto readsAlike = [](const auto& list) {
    const Value direct(list);
    // decltype(list) is a const reference here, and the description wanted is that of the plain
    // list type.
    const Value walked = ReadValue(TypeOf<std::remove_cvref_t<decltype(list)>>(), &list);
    if (!direct.IsList() || direct.AsList().Count() != walked.AsList().Count()) return false;
    for (int i = 0; i < walked.AsList().Count(); ++i) {
      const Value& a = direct.AsList()[i];
      const Value& b = walked.AsList()[i];
      if (a.Kind() != b.Kind() || !(a == b)) return false;
    }
    return true;
  };
  const auto lion = New<Lion>();
  EXPECT_TRUE(readsAlike(List<int>{3, -1, 0}));
  EXPECT_TRUE(readsAlike(List<int64_t>{int64_t{1} << 40, 2}));
  EXPECT_TRUE(readsAlike(List<double>{2.5, -0.0}));
  EXPECT_TRUE(readsAlike(List<float>{1.25f}));
  EXPECT_TRUE(readsAlike(List<Ref<Pet>>{lion, nullptr, New<Pet>()}));
  EXPECT_TRUE(readsAlike(List<Ref<Greeter>>{Ref<Greeter>(lion), nullptr}));
  EXPECT_TRUE(readsAlike(List<int>{}));
  // The list held the lion through its interface, yet the value still gives back the same record
  // as its full class.
  EXPECT_EQ(Value(List<Ref<Greeter>>{Ref<Greeter>(lion)})[0].As<Ref<Lion>>(), lion);
  EXPECT_EQ(Value(List<int64_t>{5}).As<List<int>>(), (List<int>{5}));
}

TEST(Numbers, EveryEdgeIsDefined) {
  EXPECT_EQ(ToInt32(-2.9), -2);
  // NaN and numbers out of range give INT32_MIN, where a plain cast would be undefined behaviour.
  EXPECT_EQ(ToInt32(NAN), INT32_MIN);
  EXPECT_EQ(ToInt32(3e9), INT32_MIN);
  EXPECT_EQ(SaturateToInt64(INFINITY), INT64_MAX);
  EXPECT_EQ(RoundHalfAway(2.996, 2), 3);
  // The result takes the sign of the divisor: -2 + 3 = 1, where the % operator gives -2.
  EXPECT_EQ(FloorMod(-2, 3), 1);
  // The true quotient, 2147483648, does not fit an int32, so it wraps round to INT32_MIN.
  EXPECT_EQ(Divide(INT32_MIN, -1), INT32_MIN);
  EXPECT_THROW(Remainder(1, 0), ArithmeticError);
}

namespace {

// Inlined into the test, this function would have no stack frame of its own for the trace to name.
[[gnu::noinline]] void ThrowFromAFileLocalFunction() { throw KeyError("no such key"); }

}  // namespace

// The program exports no names, so a trace reads them from its file: file-local functions are named too, innermost
// first.
TEST(Log, AnExceptionReachesListenersWithItsStack) {
  Log::Capture capture;
  try {
    Ref<Pet>()->LoseLife();
  } catch (const Error& error) {
    Log::Exception(error);
  }
  try {
    ThrowFromAFileLocalFunction();
  } catch (const Error& error) {
    Log::Exception(error);
  }
  // Asserted, not merely expected, because the lines below index both entries.
  ASSERT_EQ(capture.entries.Count(), 2);
  EXPECT_EQ(capture.entries[0].level, LogLevel::Exception);
  EXPECT_THAT(capture.entries[0].stackTrace, testing::HasSubstr("AnExceptionReachesListenersWithItsStack"));
  const std::string& trace = capture.entries[1].stackTrace;
  const size_t thrower = trace.find("ThrowFromAFileLocalFunction()");
  ASSERT_NE(thrower, std::string::npos) << trace;
  EXPECT_LT(thrower, trace.find("AnExceptionReachesListenersWithItsStack")) << trace;
  EXPECT_THAT(trace, testing::HasSubstr("(+0x"));
}
