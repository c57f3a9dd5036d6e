#include "base/sample_records.h"
#include "testing.h"

using testing::ElementsAre;

TEST(Reflection, MakesAClassByNameAndListsItsPublicFieldsBasesFirst) {
  const Ref<Pet> pet = CreateByName<Pet>("Lion");
  std::vector<std::string_view> names;
  for (const FieldInfo& field : ClassOf(*pet).Fields()) names.push_back(field.name);
  EXPECT_THAT(names, ElementsAre("name", "mood", "collar", "keeper", "blinks", "roar"));
  EXPECT_EQ(ClassOf<Lion>().Base(), &ClassOf<Pet>());

  SetField(*pet, "mood", "Angry");
  SetField(*pet, "roar", 3);
  SetField(*pet, "collar", Dict{{"size", 4}});
  EXPECT_EQ(GetField(*pet, "roar"), Value(3.0));
  EXPECT_EQ(ToJson(pet), R"({"name":"","mood":5,"collar":{"size":4},"blinks":0,"roar":3.0,"lives":9})");
}

TEST(Reflection, RefusesWhatDoesNotFit) {
  EXPECT_THROW(CreateByName<Pet>("Keeper"), KeyError);
  EXPECT_THROW(CreateByName<Pet>("Unicorn"), KeyError);
  const auto keeper = New<Keeper>();
  EXPECT_THROW(SetField(*keeper, "lives_", 1), KeyError);
  EXPECT_THROW(SetField(*keeper, "favourite", New<Row>()), CastError);
  EXPECT_THROW(SetField(*keeper, "fed", "many"), FormatError);
}

TEST(Reflection, WritesARecordIntoAnInterfaceField) {
  const auto keeper = New<Keeper>();
  keeper->favourite->name = "Tom";
  SetField(*keeper, "doorman", keeper->favourite);
  EXPECT_EQ(keeper->doorman->Greet(), "Tom purrs");
}

TEST(Reflection, CallsMethodsByNameAndArgumentCount) {
  const auto keeper = New<Keeper>();
  const auto call = [&](std::string_view name, std::vector<Value> arguments) {
    return ClassOf(*keeper).FindMethod(name, arguments.size())->Call(*keeper, arguments);
  };
  EXPECT_EQ(call("Feed", {5, "fish"}), Value(int64_t{20}));
  call("Rest", {});
  EXPECT_EQ(keeper->fed, 12);
  call("Call", {"Angry"});
  EXPECT_EQ(keeper->fed, 5);
  call("Call", {});
  EXPECT_EQ(keeper->fed, 1);
  EXPECT_EQ(ClassOf<Pet>().FindMethod("LoseLife"), nullptr) << "Pet is not callable by name";
}

TEST(Reflection, NamesEnumerationsBothWays) {
  EXPECT_EQ(EnumName(Mood::Asleep), "Asleep");
  EXPECT_EQ(EnumName(Mood{7}), "7");
  EXPECT_EQ(ParseEnum<Mood>(" Angry "), Mood::Angry);
  EXPECT_EQ(ParseEnum<Mood>("5"), Mood::Angry);
  EXPECT_EQ(TryParseEnum<Mood>("angry"), std::nullopt);
  EXPECT_EQ(TryParseEnum<Mood>("angry", true), Mood::Angry);
}
