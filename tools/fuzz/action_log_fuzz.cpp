#include "battle/model/action_log_file.h"
#include "battle/model/user_action.h"
#include "fuzz/fuzz.h"

namespace {

void RequireRoundTrip(std::string_view bytes) {
  const std::string saved = ActionLogFile::Encode(ActionLogFile::Decode(bytes));
  Require(ActionLogFile::Encode(ActionLogFile::Decode(saved)) == saved);
}

}  // namespace

// A save that reads survives being saved again. The input replaces the end of a sound file, from the place that its
// first two bytes give, so that the search gets past the fixed head.
void Fuzz(std::string_view input) {
  if (input.size() < 2) return;
  const std::string sound = ActionLogFile::Encode({New<UserAction>("SwapCard", 1, 2), New<UserAction>("Attack")});
  const size_t kept = (static_cast<uint8_t>(input[0]) << 8 | static_cast<uint8_t>(input[1])) % sound.size();
  RequireRoundTrip(sound.substr(0, kept) + std::string(input.substr(2)));
}
