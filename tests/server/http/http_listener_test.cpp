#include "server/http/http_listener.h"

#include <netinet/in.h>
#include <poll.h>
#include <pthread.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <thread>

#include "testing.h"

namespace {

int OpenFiles() { return static_cast<int>(std::distance(std::filesystem::directory_iterator("/proc/self/fd"), {})); }

bool Connect(int socket, int port) {
  sockaddr_in address{.sin_family = AF_INET, .sin_port = htons(static_cast<uint16_t>(port))};
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  return connect(socket, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
}

bool SendGet(int socket, const std::string& path) {
  const std::string request = "GET " + path + " HTTP/1.1\r\nHost: here\r\nConnection: close\r\n\r\n";
  return send(socket, request.data(), request.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(request.size());
}

// The whole answer, or what came of it before the time ran out.
std::string Read(int socket, std::chrono::milliseconds patience) {
  std::string answer;
  const auto end = std::chrono::steady_clock::now() + patience;
  for (auto now = std::chrono::steady_clock::now(); now < end; now = std::chrono::steady_clock::now()) {
    pollfd wanted{.fd = socket, .events = POLLIN};
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - now);
    if (poll(&wanted, 1, static_cast<int>(left.count()) + 1) <= 0) continue;
    char bytes[4096];
    const ssize_t count = read(socket, bytes, sizeof bytes);
    if (count <= 0) break;
    answer.append(bytes, static_cast<size_t>(count));
  }
  return answer;
}

double CpuSeconds(std::thread& thread) {
  clockid_t clock{};
  timespec time{};
  pthread_getcpuclockid(thread.native_handle(), &clock);
  clock_gettime(clock, &time);
  return static_cast<double>(time.tv_sec) + static_cast<double>(time.tv_nsec) * 1e-9;
}

TEST(HttpListener, WithNoFilesLeftItRestsClosesTheIdlestAndServesTheNextCaller) {
  // Room for some seventy more files, which the callers below take nearly all of.
  rlimit saved{};
  getrlimit(RLIMIT_NOFILE, &saved);
  rlimit lowered = saved;
  lowered.rlim_cur = static_cast<rlim_t>(OpenFiles() + 96);
  ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &lowered), 0);
  const ScopeExit restore([&] { setrlimit(RLIMIT_NOFILE, &saved); });

  HttpListener listener(0);
  const int port = Text::ParseInt(Text::Split(listener.Address(), ':').Last());
  std::atomic<bool> release = true;
  const auto answer = [&](WebRequest request, HttpListener::Respond respond) {
    if (request.path != "/slow") return respond({.body = "ok" + request.path});
    listener.Offload(
        [&] {
          while (!release) std::this_thread::sleep_for(std::chrono::milliseconds(5));
        },
        [respond] { respond({.body = "ok slowly"}); });
  };
  // The callers' sockets are made first: the listener takes whatever files are left.
  List<int> sockets;
  for (int i = 0; i < 74; ++i) sockets.Add(socket(AF_INET, SOCK_STREAM, 0));
  const ScopeExit closeAll([&] {
    for (const int socket : sockets) close(socket);
  });
  ASSERT_TRUE(sockets.All([](int socket) { return socket >= 0; }));

  std::thread serving([&] { listener.Run(HttpListener::Handler(answer)); });
  const ScopeExit stop([&] {
    release = true;
    listener.Stop();
    serving.join();
  });
  // Each way of answering once while files are still free: a sanitizer's first check of a type takes a file.
  for (const std::string path : {"/slow", "/warm"}) {
    const int socket = sockets.RemoveAt(0);
    ASSERT_TRUE(Connect(socket, port) && SendGet(socket, path));
    EXPECT_THAT(Read(socket, std::chrono::seconds(3)), testing::StartsWith("HTTP/1.1 200"));
    close(socket);
  }
  release = false;

  const int busy = sockets[0];
  const int next = sockets.Last();
  ASSERT_TRUE(Connect(busy, port));
  ASSERT_TRUE(SendGet(busy, "/slow"));
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  for (int i = 1; i + 1 < sockets.Count(); ++i) ASSERT_TRUE(Connect(sockets[i], port));

  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  const double before = CpuSeconds(serving);
  std::this_thread::sleep_for(std::chrono::seconds(1));
  EXPECT_LT(CpuSeconds(serving) - before, 0.25) << "it must not spin on a failing accept";

