#include <future>
#include <thread>

#include "server/accounts/secrets.h"
#include "server/calls/cloud_call.h"
#include "server/http/call_lanes.h"
#include "server/service_fixture.h"

namespace {

// While one transaction holds the write lock, another reads beside it what was committed; one that read before a
// commit and then writes is stopped at its first write, and the service runs such a call again.
TEST(SideBySide, AReaderNeverWaitsAndAWriterOfOldReadsIsStopped) {
  File::TemporaryFolder folder;
  Database store(folder.Path() + "/store.sqlite", Database::Kind::Service);
  store.Run("CREATE TABLE counts (n INTEGER)");
  store.Run("INSERT INTO counts VALUES (1)");
  const auto count = [&] { return store.Query("SELECT n FROM counts")[0]["n"].As<int>(); };

  Database::Transaction writing(store);
  store.Run("UPDATE counts SET n = 2");
  std::async(std::launch::async, [&] {
    Database::Transaction reading(store, Database::Transaction::Lock::AtFirstWrite);
    EXPECT_EQ(count(), 1);
    EXPECT_EQ(reading.Commit(), 0) << "it wrote nothing, and took no lock";
  }).get();

  std::promise<void> hasRead, committed;
  auto late = std::async(std::launch::async, [&] {
    Database::Transaction reading(store, Database::Transaction::Lock::AtFirstWrite);
    const int seen = count();
    hasRead.set_value();
    committed.get_future().wait();
    EXPECT_THROW(store.Run("UPDATE counts SET n = ?", seen + 10), Database::Conflict);
    EXPECT_THROW(count(), Database::Conflict) << "nothing more of it runs, even where the conflict was caught";
  });
  hasRead.get_future().wait();
  EXPECT_GT(writing.Commit(), 0);
  committed.set_value();
  late.get();
  EXPECT_EQ(count(), 2);

  std::async(std::launch::async, [&] {
    Database::Transaction again(store, Database::Transaction::Lock::AtFirstWrite);
    store.Run("UPDATE counts SET n = ?", count() + 10);
    again.Commit();
  }).get();
  EXPECT_EQ(count(), 12);
}

// Calls of two players on four threads at once, each of which changes its own player and the other: every thread
// keeps copies of the players, and no change is lost to a copy that another thread's commit made old.
TEST_F(ServiceTest, CallsOnManyThreadsAtOnceLoseNoChange) {
  const std::string firstToken = token;
  const std::string second = SignUpPlayer("second");
  const std::string secondToken = token;
  const auto goldOf = [&](const std::string& playerId) {
    int64_t gold = 0;
    RunAsFunction([&](CloudCall& call) { gold = call.OtherUser(playerId)->Gold; });
    return gold;
  };
  const int64_t firstBefore = goldOf(playerId), secondBefore = goldOf(second);

  SetCodeUnderTest([](CloudCall& call) {
    call.user()->Gold += 1;
    call.OtherUser(call.params.Text("Other"))->Gold += 1;
  });
  constexpr int kCalls = 40;
  std::atomic<int> failed = 0;
  std::vector<std::thread> threads;
  for (const auto& [sessionToken, other] :
       {std::pair{firstToken, second}, {firstToken, second}, {secondToken, playerId}, {secondToken, playerId}}) {
    threads.emplace_back([&, sessionToken, other] {
      for (int i = 0; i < kCalls; ++i) {
        WebRequest request{.path = "/backend/functions/CodeUnderTest",
                           .body = BackendProtocol::Write(Dict{{"Other", other}})};
        request.headers.Set(Text::ToLower(BackendProtocol::kApplicationIdHeader), "QUORAMEXBEND_PRIME");
        request.headers.Set(Text::ToLower(BackendProtocol::kSessionHeader), sessionToken);
        if (service->Handle(request).status != 200) ++failed;
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  SetCodeUnderTest({});
  EXPECT_EQ(failed.load(), 0);
  EXPECT_EQ(goldOf(playerId), firstBefore + 4 * kCalls);
  EXPECT_EQ(goldOf(second), secondBefore + 4 * kCalls);
}

}  // namespace

namespace {

WebRequest FetchWith(const std::string& sessionToken, uint64_t connection) {
  WebRequest request{.path = "/backend/functions/FetchUserInfo", .connection = connection};
  request.headers.Set(Text::ToLower(BackendProtocol::kApplicationIdHeader), "QUORAMEXBEND_PRIME");
  if (!sessionToken.empty()) request.headers.Set(Text::ToLower(BackendProtocol::kSessionHeader), sessionToken);
  return request;
}

// The calls of tokens that a caller made up, a new one for each, all go to one lane and are turned away past its
// bound, while a real session's calls and a tokenless call on another connection each have a bucket of their own.
TEST_F(ServiceTest, MadeUpTokensShareOneBoundedLaneBesideARealSession) {
  constexpr int kBurst = 10;
  CallLanes lanes(2, {.inFlight = 100, .burst = kBurst, .perSecond = 0.001});
  std::atomic<int> answered = 0, refused = 0;
  const auto send = [&](const WebRequest& request) {
    return lanes.Add(service->LaneOf(request),
                     [&, request] { ++(service->Handle(request).status == 200 ? answered : refused); });
  };
  int madeUpTaken = 0;
  for (int i = 0; i < 3 * kBurst; ++i) {
    madeUpTaken += send(FetchWith(Format("made-up-{0}", i), 1)) == CallLanes::Taken::Yes;
  }
  EXPECT_EQ(madeUpTaken, kBurst);
  for (int i = 0; i < kBurst; ++i) {
    EXPECT_EQ(send(FetchWith(token, 1)), CallLanes::Taken::Yes) << "the real session was held to the made-up bound";
    EXPECT_EQ(send(FetchWith("", 2)), CallLanes::Taken::Yes) << "a tokenless call was held to the made-up bound";
  }
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (answered + refused < 3 * kBurst && std::chrono::steady_clock::now() < end) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  EXPECT_EQ(answered.load(), kBurst) << "only the real session's calls are answered";
  EXPECT_EQ(refused.load(), 2 * kBurst);
}

// The server knows its sessions from the moment it gives them, again after a restart, and no more once they are
// closed, deleted with their account or run out; a token that names none of them never gets a lane of its own.
TEST_F(ServiceTest, OnlyALiveSessionHasALaneOfItsOwn) {
  const auto ownLane = [&](const std::string& sessionToken) {
    return service->LaneOf(FetchWith(sessionToken, 1)) != GameService::kUnknownSessionsLane;
  };
  const std::string first = token;
  EXPECT_TRUE(ownLane(first));
  EXPECT_FALSE(ownLane("made-up"));
  EXPECT_FALSE(ownLane(Secrets::HashToken(first))) << "the hash is not the token";
  EXPECT_EQ(service->LaneOf(FetchWith(first, 1)), service->LaneOf(FetchWith(first, 2)));

  SignUpPlayer("second");
  const std::string second = token;
  const std::string secondAccount = service->accounts.Authenticate(second).account.id;
  SignUpPlayer("third");
  const std::string third = token;
  Restart();
  EXPECT_TRUE(ownLane(first) && ownLane(second) && ownLane(third)) << "a restart forgot a session";

  EXPECT_EQ(Post("logout").status, 200);
  EXPECT_FALSE(ownLane(third));
  service->accounts.Delete(secondAccount);
  EXPECT_FALSE(ownLane(second));
  EXPECT_TRUE(ownLane(first));

  now = now.AddDays(31);
  EXPECT_FALSE(ownLane(first)) << "a session that ran out kept its lane";
  Restart();
  EXPECT_FALSE(ownLane(first));
}

}  // namespace
