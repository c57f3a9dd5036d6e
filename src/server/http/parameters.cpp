/*
 * Turns a request's JSON body into typed values. The body is parsed once into a map; a getter
 * looks its key up there, checks the kind and either returns the value or throws a Refusal. A
 * missing key reads as a none value, which fails the same kind check as a wrong one, so both leave
 * by one path.
 */
#include "server/http/parameters.h"

#include "core/backend_protocol.h"
#include "core/json_binding.h"

Parameters Parameters::FromBody(std::string_view json) {
  // An empty body gives an empty map, so a refusal comes only from a getter whose key is then
  // missing.
  if (json.empty()) return Parameters({});
  try {
    return Parameters(BackendProtocol::Read(json).AsMap());
  } catch (const Error&) {
    throw Refusal("the body is not a JSON object");
  }
}

// Never returns, so the code after a failed check in a getter can rely on the kind it needs.
void Parameters::Refuse(std::string_view key, std::string_view wanted) {
  throw Refusal(Format("the parameter {0} must be {1}", key, wanted));
}

bool Parameters::Bool(std::string_view key) const {
  const Value value = values_.GetOr(key);
  if (!value.IsBool()) Refuse(key, "true or false");
  return value.As<bool>();
}

int Parameters::Int(std::string_view key) const {
  const Value value = values_.GetOr(key);
  // A boolean, a list or a missing value is neither Int32 nor text, so it leaves `parsed` empty
  // and is refused below.
  if (value.Kind() == ValueKind::Int32) return value.As<int>();
  const auto parsed = value.IsText() ? ::Text::TryParseInt(value.AsText()) : std::nullopt;
  if (!parsed) Refuse(key, "a whole number");
  return *parsed;
}

int Parameters::Amount(std::string_view key) const {
  const int amount = Int(key);
  if (amount < 0) Refuse(key, "0 or more");
  return amount;
}

int Parameters::Index(std::string_view key, int count) const {
  // Amount has already turned down negatives: with a count of 3, the values 0 to 2 pass and 3 is
  // refused.
  const int index = Amount(key);
  if (index >= count) Refuse(key, Format("below {0}", count));
  return index;
}

double Parameters::Number(std::string_view key) const {
  const Value value = values_.GetOr(key);
  if (!value.IsNumber()) Refuse(key, "a number");
  return value.As<double>();
}

std::string Parameters::Text(std::string_view key, size_t longest) const {
  const Value value = values_.GetOr(key);
  if (!value.IsText()) Refuse(key, "a text");
  if (value.AsText().size() > longest) Refuse(key, Format("at most {0} bytes long", longest));
  return value.AsText();
}

List<int> Parameters::Ints(std::string_view key) const {
  const Value value = values_.GetOr(key);
  const auto isInt = [](const Value& element) { return element.Kind() == ValueKind::Int32; };
  if (!value.IsList() || !value.AsList().All(isInt)) Refuse(key, "a list of whole numbers");
  return value.As<List<int>>();
}

List<std::string> Parameters::Texts(std::string_view key) const {
  const Value value = values_.GetOr(key);
  if (!value.IsList() || !value.AsList().All(&Value::IsText)) Refuse(key, "a list of texts");
  return value.As<List<std::string>>();
}

Dict Parameters::Entries(std::string_view key) const {
  Value value = values_.GetOr(key);
  if (value.IsText()) {
    try {
      // npos lifts the usual length limit, which is meant for plain texts.
      value = ParseJson(Text(key, std::string::npos));
    } catch (const Error&) {
      Refuse(key, "a map, or a text of JSON that holds one");
    }
  }
  // Also catches a text that is valid JSON but holds no map, such as "[1]".
  if (!value.IsMap()) Refuse(key, "a map, or a text of JSON that holds one");
  return value.AsMap();
}

void Parameters::ReadJson(std::string_view key, const TypeInfo& type, void* storage) const {
  // Read outside the try: a Refusal is an Error too, and the catch below would wrap its message in
  // a second one.
  const std::string json = Text(key, std::string::npos);
  try {
    Util::ReadJson(json, type, storage);
  } catch (const Error& error) {
    Refuse(key, Format("JSON of the right shape ({0})", error.what()));
  }
}
