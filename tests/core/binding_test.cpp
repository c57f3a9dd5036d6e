/*
 * Checks how JSON and stored data become records, and how records and values go back to text. One
 * sample record, Beast, is filled by three roads: a reader that works straight from text, a
 * builder and a by-name copy that both start from a parsed value. The tests set these side by side
 * because they differ on rounding, null, lists and faults. Later tests cover copies from stored
 * objects, unconverted and deep copies, and the backend's tagged form. The last compares a
 * shortcut that skips the text with a real write and read.
 */
#include "core/backend_protocol.h"
#include "core/read_back.h"
#include "core_fixture.h"

namespace {

// Each helper starts from a fresh Beast, so a field the JSON leaves out shows its default, such as
// Hp 7 or Drops {9}. Every single quote becomes a double one, so the JSON given here can't hold an
// apostrophe.
struct BindingTest : CoreTest {
  static Ref<Beast> Read(std::string_view json) { return Util::DeserializeJson<Beast>(Quoted(json)); }
  static Ref<Beast> Build(std::string_view json) { return Util::ToObject<Beast>(Json(json)); }
  static Ref<Beast> Copied(std::string_view json) { return Util::RecordFrom<Beast>(Json(json)); }
};

TEST_F(BindingTest, EachRoadHasItsOwnRulesForNumbersListsAndNull) {
  // The reader cuts 3.5 down to 3 while the builder rounds it to 4. The copy's 2.5 to 2 fits both
  // cutting and rounding to even, so this line alone does not tell which it does.
  EXPECT_EQ(Read("{'Hp': 3.5}")->Hp, 3);
  EXPECT_EQ(Build("{'Hp': 3.5}")->Hp, 4);
  EXPECT_EQ(Copied("{'Hp': 2.5}")->Hp, 2);
  EXPECT_EQ(Copied("{'Hp': ' 12 '}")->Hp, 12);
  EXPECT_EQ(Copied("{'Hp': true}")->Hp, 1);

  // 4294967297 is 2^32 + 1: the reader keeps the low 32 bits, which leaves 1, and the builder
  // refuses the number.
  EXPECT_EQ(Read("{'Hp': 4294967297}")->Hp, 1);
  EXPECT_THROW(Build("{'Hp': 4294967297}"), Error);

  // Drops starts as {9}. The reader and the copy replace that list, the builder adds to it, and
  // the copy also skips null and turns the text '2' into a number.
  EXPECT_EQ(Read("{'Drops': [1]}")->Drops, List<int>{1});
  EXPECT_EQ(Build("{'Drops': [1]}")->Drops, (List<int>{9, 1}));
  EXPECT_EQ(Copied("{'Drops': [1, null, '2']}")->Drops, (List<int>{1, 2}));

  // Null leaves the default 7 in place on two roads and is an error on the third.
  EXPECT_EQ(Read("{'Hp': null}")->Hp, 7);
  EXPECT_EQ(Copied("{'Hp': null}")->Hp, 7);
  EXPECT_THROW(Build("{'Hp': null}"), Error);
}

TEST_F(BindingTest, WhatIsWrittenReadsBackInAnyKeyOrder) {
  // The keys stand in another order than the fields, and the unknown key's whole nested map has to
  // be skipped for the rest to be read.
  const auto beast = Read(
      "{'Extra': [], 'Unknown': {'a': 1}, 'Traits': [{'Reach': 4}], 'Mood': 'Angry', 'Scale': 2, 'Score': 5000000000,"
      " 'Params': {'n': 1, 'x': 1.0}, 'Born': '2024-03-01T00:00:00Z', 'createdAt': '2024-03-01T00:00:00Z'}");
  EXPECT_EQ(beast->Mood, Temper::Angry);
  EXPECT_EQ(beast->Traits[0]->Reach, 4);
  EXPECT_EQ(beast->Params, (Dict{{"n", 1}, {"x", 1.0}}));
  // Extra is optional: an empty list in the JSON must give a list that is present, not an absent
  // one.
  EXPECT_EQ(beast->Extra, List<int>());
  EXPECT_EQ(beast->Born, utcNow);
  // A device-time date is held in local time, nine hours ahead in the fixture's zone, while Born
  // stays as sent.
  EXPECT_EQ(beast->createdAt.date, utcNow.AddHours(9));
  EXPECT_EQ(FirstDifference(*beast, *Util::DeserializeJson<Beast>(Util::SerializeJson(beast))), std::nullopt);
}

TEST_F(BindingTest, TheReaderNamesThePlaceOfAFault) {
  // The empty first trait is accepted here, so the fault lies at index 1. The builder refuses such
  // a trait for want of a Type.
  EXPECT_THAT([] { Read("{'Traits': [{}, {'Power': 'much'}]}"); },
              testing::ThrowsMessage<FormatError>(testing::HasSubstr(".Traits[1].Power")));
  // In turn: no text, an unclosed map, a list where a record belongs, an enumeration name in the
  // wrong case, and a text that is no date.
  for (const char* json : {"", "{'Hp': 1", "[]", "{'Mood': 'angry'}", "{'Born': 'soon'}"}) {
    EXPECT_THROW(Read(json), FormatError) << json;
  }
}

TEST_F(BindingTest, DataMayNameOnlyClassesOfTheExpectedFamily) {
  // Type picks the class to make. Venom derives from Trait, so it may stand where a Trait is
  // declared.
  const auto beast = Build("{'Main': {'Type': 'Venom', 'Dose': 2}, 'Traits': [{'Type': 'Venom'}], 'Mood': 3}");
  EXPECT_EQ(beast->Main.Cast<Venom>()->Dose, 2);
  EXPECT_TRUE(beast->Traits[0].Is<Venom>());
  EXPECT_EQ(beast->Mood, Temper::Angry);
  // Venom is no Beast and Beast is no Trait, so those names are refused, as is a trait without a
  // Type. The builder also refuses elements for Records and Extra, though it takes the same [1]
  // for Drops.
  for (const char* json : {"{'Type': 'Venom'}", "{'Main': {'Type': 'Beast'}}", "{'Traits': [{'Type': 'Beast'}]}",
                           "{'Traits': [{}]}", "{'Records': [1]}", "{'Drops': [[1]]}", "{'Extra': [1]}", "[]"}) {
    EXPECT_THROW(Build(json), Error) << json;
  }
}

TEST_F(BindingTest, PlainDataDropsNullsAndFlattensDates) {
  // A tagged date becomes its iso text unchecked: 'then' passes through as it is.
  EXPECT_EQ(ToJson(Util::JsonDataToObj(Json("{'a': null, 'b': [1, null, {'__type': 'Date', 'iso': 'then'}]}"))),
            Quoted("{'b':[1,'then']}"));
}

TEST_F(BindingTest, ABadKeyIsLoggedAndLeavesItsFieldWhole) {
  Log::Capture log;
  const auto beast = Copied("{'Hp': 'many', 'Drops': [1, 'x'], 'Main': 3, 'createdAt': 'soon', 'Score': 4}");
  EXPECT_EQ(beast->Hp, 7);
  // The 1 converted well, but the bad 'x' after it means that no part of the new list is stored.
  EXPECT_EQ(beast->Drops, List<int>{9});
  EXPECT_EQ(beast->Score, 4);
  // Four keys are bad and eight entries are logged; Score, which comes after them, is still
  // copied.
  ASSERT_EQ(log.entries.Count(), 8);
  EXPECT_EQ(log.entries[1].message, "Hp : many");
}

TEST_F(BindingTest, ACopyReplacesNestedRecordsAndEmptiesMapsInLists) {
  const auto beast = Copied("{'Main': {'Power': 5}, 'Params': {'a': 1}, 'Tables': [{'a': 1}]}");
  Util::CopySameNameValues(Json("{'Main': {'Reach': 2}}"), beast);
  // The second copy makes a new Main instead of updating the old one, so Power is back at its
  // default 1, not 5.
  EXPECT_EQ(beast->Main->Power, 1);
  EXPECT_EQ(beast->Params.Count(), 1);
  // The map inside the list arrives as an empty one: its key 'a' is lost, though the same map
  // given to Params keeps it.
  EXPECT_EQ(beast->Tables, List<Dict>::Filled(1));

  // A number or an enumeration is made new by a map just as a record is, and has no fields for its keys.
  Util::CopySameNameValues(Json("{'Hp': {'a': 1}, 'Scale': {}, 'Score': 5}"), beast);
  // Set away from Calm first, since Calm is also the default and would hide a copy that did
  // nothing.
  beast->Mood = Temper::Angry;
  Util::CopySameNameValues(Json("{'Mood': {}}"), beast);
  EXPECT_EQ(beast->Hp, 0);
  EXPECT_EQ(beast->Scale, 0);
  EXPECT_EQ(beast->Mood, Temper::Calm);
  EXPECT_EQ(beast->Score, 5);
}

// A number or a map of no date for a device-time date is no date at all: the field holds a new one, not the old.
TEST_F(BindingTest, AValueOfNoDateKindLeavesADeviceDateNew) {
  for (const char* json : {"{'createdAt': 20240301}", "{'createdAt': true}", "{'createdAt': {'iso': 'then'}}"}) {
    // The field starts with a real date, so finding 2000-01-01 afterwards proves that it was
    // replaced and not merely left alone.
    const auto beast = Copied("{'createdAt': '2024-03-01T00:00:00Z'}");
    Util::CopySameNameValues(Json(json), beast);
    EXPECT_EQ(beast->createdAt.date, DateTime(2000, 1, 1)) << json;
  }
}

TEST_F(BindingTest, EveryFormOfADateGivesTheSameServerTimeInEveryZone) {
  for (const double zone : {-8.0, 0.0, 5.5, 9.0}) {
    // The zone must be set before the records are made, because createdAt is turned into device
    // time as it is filled.
    SetZone(zone);
    for (const Value& date : {Value(utcNow), Value("2024-03-01T00:00:00Z"),
                              Json("{'__type': 'Date', 'iso': '2024-03-01T00:00:00.000Z'}")}) {
      const auto beast = Util::RecordFrom<Beast>(Dict{{"Born", date}, {"createdAt", date}});
      EXPECT_EQ(beast->Born, utcNow) << zone;
      EXPECT_EQ(beast->createdAt.ToServerTime(), utcNow) << zone;
      // The printed text is server time too: midnight in every zone, although at nine hours east
      // the held date is 09:00.
      EXPECT_EQ(beast->createdAt.ToShortDateTimeString(), "2024.03.01 00:00:00") << zone;
    }
  }
}

TEST_F(BindingTest, AStoredObjectsIdentityWinsAndItsErrorsReachTheCaller) {
  const auto stored = New<StoredObject>();
  stored->objectId = "real";
  stored->createdAt = utcNow;
  // The values claim an id of their own; the stored object's own id must win over it.
  stored->values = {{"objectId", "claimed"}, {"Hp", 2}};
  const auto beast = New<Beast>();
  Util::CopySameNameValues(*stored, beast);
  EXPECT_EQ(beast->objectId, "real");
  EXPECT_EQ(beast->createdAt.ToServerTime(), utcNow);
  // The same bad text that is only logged when a JSON map is copied is thrown here.
  stored->values.Set("Hp", "many");
  EXPECT_THROW(Util::CopySameNameValues(*stored, beast), Error);

  // Only a plain map fills a nested record here; what came before the refused key stays.
  const auto nested = New<StoredObject>();
  nested->values = {{"Dose", 2}};
  stored->values = {{"Hp", 3}, {"Main", Value(Ref<Object>(nested))}};
  EXPECT_THROW(Util::CopySameNameValues(*stored, beast), Error);
  EXPECT_EQ(beast->Hp, 3);

  // Without a creation time for a device date the copy fails there, after the pairs and the id.
  const auto fresh = New<StoredObject>();
  fresh->objectId = "new";
  fresh->values = {{"Hp", 4}};
  // Nothing is rolled back on a throw, so a caller that catches this holds a partly updated
  // record.
  EXPECT_THROW(Util::CopySameNameValues(*fresh, beast), NullError);
  EXPECT_EQ(beast->Hp, 4);
  EXPECT_EQ(beast->objectId, "new");
}

TEST_F(BindingTest, UnconvertedCopiesOnlyWidenAndADeepCopyKeepsSharing) {
  const auto beast = New<Beast>();
  // An int may widen to the 64-bit Score, a name may set an enumeration, and an unknown key is
  // passed over.
  Util::Copy2({{"Score", 3}, {"Mood", "Angry"}, {"Unknown", 1}}, beast);
  EXPECT_EQ(beast->Score, 3);
  EXPECT_EQ(beast->Mood, Temper::Angry);
  // Even a whole 1.0 is refused for an int field, yet the enumeration below takes 3.0 and refuses
  // only the fraction 2.5.
  EXPECT_THROW(Util::Copy2({{"Hp", 1.0}}, beast), CastError);
  for (const Value& angry : {Value(3), Value(3.0), Value("3"), Value(Temper::Angry)}) {
    beast->Mood = Temper::Calm;
    Util::Copy2({{"Mood", angry}}, beast);
    EXPECT_EQ(beast->Mood, Temper::Angry) << angry.ToString();
  }
  EXPECT_THROW(Util::Copy2({{"Mood", 2.5}}, beast), Error);

  beast->Main = New<Venom>();
  // Main and the list share one object. The plain copy hands on that same object; the deep copy
  // makes one new object and puts it in both places.
  beast->Traits = {beast->Main};
  const auto shallow = New<Beast>();
  Util::Copy(beast, shallow);
  EXPECT_EQ(shallow->Main, beast->Main);
  const Ref<Beast> deep = Util::DeepCopy(beast);
  EXPECT_NE(deep->Main, beast->Main);
  EXPECT_EQ(deep->Main, deep->Traits[0]);
}

// A date or a stored object travels tagged, wherever it stands among values; inside a record it stays as the record
// writes it.
TEST_F(BindingTest, TheProtocolTagsDatesAndStoredObjectsOutsideRecords) {
  const auto stored = New<StoredObject>();
  stored->objectId = "s1";
  stored->createdAt = utcNow;
  stored->values = {{"when", utcNow}, {"n", 2}};
  const auto beast = New<Beast>();
  beast->Born = utcNow;
  const Value sent = Dict{{"at", utcNow}, {"list", List<Value>{1, utcNow}}, {"stored", stored}, {"beast", beast}};

  const Dict date{{"__type", "Date"}, {"iso", "2024-03-01T00:00:00.0000000Z"}};
  const Dict tagged{{"at", date},
                    {"list", List<Value>{1, date}},
                    {"stored", Dict{{"__type", "Object"},
                                    {"objectId", "s1"},
                                    {"createdAt", date},
                                    {"updatedAt", nullptr},
                                    {"values", Dict{{"when", date}, {"n", 2}}}}},
                    {"beast", beast}};
  const std::string written = BackendProtocol::Write(sent);
  EXPECT_EQ(written, ToJson(tagged));
  // Inside the record the date is bare text without a tag, which is why it reads back as text at
  // the end of this test.
  EXPECT_NE(written.find("\"Born\":\"2024-03-01T00:00:00.0000000Z\""), std::string::npos);

  const Value read = BackendProtocol::Read(written);
  EXPECT_EQ(read["at"].As<DateTime>(), utcNow);
  EXPECT_EQ(read["list"][1].As<DateTime>(), utcNow);
  const auto arrived = read["stored"].RecordIf<StoredObject>();
  ASSERT_TRUE(arrived);
  EXPECT_EQ(arrived->createdAt, utcNow);
  EXPECT_EQ(arrived->values["when"].As<DateTime>(), utcNow);
  EXPECT_TRUE(read["beast"]["Born"].IsText());
}

// A value's kinds and contents, all the way down.
std::string Described(const Value& value) {
  // The kind comes first so that an integer and a real of equal value can't pass for each other.
  std::string text = Format("{0}:", static_cast<int>(value.Kind()));
  if (value.IsList()) {
    for (const Value& element : value.AsList()) text += "[" + Described(element) + "]";
  } else if (value.IsMap()) {
    for (const auto& [key, element] : value.AsMap()) text += key + "=" + Described(element) + ";";
  } else {
    text += value.IsReal() ? Format("{0:R}", value) : value.ToString();
  }
  return text;
}

// Without writing and reading, a plain value becomes just what its text would read back as: kind for kind, with the
// numbers that change their kind, the fractions of a float, dates and what is not finite.
TEST_F(BindingTest, APlainValueReadsBackWithoutItsText) {
  const Value plain[] = {
      nullptr,
      true,
      7,
      int64_t{1} << 40,
      int64_t{-3},
      Temper::Angry,
      0.1F,
      2.0F,
      1e20F,
      1e-7,
      2.0,
      -0.0,
      std::numeric_limits<double>::infinity(),
      std::nanf(""),
      "é and \"quotes\"\n",
      utcNow,
      DateTime(1, 1, 1),
      DateTime::FromTicks(utcNow.ticks + 1234567),
      List<Value>{1, Temper::Angry, List<Value>{0.5F}},
      Dict{{"a", 1}, {"when", utcNow}, {"inner", Dict{{"f", 0.3F}}}},
  };
  for (const Value& value : plain) {
    ASSERT_TRUE(ReadsBackPlainly(value)) << value.ToString();
    // The real write and read is the measure here, so a change to the protocol must be matched in
    // AsReadBack.
    EXPECT_EQ(Described(AsReadBack(value)), Described(BackendProtocol::Read(BackendProtocol::Write(value))))
        << value.ToString();
  }
  // None of these may take the shortcut: records and vectors, text or keys that are not valid
  // UTF-8, a map that uses the tag's own key, and a record buried deeper down.
  const Value mixed[] = {New<Beast>(),
                         Vec3{1, 2, 3},
                         std::string("broken \xFF"),
                         Dict{{"__type", "Date"}},
                         List<Value>{1, Dict{{"a", New<Beast>()}}},
                         Dict{{"\xC3", 1}}};
  for (const Value& value : mixed) EXPECT_FALSE(ReadsBackPlainly(value)) << value.ToString();
}

}  // namespace
