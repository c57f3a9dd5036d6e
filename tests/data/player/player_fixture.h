#pragma once

#include "battle/battle_fixture.h"
#include "core/util.h"

// Keeps preferences in memory and holds every call until the test answers it.
class TestPlayerHost : public PlayerHost {
 public:
  struct Call {
    std::string function;
    Dict parameters;
    // Running this delivers the reply; until then the code under test is still waiting.
    CloudCallback finish;
  };

  // The object registers itself for as long as it lives and leaves none behind, so two of them
  // must not overlap.
  TestPlayerHost() { Install(this); }
  ~TestPlayerHost() override { Install(nullptr); }

  std::string GetPreferenceText(const std::string& key, const std::string& fallback) override {
    return preferences.GetOr(key, fallback);
  }
  void SetPreferenceText(const std::string& key, const std::string& text) override { preferences.Set(key, text); }
  int GetPreferenceInt(const std::string& key, int fallback) override {
    // Numbers are kept in the same text map and parsed when read; the fallback is for a key that
    // was never set.
    return preferences.Contains(key) ? Text::ParseInt(preferences[key]) : fallback;
  }
  std::string CurrentLoginId() override { return login; }
  void QueueCall(const Ref<UserInfo>&, const std::string& function, const Dict& parameters, CloudCallback callback,
                 const std::string&) override {
    calls.Add({function, parameters, callback});
  }
  void DirectCall(const std::string& function, const Dict& parameters, std::function<void(const Value&)> onResult,
                  std::function<void(const std::string&)> onFailure) override {
    // A reply's "Result" is what the server answered; a reply without one answers true.
    calls.Add({function, parameters, [=](const CloudResult& result) {
                 // A failed call reaches onFailure alone; its reply is not looked at.
                 if (result.failed) return onFailure(result.error);
                 onResult(result.reply.Contains("Result") ? result.reply["Result"] : Value(true));
               }});
  }
  void QuerySocialGraph(const std::string& query, std::function<void(const std::string&)> onAnswer) override {
    queries.Add(query);
    onAnswer(Text::Replace(graphAnswer, "QUERY", query));
  }
  // The prefix tells a test which prompt was chosen: "ok" for a plain message, "ask" for an offer
  // to buy more. Each prompt overwrites the last.
  void ShowShortage(const std::string& message, const ShortagePrompt&) override { shown = "ok: " + message; }
  void OfferCharging(const Ref<UserInfo>&, const std::string&, const std::string& question,
                     const ShortagePrompt&) override {
    shown = "ask: " + question;
  }

  Map<std::string, std::string> preferences;
  std::string login = "login";
  List<Call> calls;
  std::string graphAnswer;
  List<std::string> queries;  // every social-graph query asked, in order
  std::string shown;
};

// The battle fixture's player, logged in on Wednesday 6 March 2024 at noon.
class PlayerTest : public BattleTest {
 protected:
  // The clock and the login are set before the local data is loaded. The player's backend ID
  // equals the host's login, so this is the player logged in. The host, being a member, is
  // installed before this body runs.
  PlayerTest() {
    SetServerNow(now);
    Fill(user, "'objectId': 'me', 'backendUserObjectId': 'login'");
    user->BattleSetting = {deck};
    user->InitLocalData();
    user->LoadNotiData();
  }

  // Changes the shared constants in place; fields that are not named keep their value.
  static void Tune(std::string_view fields) { Fill(MasterTable::Const(), fields); }
  // Applies a server's answer to the player as a set of changed fields.
  void Reply(std::string_view json) { user->ApplyUserDiff(Json(json).AsMap()); }
  // Turns rewards into one line such as "1800 Cash, 4 LegendTicket", so a test can compare amount,
  // type and order together.
  static std::string Describe(const List<Ref<GeneralReward>>& rewards) {
    const auto describe = [](const auto& reward) { return Format("{0} {1}", reward->RewardValue, reward->RewardType); };
    return Text::Join(rewards.Select(describe), ", ");
  }

  const DateTime now = DateTime(2024, 3, 6, 12);
  TestPlayerHost device;
};
