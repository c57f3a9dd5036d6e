#include <gtest/gtest.h>

#include <optional>

#include "battle/model/game_message.h"

namespace {

// A name given at run time is the same name as one written in the code, and a message keeps its own copy of it, so
// the value is found after the text it was set with is gone.
TEST(MessageValuesTest, NamesGivenAtRunTimeMeetTheWrittenOnesAndOutliveTheirText) {
  const auto message = New<GameMessage>(MessageType::General);
  {
    std::string name = "Recover";
    message->Set(MessageKey(name), 12);
    name.assign("Xxxxxxx");  // same length and place: a kept view of the text would now read this
    message->Set(MessageKey(name + "Long enough to live on the heap"), "far");
  }
  EXPECT_EQ(message->GetInt("Recover"), 12);
  EXPECT_EQ(message->GetString(MessageKey(std::string("XxxxxxxLong enough to live on the heap"))), "far");
  EXPECT_FALSE(message->Has("Xxxxxxx"));
  ASSERT_EQ(message->Params.Count(), 2);
  EXPECT_EQ(message->Params.Items()[0].key.Text(), "Recover");
}

// Setting a name again replaces its value where it stands; names that share a length or a first letter stay apart.
TEST(MessageValuesTest, KeepsTheOrderOfFirstSettingAndReplacesInPlace) {
  MessageValues values;
  values.Set("Atk", Value(1));
  values.Set("Def", Value(2));
  values.Set("Atk2", Value(3));
  values.Set("Def", Value(4));
  values.Set(MessageKey(std::string("Atk")), Value(5));
  List<std::string> names;
  for (const auto& [key, value] : values) names.Add(Format("{0}={1}", key.Text(), value.ToString()));
  EXPECT_EQ(names, (List<std::string>{"Atk=5", "Def=4", "Atk2=3"}));
  EXPECT_THROW(static_cast<void>(values["Hp"]), KeyError);
  EXPECT_EQ(values.Find("Hp"), nullptr);
}

// Two names that fall on the same one of the 64 bits of names held are still told apart, and a cleared list holds
// none of its old names.
TEST(MessageValuesTest, NamesSharingABitOfTheHeldStayApartAndAClearForgetsThem) {
  std::optional<std::string> first;
  std::optional<std::string> second;
  Map<uint32_t, std::string> byBit;
  for (int n = 0; !second; ++n) {  // 65 names: two of them share a bit
    const std::string name = Format("Value{0}", n);
    const uint32_t bit = MessageKey::HashOf(name) & 63;
    if (const std::string* met = byBit.Find(bit)) {
      first = *met;
      second = name;
    } else {
      byBit.Set(bit, name);
    }
  }
  MessageValues values;
  values.Set(MessageKey(*first), Value(1));
  EXPECT_EQ(values.Find(MessageKey(*second)), nullptr);
  values.Set(MessageKey(*second), Value(2));
  values.Set(MessageKey(*first), Value(3));
  ASSERT_EQ(values.Count(), 2);
  EXPECT_EQ(values[MessageKey(*first)].As<int>(), 3);
  EXPECT_EQ(values[MessageKey(*second)].As<int>(), 2);

  values.Clear();
  EXPECT_EQ(values.Find(MessageKey(*first)), nullptr);
  values.Set(MessageKey(*second), Value(4));
  ASSERT_EQ(values.Count(), 1);
  EXPECT_EQ(values[MessageKey(*second)].As<int>(), 4);
}

// Values past the first room, and past a room reserved, move with their names and texts intact; a copy is a list of
// its own, and a list moved from is empty and can be filled again.
TEST(MessageValuesTest, ManyValuesGrowCopyAndMoveWhole) {
  List<std::string> names;
  for (int n = 0; n < 40; ++n) names.Add(Format("Value{0}", n));
  const auto text = [](int n) { return Format("a text long enough to be held apart from the value, {0}", n); };
  const auto readsWhole = [&](const MessageValues& values, int count) {
    if (values.Count() != count) return false;
    for (int n = 0; n < count; ++n) {
      if (values.Items()[n].key.Text() != names[n] || values[MessageKey(names[n])].AsText() != text(n)) return false;
    }
    return true;
  };
  MessageValues values;
  values.Reserve(3);
  for (int n = 0; n < 40; ++n) values.Set(MessageKey(names[n]), Value(text(n)));
  EXPECT_TRUE(readsWhole(values, 40));

  MessageValues copy = values;
  copy.Set(MessageKey(names[0]), Value("changed"));
  EXPECT_TRUE(readsWhole(values, 40));
  EXPECT_EQ(copy[MessageKey(names[0])].AsText(), "changed");

  MessageValues moved = std::move(values);
  EXPECT_TRUE(readsWhole(moved, 40));
  EXPECT_TRUE(values.Empty());  // NOLINT(bugprone-use-after-move): left empty on purpose
  EXPECT_EQ(values.Find(MessageKey(names[1])), nullptr);
  for (int n = 0; n < 9; ++n) values.Set(MessageKey(names[n]), Value(text(n)));
  EXPECT_TRUE(readsWhole(values, 9));

  copy = moved;
  EXPECT_TRUE(readsWhole(copy, 40));
  moved = std::move(values);
  EXPECT_TRUE(readsWhole(moved, 9));
}

// Reflection, logs and the tests' paths see the values as a map of texts, in their order.
TEST(MessageValuesTest, ReadsAsAMapOfTextsAndBack) {
  MessageValues values;
  values.Set("Name", Value("Ogre"));
  values.Set("HP", Value(40));
  const Value shown = values.ToValue();
  ASSERT_TRUE(shown.IsMap());
  EXPECT_EQ(shown.AsMap().Keys(), (List<std::string>{"Name", "HP"}));
  const MessageValues back = MessageValues::FromValue(shown);
  EXPECT_EQ(back["Name"].AsText(), "Ogre");
  EXPECT_EQ(back["HP"].As<int>(), 40);
  EXPECT_TRUE(MessageValues::FromValue(Value()).Empty());
}

// Where the thread cuts its next two small blocks, each given back at once: the same place when nothing else of its
// piece is out, since the piece is then cut again from its start.
bool CutAgainWhereItWas() {
  void* first = TreeBlocks::Take(16);
  TreeBlocks::Give(first, 16);
  void* second = TreeBlocks::Take(16);
  TreeBlocks::Give(second, 16);
  return first == second;
}

// A step's tree is given back whole, and the next one cut where it lay, even while an unwatched engine's own leaf
// lasts: that one is made apart, where a message of a tree kept would hold its piece.
TEST(MessageValuesTest, TheUnwatchedLeafHoldsNoPieceOfTheSteps) {
  if (!TreeBlocks::kCuts) GTEST_SKIP() << "the sanitizer's allocator takes every block";
  for (const bool apart : {true, false}) {
    SCOPED_TRACE(apart ? "the unwatched leaf" : "a message of a tree");
    const Ref<GameMessage> lasting = apart ? GameMessage::UnwatchedLeaf() : New<GameMessage>();
    lasting->Card(3);
    {
      const auto step = New<GameMessage>(MessageType::General);
      step->Add(New<GameMessage>(MessageType::Heal))->Set("Recover", 5)->Set("Order", List<int>{1, 2});
    }
    EXPECT_EQ(CutAgainWhereItWas(), apart);
  }
}

}  // namespace
