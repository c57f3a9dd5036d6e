#include "battle/model/user_action.h"
#include "fuzz/fuzz.h"
#include "server/http/parameters.h"

// A call's body, read by every getter under every key it holds: each value is taken or refused by name, and a taken
// text is no longer than the getter allows.
void Fuzz(std::string_view input) {
  Parameters params({});
  try {
    params = Parameters::FromBody(input);
  } catch (const Refusal&) {
    return;
  } catch (const std::exception& error) {
    Unexpected(error);
  }
  const auto refused = [](auto&& get) {
    try {
      get();
    } catch (const Refusal&) {
      // A value of another kind, named back to the caller.
    } catch (const std::exception& error) {
      Unexpected(error);  // the server would log it and answer with its own error
    }
  };
  for (const auto& [key, value] : params.All()) {
    refused([&] { params.Bool(key); });
    refused([&] { params.Int(key); });
    refused([&] { Require(params.Amount(key) >= 0); });
    refused([&] {
      const int index = params.Index(key, 7);
      Require(index >= 0 && index < 7);
    });
    refused([&] { params.Number(key); });
    refused([&] { Require(params.Text(key, 16).size() <= 16); });
    refused([&] { params.Ints(key); });
    refused([&] { params.Texts(key); });
    refused([&] { params.Entries(key); });
    refused([&] { params.Json<List<Ref<UserAction>>>(key); });
  }
}
