/*
 * Times how a new UserInfo takes in a large reply, which is built once before the loop by writing
 * default records as JSON and parsing them back.
 */
#include <benchmark/benchmark.h>

#include "battle/model/card_info.h"
#include "data/player/user_info.h"

namespace {

template <class Record>
Value Records(int count) {
  return List<Value>::Filled(count).Select([](const Value&) { return ParseJson(ToJson(New<Record>())); });
}

// The boot reply of a veteran: 2,000 cards, 1,000 runes and 500 pieces of equipment, every field given.
void ApplyBootReply(benchmark::State& state) {
  const Dict reply = {{"GameUser", ParseJson(ToJson(New<UserInfo>()))},
                      {"MyCards", Records<CardInfoBase>(2000)},
                      {"MyRunes", Records<RuneInfo>(1000)},
                      {"MyEquipments", Records<EquipmentInfo>(500)},
                      {"MyTitles", List<Value>()},
                      {"MyInventory", List<Value>()}};
  // A fresh UserInfo each time, so no iteration applies the reply over an earlier one's data.
  for (auto _ : state) New<UserInfo>()->Apply(reply);
}
BENCHMARK(ApplyBootReply)->Unit(benchmark::kMillisecond);

}  // namespace
