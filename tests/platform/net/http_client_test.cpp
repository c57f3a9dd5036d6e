/*
 * Sends real HTTP calls to a web server on the loopback and checks how each one ends: answered,
 * refused, cut off, cancelled, dropped or lost. The fixture puts the client in lockstep, and a
 * test then sends its calls and steps the engine, after which the answers are expected to be in.
 * What the server heard is checked apart from what the client was told, since the two may differ.
 */
#include "platform/net/http_client.h"

#include "platform/net/fake_web_server.h"
#include "platform/scene/scene_fixture.h"

using testing::EndsWith;
using testing::HasSubstr;
using testing::StartsWith;

class HttpTest : public SceneTest {
 protected:
  HttpTest() { Http::SetLockstep(true); }

  // One step has to be enough for the answer, which is read right after it, so this relies on the
  // lockstep set in the constructor. Before that step the call must not be done, even if the
  // server is quick.
  HttpResponse Fetch(HttpRequest request) {
    const Ref<HttpCall> call = Http::Send(std::move(request));
    EXPECT_FALSE(call->IsDone());
    engine.Step();
    return call->Response();
  }

  FakeWebServer server;
};

TEST_F(HttpTest, TellsConnectionErrorsFromStatusErrors) {
  // The explicit length of 3 keeps the zero byte, where a plain C string would end, so the body
  // must come back whole.
  const std::string binary("a\0b", 3);
  server.Serve("/ok", binary);
  server.Serve("/busy", "later", 503);
  server.ServeRaw("/moved", "HTTP/1.1 302 Found\r\nLocation: /ok\r\nConnection: close\r\nContent-Length: 0\r\n\r\n");
  // Promises 100 bytes and hangs up after 4. The 200 already received must not count: the case
  // expects status 0 and no body.
  server.ServeRaw("/cut", "HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\nhalf");
  server.ServeRaw("/silent", "");
  // The redirect is followed for a plain request, but with a header of the caller's own the 302
  // itself is the expected answer. The server made inside the table is gone once the table is
  // built, so its port no longer answers when it is fetched.
  const struct {
    HttpRequest request;
    HttpOutcome outcome;
    int status;
    std::string body;
  } cases[] = {
      {{server.Url("/ok")}, HttpOutcome::Success, 200, binary},
      {{server.Url("/moved")}, HttpOutcome::Success, 200, binary},
      {{.url = server.Url("/moved"), .headers = {{"Session", "secret"}}}, HttpOutcome::StatusError, 302, ""},
      {{server.Url("/busy")}, HttpOutcome::StatusError, 503, "later"},
      {{server.Url("/cut")}, HttpOutcome::ConnectionError, 0, ""},
      {{.url = server.Url("/silent"), .timeoutSeconds = 0.1f}, HttpOutcome::ConnectionError, 0, ""},
      {{FakeWebServer().Url()}, HttpOutcome::ConnectionError, 0, ""},
      {{"file:///etc/passwd"}, HttpOutcome::ConnectionError, 0, ""},
  };
  for (const auto& each : cases) {
    SCOPED_TRACE(each.request.url);
    const HttpResponse response = Fetch(each.request);
    EXPECT_EQ(response.outcome, each.outcome);
    EXPECT_EQ(response.status, each.status);
    EXPECT_EQ(response.body, each.body);
    // An error text must be there exactly when the response is not Ok, so a 503 needs one as well.
    EXPECT_EQ(response.error.empty(), response.Ok());
  }
}

TEST_F(HttpTest, PostsAndAnswersOnTheMainThreadEvenAfterAFailingHandler) {
  server.Serve("/call", "{}");
  Http::Get(server.Url("/call"), [](const HttpResponse&) { throw Error("bad handler"); });
  engine.Step();
  EXPECT_THAT(TakeErrors(), HasSubstr("bad handler"));

  // A default id belongs to no thread, so the check below also fails if the handler never runs.
  std::thread::id answeredOn;
  Http::PostJson(server.Url("/call"), R"({"a":1})",
                 [&](const HttpResponse&) { answeredOn = std::this_thread::get_id(); });
  engine.Step();
  EXPECT_EQ(answeredOn, std::this_thread::get_id());
  EXPECT_THAT(server.LastRequest(),
              AllOf(StartsWith("POST /call"), HasSubstr("Content-Type: application/json"), EndsWith(R"({"a":1})")));
  // A line break inside a header's value would begin a header of its own, here B, so Send must
  // throw.
  EXPECT_THROW(Http::Send({.url = server.Url(), .headers = {{"A", "1\r\nB: 2"}}}), ArgumentError);
}

TEST_F(HttpTest, CancelledAndDroppedCallsAreNeverAnswered) {
  server.ServeRaw("/silent", "");
  const Ref<HttpCall> cancelled = Http::Get(server.Url("/silent"), [](const HttpResponse&) { ADD_FAILURE(); });
  // Nobody keeps this call's reference, so it is dropped at once and only the cancelled one is
  // left to count.
  Http::Get(server.Url("/silent"));
  EXPECT_EQ(Http::PendingCount(), 1);
  cancelled->Cancel();
  engine.Step();
  EXPECT_FALSE(cancelled->IsDone());
  EXPECT_EQ(Http::PendingCount(), 0);
}

TEST_F(HttpTest, ALostAnswerReachedTheServerAndEndsAsAConnectionError) {
  server.Serve("/pay", "{}");
  server.Serve("/look", "{}");
  Http::SetAnswerLoss([](const HttpRequest& request) { return request.url.ends_with("/pay"); });
  const HttpResponse paid = Fetch({.url = server.Url("/pay"), .body = "{}"});
  const HttpResponse looked = Fetch({server.Url("/look")});
  Http::SetAnswerLoss({});
  EXPECT_EQ(paid.outcome, HttpOutcome::ConnectionError);
  EXPECT_FALSE(paid.error.empty());
  EXPECT_TRUE(looked.Ok());
  // Taken before the last fetch, whose path would otherwise be in the list too.
  EXPECT_EQ(server.TakePaths(), List<std::string>({"/pay", "/look"})) << "the server heard both";
  EXPECT_TRUE(Fetch({server.Url("/pay")}).Ok()) << "none is lost once the filter is gone";
}
