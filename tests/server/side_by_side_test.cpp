#include <future>
#include <thread>

#include "server/calls/cloud_call.h"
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
