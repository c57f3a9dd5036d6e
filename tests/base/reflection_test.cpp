/*
 * Exercises classes, fields, methods, enumerations and containers through their runtime
 * descriptions, using the sample records. Values enter as Value and are converted to the type of
 * the field or parameter, and what does not fit throws. The container tests work through untyped
 * pointers, which the As helper turns back into typed references.
 */
#include "base/sample_records.h"
#include "testing.h"

using testing::ElementsAre;

TEST(Reflection, MakesAClassByNameAndListsItsPublicFieldsBasesFirst) {
  const Ref<Pet> pet = CreateByName<Pet>("Lion");
  std::vector<std::string_view> names;
  for (const FieldInfo& field : ClassOf(*pet).Fields()) names.push_back(field.name);
  // The private lives_ and the static population are not listed.
  EXPECT_THAT(names, ElementsAre("name", "mood", "collar", "keeper", "blinks", "roar"));
  EXPECT_EQ(ClassOf<Lion>().Base(), &ClassOf<Pet>());

  SetField(*pet, "mood", "Angry");
  SetField(*pet, "roar", 3);
  SetField(*pet, "collar", Dict{{"size", 4}});
  EXPECT_EQ(GetField(*pet, "roar"), Value(3.0));
  // The empty keeper is left out, the mood is written as its number, and lives comes last, through
  // its accessor, although it is no public field.
  EXPECT_EQ(ToJson(pet), R"({"name":"","mood":5,"collar":{"size":4},"blinks":0,"roar":3.0,"lives":9})");
}

TEST(Reflection, RefusesWhatDoesNotFit) {
  // Keeper is a known class but not a Pet, and is refused just like an unknown name.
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
  // Greeter is not Pet's first base, so the reference has to be converted; copying its raw pointer
  // would call Greet on the wrong address.
  SetField(*keeper, "doorman", keeper->favourite);
  EXPECT_EQ(keeper->doorman->Greet(), "Tom purrs");
}

TEST(Reflection, CallsMethodsByNameAndArgumentCount) {
  const auto keeper = New<Keeper>();
  const auto call = [&](std::string_view name, std::vector<Value> arguments) {
    // FindMethod gives null when nothing matches, so this helper is only for methods that exist.
    return ClassOf(*keeper).FindMethod(name, arguments.size())->Call(*keeper, arguments);
  };
  // Five portions of a four-letter food make 20. Rest without arguments then takes its default of
  // 8 hours, leaving 12.
  EXPECT_EQ(call("Feed", {5, "fish"}), Value(int64_t{20}));
  call("Rest", {});
  EXPECT_EQ(keeper->fed, 12);
  call("Call", {"Angry"});
  EXPECT_EQ(keeper->fed, 5);
  // The argument count picks the overload: none sets 1, while one, read as a Mood, set 5.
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

namespace {

// Without a default constructor, no empty element can be made for a reader to fill.
struct Numbered {
  explicit Numbered(int n) : n(n) {}
  int n;
};

template <class T>
T& As(void* storage) {
  return *static_cast<T*>(storage);
}

}  // namespace

// Readers fill containers through their descriptions alone, without knowing their types.
TEST(Reflection, DescribesHowToWalkAndFillEachKindOfContainer) {
  List<int> list;
  const TypeInfo& listType = TypeOf<List<int>>();
  ASSERT_EQ(listType.kind, TypeKind::List);
  // The 2 creates no elements, as the count is 2 only after both adds.
  listType.clear(&list, 2);
  As<int>(listType.add(&list)) = 4;
  As<int>(listType.add(&list)) = 7;
  EXPECT_EQ(listType.count(&list), 2);
  EXPECT_EQ(As<int>(listType.at(&list, 1)), 7);

  Map<int, std::string> map;
  const TypeInfo& mapType = TypeOf<Map<int, std::string>>();
  ASSERT_EQ(mapType.kind, TypeKind::Map);
  EXPECT_EQ(mapType.key, &TypeOf<int>());
  const int three = 3;
  As<std::string>(mapType.addKey(&map, &three)) = "three";
  // The key comes as a Value and is converted to the map's int key, where addKey takes a pointer
  // to a key of the exact type.
  As<std::string>(mapType.addValueKey(&map, Value(12))) = "twelve";
  As<std::string>(mapType.addKey(&map, &three)) += "!";  // the key is found again, not added twice
  EXPECT_EQ(mapType.count(&map), 2);
  EXPECT_EQ(*static_cast<const int*>(mapType.keyAt(&map, 1)), 12);
  EXPECT_EQ(As<std::string>(mapType.at(&map, 0)), "three!");

  std::optional<int> slot;
  const TypeInfo& slotType = TypeOf<std::optional<int>>();
  ASSERT_EQ(slotType.kind, TypeKind::Optional);
  EXPECT_EQ(slotType.count(&slot), 0);
  As<int>(slotType.add(&slot)) = 5;
  EXPECT_EQ(slot, 5);
  slotType.clear(&slot, 0);
  EXPECT_EQ(slot, std::nullopt);

  Ref<List<int>> shared;
  const TypeInfo& sharedType = TypeOf<Ref<List<int>>>();
  ASSERT_EQ(sharedType.kind, TypeKind::Shared);
  // An empty Ref counts as no elements, and add makes the list it then holds.
  EXPECT_EQ(sharedType.count(&shared), 0);
  EXPECT_EQ(sharedType.add(&shared), shared.Get());
  EXPECT_EQ(sharedType.at(&shared, 0), shared.Get());
  ASSERT_TRUE(shared);
  EXPECT_EQ(sharedType.element, &TypeOf<List<int>>());
}

// What cannot make its elements cannot be read into: it is only copied.
TEST(Reflection, AContainerOfWhatCannotBeMadeEmptyIsOpaque) {
  for (const TypeInfo* type :
       {&TypeOf<List<Numbered>>(), &TypeOf<Map<int, Numbered>>(), &TypeOf<std::optional<Numbered>>()}) {
    EXPECT_EQ(type->kind, TypeKind::Opaque) << type->name;
    // The walking functions are null for an opaque type, so the kind must be checked before they
    // are called.
    EXPECT_EQ(type->count, nullptr) << type->name;
    EXPECT_NE(type->assign, nullptr) << type->name;
  }
  List<Numbered> copy;
  const List<Numbered> original{Numbered(2)};
  TypeOf<List<Numbered>>().assign(&copy, &original);
  ASSERT_EQ(copy.Count(), 1);
  EXPECT_EQ(copy[0].n, 2);
}
