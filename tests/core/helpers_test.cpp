/*
 * Checks the small helpers that the game leans on: bit sets, formulas, shuffles, enumerations,
 * texts, word masking, compression and events. Most tests call a static helper and compare exact
 * results, with edge inputs beside the usual ones. Some helpers read settings shared by the whole
 * program, such as the language, the word source or the colour mode. The fixture restores only
 * part of these, so a test that changes the others must put them back itself.
 */
#include <thread>

#include "core/gzip_util.h"
#include "core/radio_station.h"
#include "core/services/game_settings.h"
#include "core_fixture.h"

namespace {

using namespace std::string_literals;
using HelpersTest = CoreTest;

TEST_F(HelpersTest, BitSetsCountFromTheHighestBit) {
  // Ids 0 and 2 are the bits worth 128 and 32 in the first byte, and 15 is the lowest bit of the
  // second.
  EXPECT_EQ(Util::ConvertBitArray("oAE="), (List<int>{0, 2, 15}));
  EXPECT_EQ(Util::MakeBitArray({15, 0, 2}), "oAE=");
  // Ids outside the set's 16 bits count as absent instead of failing; 1 is inside but not set.
  for (const int id : {-1, 1, 16}) EXPECT_FALSE(Util::BitArrayContains("oAE=", id));
  EXPECT_THROW(Util::ConvertBitArray("o*E="), FormatError);
  EXPECT_EQ(BinaryConverter::ToNumeral(BinaryConverter::ToBinary(-2)), -2);
}

TEST_F(HelpersTest, Formulas) {
  // Always draws 10000, to show what the top of the range gives.
  struct Highest {
    int GetZeroToMann() const { return 10000; }
  } generator;
  // The second bound is never reached, whichever way the range runs: 0 to 3 tops out at 2, and 3
  // down to 0 stops at 1.
  EXPECT_EQ(Util::RandomRange(&generator, 0, 3), 2);
  EXPECT_EQ(Util::RandomRange(&generator, 3, 0), 1);
  EXPECT_EQ(Util::GetRandomEnum<Temper>(&generator), Temper::Angry);
  // Negative places give 0. The 47th number, 2971215073, is too big for an int and wraps by 2^32
  // to -1323752223.
  EXPECT_EQ((List<int>{-3, 1, 10, 47}.Select(Util::Fibonacci)), (List<int>{0, 1, 55, -1323752223}));
  for (const double z : {-2.0, 0.0, 0.7}) EXPECT_NEAR(Util::erf(z), std::erf(z), 2e-7);
}

TEST_F(HelpersTest, RandomizeKeepsEveryItemAndVariesTheOrder) {
  const List<int> source{5, 1, 5, 2, 9, 3, 7, 4};
  Util::SeedDisplayRandom(7);
  // A fair shuffle may now and then return the source order, so one changed order in twenty rounds
  // is enough.
  bool reordered = false;
  for (int round = 0; round < 20; ++round) {
    List<int> shuffled = Util::Randomize(source);
    reordered = reordered || shuffled != source;
    shuffled.Sort();
    EXPECT_EQ(shuffled, (List<int>{1, 2, 3, 4, 5, 5, 7, 9}));
  }
  EXPECT_TRUE(reordered);

  // The display draws' seed does not make a shuffle repeat.
  List<int> many;
  // Twenty different items have so many orders that two equal shuffles by chance are out of the
  // question.
  for (int i = 0; i < 20; ++i) many.Add(i);
  Util::SeedDisplayRandom(7);
  const List<int> first = Util::Randomize(many);
  Util::SeedDisplayRandom(7);
  EXPECT_NE(Util::Randomize(many), first);
}

TEST_F(HelpersTest, SequencesAndEnumerations) {
  EXPECT_EQ(ToJson(Util::CombinationsWithRepetition<int>({1, 2, 3}, 2)), "[[1,1],[1,2],[1,3],[2,2],[2,3],[3,3]]");
  // Each item on the right removes one match only, so one of the two 1s stays.
  EXPECT_EQ(Util::Difference<int>({1, 1, 2, 3}, {1, 3}), (List<int>{1, 2}));
  EXPECT_EQ(Util::ListToCountDictionary<double>({3, 1, 3}), (Map<double, int>{{3, 2}, {1, 1}}));
  Log::Capture log;
  EXPECT_EQ(Util::StringToEnum<Temper>("Angry"), Temper::Angry);
  // Only names are looked up: "3" is Angry's number, but it gives the zero value and one log
  // entry.
  EXPECT_EQ(Util::StringToEnum<Temper>("3"), Temper::Calm);
  EXPECT_EQ(log.entries.Count(), 1);
  EXPECT_TRUE(Util::EnumToList<Object>().Empty());
  ASSERT_EQ(log.entries.Count(), 2);
  EXPECT_EQ(log.entries[1].message, "'Object' is not enum type");
}

// A long enumeration is read through an index: the same members as reading in order, the first of a repeated name.
TEST_F(HelpersTest, ALongEnumerationsNamesGiveTheirFirstMembers) {
  static const std::vector<std::string> names = [] {
    std::vector<std::string> made;
    for (int i = 0; i < 20; ++i) made.push_back(Format("M{0}", i));
    return made;
  }();
  EnumInfo kinds{"Kinds", {}};
  for (int i = 0; i < 20; ++i) kinds.entries.push_back({names[i], 100 + i});
  // M3 now stands twice, as 103 and as 7; the lookup below must still give 103.
  kinds.entries.push_back({names[3], 7});
  Log::Capture log;
  for (int i = 0; i < 20; ++i) EXPECT_EQ(Util::StringToEnum(kinds, names[i]), 100 + i) << names[i];
  // One past the last name, a member's number, a wrong case and an empty text: each gives 0 and
  // one log entry, while the twenty hits log nothing.
  for (const char* unknown : {"M20", "103", "m3", ""}) EXPECT_EQ(Util::StringToEnum(kinds, unknown), 0) << unknown;
  EXPECT_EQ(log.entries.Count(), 4);
}

TEST_F(HelpersTest, Texts) {
  EXPECT_TRUE(Util::IsNullOrEmptyOrNone("NoNe"));
  EXPECT_FALSE(Util::IsNullOrEmptyOrNone(" None"));
  // Case and spaces go, accented letters included, but the tab stays.
  EXPECT_EQ(Util::ToForSearchString("Élan Vital\t"), "élanvital\t");
  // The combining accent goes along with the symbols, leaving a bare e.
  EXPECT_EQ(Util::RemoveEmoji("e\u0301\u2600\U0001F600한"), "e한");
  // 11 and 112 take "th" because the last two digits are looked at before the last one.
  EXPECT_EQ(Text::Join(List<int>{1, 11, 22, 103, 112, 4}.Select(Util::GetOrdinalSuffix), " "), "st th nd rd th th");
  EXPECT_EQ(Util::StringToList("[1, 2]"), (List<int>{1, 2}));
  EXPECT_EQ(Util::StringToVector3("(1.5, 2, 3, 4)"), (Vec3{1.5, 2, 3}));
  std::string typed = "a한";
  Util::DropLastCharacter(typed);
  EXPECT_EQ(typed, "a") << "a character of three bytes goes whole";
}

TEST_F(HelpersTest, SkillTextsFillTheirTags) {
  Localization::Set("Skill", "[%Water%]a[-][%Earth%]b[-][%Magic%]c[-]");
  GameSettings::ColorBlindMode = true;
  EXPECT_EQ(ClientUtil::GetLocalSkillStr("Skill"), "[0055FF]a[-][00FFB2]b[-][9955EA]c[-]");
  // Put back by hand, as the fixture does not reset this setting.
  GameSettings::ColorBlindMode = false;
  EXPECT_EQ(ClientUtil::GetLocalStr("Missing"), "Missing");
  EXPECT_EQ(ClientUtil::GetLocalStr("Missing", true), "");
  // The numbers in a tag pick a row and a column. The value shown is the second table's, coloured
  // where it differs from the first: 1 stays plain, 2.5 against 2 does not.
  EXPECT_EQ(ClientUtil::ReplaceConditionParamTag("[%ConditionParam_0_0_[0]%] of\n[%ConditionParam_0_1_[0:0.#]%]!",
                                                 {{1, 2}}, {{1, 2.5}}),
            "1 of\n[7FFF00]2.5[-]!");
}

TEST_F(HelpersTest, TheLongestForbiddenWordOfEitherLanguageIsMasked) {
  using enum ClientUtil::ForbiddenWordType;
  // The blank line must not count as a word, or it would match everywhere.
  const Map<std::string, std::string> lists = {{"ForbiddenWord/Chat/English", "ab\n\nabc\n"},
                                               {"ForbiddenWord/Chat/Korean", "바보\n\U0001F4A9"}};
  ClientUtil::SetForbiddenWordSource([&](const std::string& name) { return lists.GetOr(name); });
  Localization::SetLanguage("Korean");
  // "abc" wins over the shorter "ab", and "Ab" stays since case counts here. The emoji gets two
  // stars, one for each of its UTF-16 units.
  EXPECT_EQ(ClientUtil::ConvertForbiddenWord("xabcx abab Ab 바보 \U0001F4A9 a", Chat), "x***x **** Ab ** ** a");
  EXPECT_TRUE(ClientUtil::ContainsForbiddenWord("이 바보", Chat));
  EXPECT_FALSE(ClientUtil::ContainsForbiddenWord("abc", Name));

  // The source set above refers to this test's local lists, so it must not outlive them.
  ClientUtil::SetForbiddenWordSource({});  // back to the shipped lists
  EXPECT_EQ(ClientUtil::ConvertForbiddenWord("Bullshit, moderator", Chat), "********, moderator");
  EXPECT_TRUE(ClientUtil::ContainsForbiddenWord("TheModerator", Name));
}

TEST_F(HelpersTest, CompressedTextSurvivesMarksAndCuts) {
  const auto packed = [](const std::string& bytes) { return Base64::Encode(Gzip::Compress(bytes)); };
  EXPECT_EQ(GzipUtil::Zip(""), "H4sIAAAAAAAAAwMAAAAAAAAAAAA=");
  // The same letter as UTF-8 without and with a mark, as big-endian UTF-16 and as little-endian
  // UTF-32. The last mark begins with the bytes of the little-endian UTF-16 mark, so the longer
  // one has to be recognised first.
  for (const std::string& bytes : {"é"s, "\xEF\xBB\xBFé"s, "\xFE\xFF\0\xE9"s, "\xFF\xFE\0\0\xE9\0\0\0"s}) {
    EXPECT_EQ(GzipUtil::Unzip(packed(bytes)), "é");
  }
  std::string member = Gzip::Compress("some text");
  // Gzip ends in a four-byte checksum and a four-byte length. Cutting six bytes leaves half a
  // checksum, which is tolerated; the flipped bit below makes a complete checksum wrong, which is
  // not.
  EXPECT_EQ(GzipUtil::Unzip(Base64::Encode(member.substr(0, member.size() - 6))), "some text");
  member[member.size() - 6] ^= 1;
  EXPECT_THROW(GzipUtil::Unzip(Base64::Encode(member)), FormatError);
}

TEST(RadioEventTest, ListenersAreCalledAsTheyStoodWhenItWasRaised) {
  struct Counter : Object {
    int total = 0;
    void Add(int amount) { total += amount; }
    void Subtract(int amount) { total -= amount; }
  };
  RadioEvent<int> event;
  auto counter = New<Counter>();
  event.Subscribe(&event, [&](int) {
    event.Unsubscribe(&event);
    event.Unsubscribe(counter.Get(), &Counter::Add);
  });
  event.Subscribe(counter.Get(), &Counter::Add);
  event.Subscribe(counter.Get(), &Counter::Add);
  // Subtract was never subscribed, so this must leave both Add listeners in place.
  event.Unsubscribe(counter.Get(), &Counter::Subtract);
  event.Raise(1);
  event.Raise(10);
  // The first raise still calls both Adds, though one is unsubscribed during it: 2. The second
  // calls the one left: 2 + 10 = 12.
  EXPECT_EQ(counter->total, 12);

  const Weak<Counter> watched = counter;
  // One Add is still subscribed, yet the counter dies here: the event does not keep its listeners'
  // owners alive, and the raise below must cope with that.
  counter = nullptr;
  EXPECT_FALSE(watched);
  event.Raise(1);
}

TEST(RadioEventTest, ListenersSubscribedFromSeveralThreadsAtOnceAreAllKept) {
  RadioEvent<> event;
  std::atomic<int> calls = 0;
  constexpr int kThreads = 3;
  constexpr int kEach = 300;
  std::vector<int> owners(kThreads * kEach);  // their addresses name the listeners
  {
    // Leaving this block joins the threads, so all the subscribing is over before the event is
    // raised.
    std::vector<std::jthread> threads;
    for (int t = 0; t < kThreads; ++t) {
      threads.emplace_back([&, t] {
        for (int i = 0; i < kEach; ++i) {
          const void* owner = &owners[t * kEach + i];
          event.Subscribe(owner, [&] { ++calls; });
          // Odd places leave again: 150 of each thread's 300 stay, 450 in all.
          if (i % 2) event.Unsubscribe(owner);
        }
      });
    }
  }
  event.Raise();
  EXPECT_EQ(calls, kThreads * kEach / 2);
}

}  // namespace
