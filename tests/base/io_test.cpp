#include "testing.h"

#include "base/written_json.h"

using testing::HasSubstr;
using testing::ThrowsMessage;

TEST(Json, KeepsKeyOrderAndNumberKinds) {
  const std::string text = R"({"z":1,"a":[4294967297,2.0,null,true],"t":"é\"\n\u0001"})";
  const Value value = ParseJson(text);
  EXPECT_EQ(value["z"].Kind(), ValueKind::Int32);
  EXPECT_EQ(value["a"][0].Kind(), ValueKind::Int64);
  EXPECT_EQ(value["a"][1].Kind(), ValueKind::Double);
  EXPECT_EQ(ToJson(value), text);
  EXPECT_EQ(ToJson(ParseJson(ToPrettyJson(value))), text);
  EXPECT_EQ(ToJson("a\\b\xFFz\t"), "\"a\\\\b\uFFFDz\\u0009\"") << "a broken byte is replaced, the rest kept";
}

// Long texts are looked at eight bytes at a time: a byte that needs an escape, or is broken, is found wherever it lies.
TEST(Json, TextsAreEscapedAtEveryPlace) {
  const std::pair<std::string, std::string> symbols[] = {
      {"\"", "\\\""},
      {"\\", "\\\\"},
      {"\n", "\\n"},
      {"\x01", "\\u0001"},
      {"\x1F", "\\u001f"},
      {"\xFF", "\uFFFD"},
      {"\xC3", "\uFFFD"},
      {"é", "é"},
      {"\x7F", "\x7F"},
      {" ", " "},
      {"\"\x01\\", "\\\"\\u0001\\\\"},
      {"a\"b\"", "a\\\"b\\\""},  // a few in one word
  };
  for (const auto& [symbol, written] : symbols) {
    for (size_t place = 0; place <= 17; ++place) {
      const std::string before(place, 'a'), after(17 - place, 'z');
      EXPECT_EQ(ToJson(before + symbol + after), "\"" + before + written + after + "\"") << place;
    }
  }
  // A long text, such as a match's seeds, is written in parts: every escape lands where it belongs across them.
  std::string text, written;
  for (int place = 0; place < 1000; ++place) {
    const auto& [symbol, escaped] = symbols[place % std::size(symbols)];
    const std::string gap(place % 11 + 1, 'q');
    text += symbol + gap;
    written += escaped + gap;
  }
  EXPECT_EQ(ToJson(text), "\"" + written + "\"");
  EXPECT_FALSE(Text::IsValid(std::string(16, 'a') + "\xE2\x82"));
  EXPECT_TRUE(Text::IsValid(std::string(15, 'a') + "\xE2\x82\xAC"));
}

