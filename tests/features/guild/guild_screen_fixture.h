/*
 * Gives the guild tests a ready-made guild and a way to answer server calls by hand. `GuildOf`
 * builds the record, a screen under test sends its call into `offline->calls`, `TakeCall` removes
 * it from there, and `Answered` builds the successful reply to finish it with. Since taken calls
 * leave the list, an empty list means that nothing else was sent.
 */
#pragma once

#include "base/json.h"
#include "core/record_copy.h"
#include "data/player/guild_info.h"
#include "data/player/player_fixture.h"
#include "features/guild/guild_home.h"
#include "ui/screen_fixture.h"

// A guild of three: the player with the role given, a master of another name and an applicant.
inline Ref<GuildInfo> GuildOf(const std::string& me, const std::string& myRole, const std::string& name = "Lanterns") {
  std::string json =
      "{'objectId': 'g1', 'Name': 'NAME', 'Level': 1, 'Mark': 100010001, 'Hello': 'Lamps lit nightly', 'Members': ["
      "{'objectId': 'm1', 'Role': 'ROLE', 'Owner': {'objectId': 'ME', 'Nickname': 'Rowan#0001', 'Level': 12}},"
      "{'objectId': 'm2', 'Role': 'OTHER', 'Owner': {'objectId': 'other', 'Nickname': 'Wren#0002', 'Level': 30}},"
      "{'objectId': 'm3', 'TempUser': true, 'Owner': {'objectId': 'asker', 'Nickname': 'Moth#0003'}}]}";
  // The order matters: "NAME" contains "ME" and has to go first, and the quotes turn into JSON
  // quotes last. Values must therefore hold no later placeholder and no apostrophe. The second
  // member is the master unless the player is, so a guild with the player as "Master" still has
  // just one.
  for (const auto& [key, value] : {std::pair<std::string, std::string>{"NAME", name},
                                   {"ROLE", myRole},
                                   {"ME", me},
                                   {"OTHER", myRole == "Master" ? "" : "Master"},
                                   {"'", "\""}}) {
    json = Text::Replace(json, key, value);
  }
  return Util::RecordFrom<GuildInfo>(ParseJson(json));
}

class GuildScreens : public ScreenTest {
 protected:
  // Each test asks for the quest ranking afresh.
  GuildScreens() { GuildHome::InitLastRankInfoTime(); }
  // Cleared on the way out too, so the time of the last request does not reach tests outside this
  // fixture.
  ~GuildScreens() override { GuildHome::InitLastRankInfoTime(); }
  CloudResult Answered(const Dict& reply) {
    Dict whole = reply;
    whole.Set("ErrNo", "0");
    return {.reply = whole};
  }
  // Takes the first waiting call of that function. The caller then plays the server through the
  // call's `finish`.
  TestPlayerHost::Call TakeCall(const std::string& function) {
    const int index =
        offline->calls.FindIndex([&](const TestPlayerHost::Call& call) { return call.function == function; });
    EXPECT_GE(index, 0) << function;
    // A fatal assertion cannot be used in a function that returns a value, so a missing call is
    // recorded as a failure and an empty one is returned instead of indexing with -1.
    if (index < 0) return {};
    TestPlayerHost::Call call = offline->calls[index];
    offline->calls.RemoveAt(index);
    return call;
  }
};
