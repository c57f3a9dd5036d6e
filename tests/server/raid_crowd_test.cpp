#include <netinet/in.h>
#include <cstring>
#include <future>

#include "server/http/http_listener.h"

#include "server/raid_fixture.h"

namespace {

// A cloud function called over the wire, on a connection of its own. A failure comes back as text, so that an
// assertion on it says what went wrong.
Value CallOverTheWire(int port, const std::string& session, const std::string& function, const Dict& params,
                      const std::string& callId = BackendProtocol::NewCallId()) {
  const std::string body = BackendProtocol::Write(params);
  const std::string request = Format(
      "POST /backend/functions/{0} HTTP/1.1\r\nHost: here\r\nConnection: close\r\nContent-Type: "
      "application/json\r\nContent-Length: {1}\r\n{2}: QUORAMEXBEND_PRIME\r\n{3}: {4}\r\n{5}: Queue\r\n{6}: "
      "{7}\r\n\r\n{8}",
      function, body.size(), BackendProtocol::kApplicationIdHeader, BackendProtocol::kSessionHeader, session,
      BackendProtocol::kRoadHeader, BackendProtocol::kCallIdHeader, callId, body);
  const int socket = ::socket(AF_INET, SOCK_STREAM, 0);
  const ScopeExit closing([socket] { close(socket); });
  sockaddr_in address{.sin_family = AF_INET, .sin_port = htons(static_cast<uint16_t>(port))};
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (connect(socket, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0)
    return Value("connect: " + std::string(std::strerror(errno)));
  if (send(socket, request.data(), request.size(), MSG_NOSIGNAL) != static_cast<ssize_t>(request.size()))
    return Value("send: " + std::string(std::strerror(errno)));
  std::string answer;
  char bytes[16384];
  for (ssize_t count; (count = read(socket, bytes, sizeof bytes)) > 0;)
    answer.append(bytes, static_cast<size_t>(count));
  const size_t split = answer.find("\r\n\r\n");
  if (split == std::string::npos) return Value("no answer: " + answer.substr(0, 300));
  const Value result = BackendProtocol::Read(answer.substr(split + 4)).Get("result");
  return result.IsNone() ? Value("no result: " + answer.substr(0, 300)) : result;
}

// Fifty players fight one boss at once over the wire, twenty battles each, and each sends every end twice at once as
// a game that lost the first answer would. The health falls by the replayed damage of the battles that came in
// before the last blow, the boss falls once, and each of them is paid once.
TEST_F(RaidTest, AThousandClaimsAtOnceCountEachBattleOnceAndTheBossFallsOnce) {
  constexpr int kPlayers = 50;
  constexpr int kBattles = 20;
  const std::string owner = playerId;
  const std::string ownerToken = token;
  const std::string raidId = Summon(1, 3);
  Fight(raidId, 1);
  ASSERT_EQ(Call("OpenRaidToFriends", {{"RaidObjectID", raidId}}).status, 200);
  List<std::string> tokens;
  List<std::string> ids;
  for (int number = 0; number < kPlayers; ++number) {
    ids.Add(NewPlayer(Format("fighter {0}", number)));
    tokens.Add(token);
    Befriend(owner, ids.Last());
  }

  // Two blows a battle: the boss has health for some six hundred such battles, and a thousand are fought.
  const double startHealth = Raid(raidId)->CurrentHP;
  const List<Ref<UserRaidRecord>> before = Call("GetRaidDetail", {{"RaidObjectID", raidId}})
                                               .result["RaidRecords"]
                                               .AsList()
                                               .Select(Util::RecordFrom<UserRaidRecord>);
  double damageBefore = 0;
  for (const auto& record : before) damageBefore += record->AccDamage;

  HttpListener listener(0);
  const int port = Text::ParseInt(Text::Split(listener.Address(), ':').Last());
  std::thread serving([&] {
    listener.Run(HttpListener::Handler(
        [&](WebRequest request, HttpListener::Respond respond) { service->Handle(request, std::move(respond)); }));
  });
  const ScopeExit stop([&] {
    listener.Stop();
    serving.join();
  });
  struct Claimed {
    Value seed;
    Value first;
    Value second;
  };
  std::vector<std::vector<Claimed>> claims(kPlayers);
  std::vector<std::thread> fighters;
  for (int number = 0; number < kPlayers; ++number) {
    fighters.emplace_back([&, number] {
      const std::string session = tokens[number];
      for (int battle = 0; battle < kBattles; ++battle) {
        const Value start = CallOverTheWire(port, session, "RaidStart",
                                            {{"RaidObjectID", raidId},
                                             {"SelectedCards", List<Value>()},
                                             {"MasterTableStamp", MasterTable::Instance().TimeStamp},
                                             {"BattleSettingIndex", 0}});
        if (!start.IsMap() || !start.Contains("BattleSeed")) {
          // The boss has fallen. Any other answer, or none, is a fault: a fighter who stopped for it would leave the
          // boss standing or the count short, with nothing to tell why.
          const std::string said = start.IsMap() ? BackendProtocol::Write(start) : start.ToString();
          if (!Text::Contains(said, "RAID_ALREADY_FINISHED")) ADD_FAILURE() << "fighter " << number << ": " << said;
          break;
        }
        Claimed claim{.seed = start["BattleSeed"]};
        // The battle as the fighter's game plays it: two blows, or one when the boss has less health left than a blow
        // takes, for then the battle is over and the game sends no blow more. It is played on the listener's thread,
        // since a battle's records count their references on one thread only.
        std::promise<std::string> playing;
        listener.Post([&] {
          try {
            playing.set_value(ToJson(Play(claim.seed, 2)->battleStatus->userActions));
          } catch (...) {
            playing.set_exception(std::current_exception());
          }
        });
        const std::string actions = playing.get_future().get();
        // Two tries of the battle's one end, as the game names it.
        const std::string end = BackendProtocol::BattleEndCallId(start["BattleSeed"]["objectId"].AsText());
        std::thread again([&] { claim.second = CallOverTheWire(port, session, "RaidEnd", EndParams(actions), end); });
        claim.first = CallOverTheWire(port, session, "RaidEnd", EndParams(actions), end);
        again.join();
        claims[number].push_back(claim);
      }
    });
  }
  for (std::thread& fighter : fighters) fighter.join();

  int sent = 0;
  int counted = 0;
  int blows = 0;
  double countedDamage = 0;
  for (const std::vector<Claimed>& player : claims) {
    for (const Claimed& claim : player) {
      sent += 2;
      ASSERT_TRUE(claim.first.IsMap() && claim.second.IsMap())
          << BackendProtocol::Write(claim.first) << " / " << BackendProtocol::Write(claim.second);
      EXPECT_EQ(Essence(claim.first), Essence(claim.second)) << "two ends of one battle are answered alike";
      const int64_t replayed = Play(claim.seed, 2)->GetTotalDamage();
      EXPECT_EQ(claim.first["TotalDamage"].To<int64_t>(), replayed);
      if (!claim.first.Contains("PlayCount")) continue;
      ++counted;
      countedDamage += static_cast<double>(replayed);
      if (claim.first["RaidInfo"]["CurrentHP"].To<double>() <= 0) ++blows;
    }
  }
  EXPECT_GE(sent, 1000);
  EXPECT_GT(counted, kPlayers) << "the fight went on for rounds";
  token = ownerToken;
  const Ref<UserRaid> raid = Raid(raidId);
  EXPECT_EQ(blows, 1) << "the boss falls once";
  EXPECT_LE(raid->CurrentHP, 0);
  EXPECT_EQ(startHealth - raid->CurrentHP, countedDamage) << "only the replays count, each once";
  double recorded = -damageBefore;
  for (const auto& record : Call("GetRaidDetail", {{"RaidObjectID", raidId}})
                                .result["RaidRecords"]
                                .AsList()
                                .Select(Util::RecordFrom<UserRaidRecord>)) {
    recorded += record->AccDamage;
  }
  EXPECT_EQ(recorded, countedDamage);

  // Every fighter claims twice at once, and is paid once.
  now = now.AddSeconds(1);
  List<int> goldBefore;
  for (const std::string& session : tokens) {
    token = session;
    goldBefore.Add(BootedUser()->Gold);
  }
  std::vector<std::pair<Value, Value>> rewards(kPlayers);
  std::vector<std::thread> claimers;
  for (int number = 0; number < kPlayers; ++number) {
    claimers.emplace_back([&, number] {
      const Dict params{{"RaidObjectID", raidId}};
      const std::string press = BackendProtocol::NewCallId();  // two tries of one press
      std::thread again(
          [&] { rewards[number].second = CallOverTheWire(port, tokens[number], "ClaimRaidReward", params, press); });
      rewards[number].first = CallOverTheWire(port, tokens[number], "ClaimRaidReward", params, press);
      again.join();
    });
  }
  for (std::thread& claimer : claimers) claimer.join();
  for (int number = 0; number < kPlayers; ++number) {
    const Value& paid = rewards[number].first;
    ASSERT_TRUE(paid.IsMap() && paid.Contains("Rewards")) << ToJson(paid);
    EXPECT_EQ(Essence(paid), Essence(rewards[number].second));
    int gold = 0;
    for (const Value& entry : paid["Rewards"].AsList()) gold += entry.Contains("Gold") ? entry["Gold"].To<int>() : 0;
    token = tokens[number];
    EXPECT_EQ(BootedUser()->Gold, goldBefore[number] + gold) << "fighter " << number;
  }
  EXPECT_EQ(Util::RecordFrom<UserRaid>(Call("GetRaidDetail", {{"RaidObjectID", raidId}}).result["RaidInfo"])
                ->RewardTakenUsers.Count(),
            kPlayers);
}

}  // namespace
