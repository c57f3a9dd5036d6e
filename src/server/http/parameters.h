#pragma once

#include "server/http/web_messages.h"

// What a caller sent. Each getter refuses the request, naming the key, when its value is missing or of another kind.
class Parameters {
 public:
  static constexpr int kLongestText = 1024;  // bytes

  explicit Parameters(Dict values) : values_(std::move(values)) {}
  static Parameters FromBody(std::string_view json);  // a JSON object, or nothing at all

  bool Has(std::string_view key) const { return !values_.GetOr(key).IsNone(); }

  bool Bool(std::string_view key) const;
  int Int(std::string_view key) const;     // also from its decimal text
  int Amount(std::string_view key) const;  // an int that is not negative
  int Index(std::string_view key, int count) const;
  double Number(std::string_view key) const;
  std::string Text(std::string_view key, size_t longest = kLongestText) const;
  List<int> Ints(std::string_view key) const;
  List<std::string> Texts(std::string_view key) const;
  Dict Entries(std::string_view key) const;  // also from a text of JSON, as some callers write it

  // A text that holds JSON, read as a List of records or another reflected type.
  template <class T>
  T Json(std::string_view key) const {
    T result{};
    ReadJson(key, TypeOf<T>(), &result);
    return result;
  }

  [[noreturn]] static void Refuse(std::string_view key, std::string_view wanted);

  const Dict& All() const { return values_; }  // as sent, to tell a repeated call from another

 private:
  void ReadJson(std::string_view key, const TypeInfo& type, void* storage) const;

  Dict values_;
};