TEST(Json, BadInputSaysWhere) {
  const std::pair<std::string, const char*> cases[] = {
      {"", "empty"},
      {"{\"a\":1,\n\"b\":tru}", "line 2, byte 12"},
      {"[1,2", "byte 4"},
      {"[1] x", "byte 4"},
      {"[\"\xFF\"]", "byte 1"},
      {"[1e999]", "byte 1"},
      {std::string(10'000, '[') + std::string(10'000, ']'), "byte 257"},
  };
  for (const auto& [text, place] : cases)
    EXPECT_THAT([&] { ParseJson(text); }, ThrowsMessage<FormatError>(HasSubstr(place)));
}

// Texts read one after another on one thread each read as themselves: a longer one before, or a broken one, leaves
// nothing behind for the next, and the depth is held to for short texts as for long ones.
TEST(Json, EachTextOfAThreadReadsAsItself) {
  const std::string longer = "[" + std::string(3000, ' ') + R"("first",{"k":[1,2,3]}])";
  const std::string deep = std::string(300, '[') + std::string(300, ']');
  EXPECT_EQ(ToJson(ParseJson(longer)), R"(["first",{"k":[1,2,3]}])");
  EXPECT_EQ(ToJson(ParseJson("[7]")), "[7]");
  EXPECT_THAT([] { ParseJson("{\"a\":"); }, ThrowsMessage<FormatError>(HasSubstr("byte")));
  EXPECT_THAT([&] { ParseJson(deep); }, ThrowsMessage<FormatError>(HasSubstr("byte 257")));
  EXPECT_EQ(ToJson(ParseJson(R"({"b":"x"})")), R"({"b":"x"})");
  EXPECT_EQ(ToJson(ParseJson(longer)), R"(["first",{"k":[1,2,3]}])");
}

TEST(Json, AValueThatHoldsItselfIsRefused) {
  const Value list = List<Value>{};
  list.AsList().Add(list);
  EXPECT_THROW(ToJson(list), FormatError);
  list.AsList().Clear();
}

// A map whose text is at hand is written as that text wherever that very map stands, and an equal copy as ever.
TEST(Json, AWrittenMapIsCopiedOnlyWhereItStands) {
  const Value map = Dict{{"a", 1}};
  const Value copy = Dict{{"a", 1}};
  const Value tree = Dict{{"m", map}, {"c", copy}, {"l", List<Value>{map, 2}}};
  const WrittenMap written[] = {{&map.AsMap(), R"({"kept":true})"}};
  const JsonReplacer none = [](const Value&) { return std::nullopt; };
  EXPECT_EQ(ToJson(tree, none, written), R"({"m":{"kept":true},"c":{"a":1},"l":[{"kept":true},2]})");
  EXPECT_EQ(ToJson(tree, none, {}), ToJson(tree));
}

TEST(Codec, Base64) {
  EXPECT_EQ(Base64::Encode("fooba"), "Zm9vYmE=");
  EXPECT_EQ(Base64::Decode("Zm9v\r\nYg=="), "foob");
  for (const char* text : {"Zm9", "Zm9*", "Z===", "Zg==Zg==", "Zg=v"})
    EXPECT_THROW(Base64::Decode(text), FormatError) << text;
}

TEST(Codec, GzipStopsAtItsLimitAndAtDamage) {
  const std::string text(100'000, 'a');
  const std::string packed = Gzip::Compress(text);
  EXPECT_EQ(Gzip::Decompress(packed + "trailing", text.size()), text);
  EXPECT_THAT([&] { Gzip::Decompress(packed, text.size() - 1); },
              ThrowsMessage<FormatError>(HasSubstr("inflates past")));

  const std::string cut = packed.substr(0, packed.size() - 4);
  EXPECT_THROW(Gzip::Decompress(cut), FormatError);
  EXPECT_EQ(Gzip::Decompress(cut, Gzip::kDefaultLimit, Gzip::Truncated::KeepWhatDecoded), text);
  EXPECT_THROW(Gzip::Decompress(cut + "junk"), FormatError);
}

TEST(Codec, UrlEscapes) {
  EXPECT_EQ(Url::Escape("a b&c=é"), "a%20b%26c%3D%C3%A9");
  EXPECT_EQ(Url::Unescape("a%20b%26c%3D%C3%A9"), "a b&c=é");
  EXPECT_THROW(Url::Unescape("%2"), FormatError);
}

TEST(File, AnAtomicWriteLeavesOnlyTheNewFile) {
  const File::TemporaryFolder folder;
  const std::string path = File::JoinInside(folder.Path(), "saves/one.bytes");
  File::WriteAtomic(path, "old");
  File::WriteAtomic(path, "new");
  EXPECT_EQ(File::Read(path), "new");
  EXPECT_THROW(File::WriteAtomic(folder.Path() + "/saves", "a folder is in the way"), IoError);
  EXPECT_EQ(File::ListFilesRecursive(folder.Path()), List<std::string>{"saves/one.bytes"});
}

TEST(File, AnOutsideNameCannotLeaveItsFolder) {
  for (const std::string& name :
       List<std::string>{"", "/etc/passwd", "../x", "a/../../x", "a\\b", std::string("a\0b", 3)}) {
    EXPECT_THROW(File::JoinInside("cache", name), ArgumentError) << name;
  }
}
