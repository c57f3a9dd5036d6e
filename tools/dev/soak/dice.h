#pragma once

#include "base/base.h"

namespace Soak {

// The soak's own chance, apart from any battle's. A seed gives the same rolls in every build.
class Dice {
 public:
  explicit Dice(uint64_t seed) : state_(seed) {}

  uint64_t Next();
  int Between(int least, int most);  // both included
  bool Percent(int chance) { return Between(0, 99) < chance; }
  template <class T>
  T Pick(const List<T>& choices) {
    return choices[Between(0, choices.Count() - 1)];
  }

 private:
  uint64_t state_;
};

// Writes data from patterns. A pattern is JSON with single quotes in which, from left to right,
//   <a|b|c>  stands for one of the choices, which may be patterns again,
//   <1..5>   for a whole number, and
//   $name    for one of the patterns that were defined under that name.
class Author : public Dice {
 public:
  using Dice::Dice;

  void Define(std::string_view name, List<std::string> patterns) { names_.Set(name, std::move(patterns)); }
  void DefineRange(std::string_view name, int first, int count);
  std::string Write(std::string_view pattern);

  // Sets fields of a record from a pattern without the outer braces. Naming a field that it lacks is an error.
  void Fill(Object& record, std::string_view fields);
  template <class Record>
  Ref<Record> Make(std::string_view fields) {
    const auto record = New<Record>();
    Fill(*record, fields);
    return record;
  }
  // Appends enabled rows whose IDs are their positions, and returns the last.
  template <class Row>
  Ref<Row> AddRows(List<Ref<Row>>& table, int count, std::string_view fields) {
    for (int i = 0; i < count; ++i) {
      table.Add(Make<Row>(fields));
      table.Last()->ID = table.Count() - 1;
      table.Last()->Enabled = true;
    }
    return table.Last();
  }
  template <class Row>
  Ref<Row> AddRow(List<Ref<Row>>& table, std::string_view fields) {
    return AddRows(table, 1, fields);
  }

  // A JSON object that names the class in "Type" and sets its fields. `patterns` are looked up by "Class.Field", then
  // by "Field"; without one a flag, number or enumeration gets some small value and anything else keeps its default.
  std::string WriteObject(const std::string& className, const Map<std::string, std::string>& patterns);

 private:
  std::string WriteChoice(std::string_view choices);

  Map<std::string, List<std::string>> names_;
};

}  // namespace Soak