  ASSERT_TRUE(Connect(next, port) && SendGet(next, "/next"));
  const std::string nextAnswer = Read(next, std::chrono::seconds(3));
  release = true;
  const std::string busyAnswer = Read(busy, std::chrono::seconds(3));
  setrlimit(RLIMIT_NOFILE, &saved);  // the checks below may need a file
  EXPECT_THAT(nextAnswer, testing::EndsWith("ok/next"));
  EXPECT_THAT(busyAnswer, testing::EndsWith("ok slowly"));
}

// Callers that never read their answers hold no thread and, once their answers have been on their way a while, no room:
// when the listener is short of files, it closes them for the next caller.
TEST(HttpListener, CallersThatNeverReadGiveWayToTheNextCaller) {
#if defined(__has_feature)
#if __has_feature(address_sanitizer)
  // The checked build's runtimes need files of this process too, which the test takes away from them: the
  // undefined-behaviour checks probe whether memory can be read through a pipe, and with no file for the pipe they
  // take every object they look at for a broken one. The address checks come with them in that build.
  GTEST_SKIP() << "not in the checked build, whose runtimes run out of files with the listener";
#endif
#endif
  rlimit saved{};
  getrlimit(RLIMIT_NOFILE, &saved);
  rlimit lowered = saved;
  lowered.rlim_cur = static_cast<rlim_t>(OpenFiles() + 96);
  ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &lowered), 0);
  const ScopeExit restore([&] { setrlimit(RLIMIT_NOFILE, &saved); });

  HttpListener listener(0);
  const int port = Text::ParseInt(Text::Split(listener.Address(), ':').Last());
  const auto large = std::make_shared<const std::string>(size_t{8} << 20, 'x');
  std::atomic<int> answered = 0;
  const auto answer = [&](WebRequest request, HttpListener::Respond respond) {
    ++answered;
    if (request.path == "/next") return respond({.body = "ok/next"});
    respond({.sharedBody = large});
  };
  List<int> sockets;
  for (int i = 0; i < 74; ++i) sockets.Add(socket(AF_INET, SOCK_STREAM, 0));
  const ScopeExit closeAll([&] {
    for (const int socket : sockets) close(socket);
  });
  ASSERT_TRUE(sockets.All([](int socket) { return socket >= 0; }));
  const int reader = sockets.RemoveAt(0);
  const int small = 4096;
  for (const int socket : sockets) setsockopt(socket, SOL_SOCKET, SO_RCVBUF, &small, sizeof small);

  std::thread serving([&] { listener.Run(HttpListener::Handler(answer)); });
  const ScopeExit stop([&] {
    listener.Stop();
    serving.join();
  });
  // One caller that reads takes the whole text, while files are still free: a sanitizer's first check of a type takes
  // a file, and would find none once the callers below have them.
  ASSERT_TRUE(Connect(reader, port) && SendGet(reader, "/large"));
  const std::string whole = Read(reader, std::chrono::seconds(15));
  close(reader);
  EXPECT_THAT(whole, testing::StartsWith("HTTP/1.1 200"));
  EXPECT_EQ(whole.size() - whole.find("\r\n\r\n") - 4, large->size());
  answered = 0;
  const int next = sockets.Last();
  int asking = 0;
  for (int i = 0; i + 1 < sockets.Count(); ++i) {
    if (Connect(sockets[i], port) && SendGet(sockets[i], "/large")) ++asking;
  }
  ASSERT_EQ(asking, sockets.Count() - 1);
  // However slow the machine: the callers let in were answered, and their answers have been on their way for longer
  // than the listener lets an unread one hold a file when it is short of them.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (answered.load() < 15 && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  ASSERT_GE(answered.load(), 15) << "the callers let in were answered, and sit on their answers";
  std::this_thread::sleep_for(std::chrono::milliseconds(500));

  ASSERT_TRUE(Connect(next, port) && SendGet(next, "/next"));
  const std::string nextAnswer = Read(next, std::chrono::seconds(15));
  setrlimit(RLIMIT_NOFILE, &saved);
  EXPECT_THAT(nextAnswer, testing::EndsWith("ok/next"));
}

}  // namespace
