#include "base/paths.h"
#include "core/backend_protocol.h"
#include "core/social_queries.h"
#include "data/master/const_value.h"
#include "data/master/master_table.h"
#include "fuzz/fuzz.h"
#include "server/calls/graph_queries.h"
#include "server/game_service.h"

namespace {

// A server on the game's own content with one player, made once for the whole run.
struct Served {
  File::TemporaryFolder data;
  std::unique_ptr<GameService> service;
  std::string player;

  Served() {
    service = std::make_unique<GameService>(ServiceOptions{
        .dataFolder = data.Path(), .contentFolder = Paths::SourceDir() + "/content", .address = "http://server"});
    const auto post = [&](const std::string& path, const Dict& body, const std::string& token) {
      WebRequest request{.path = path, .body = BackendProtocol::Write(Value(body))};
      request.headers.Set(Text::ToLower(BackendProtocol::kApplicationIdHeader),
                          std::string(BackendProtocol::kApplicationIds.back()));
      request.headers.Set(Text::ToLower(BackendProtocol::kSessionHeader), token);
      request.headers.Set(Text::ToLower(BackendProtocol::kRoadHeader), "Queue");
      return BackendProtocol::Read(service->Handle(request).body);
    };
    const std::string token =
        post("/backend/signup", {{"username", "fuzz"}, {"password", "open sesame"}}, "")["sessionToken"].AsText();
    player = post("/backend/functions/CreateUser", {}, token)["account"]["GameUser"].AsText();
  }
};

Served& Server() {
  static Served served;
  return served;
}

// The query texts that the game sends, each with its places to fill.
List<std::string> Forms() {
  const Ref<ConstValue> tunables = MasterTable::Const();
  return {tunables->NewsFeedGraphQL, tunables->StaminaReqNewsFeedGQL, SocialQueries::OwnPostQuery("{0}"),
          std::string(SocialQueries::kActionLogQuery)};
}

}  // namespace

// A query of the social graph, one of the game's own forms with its places filled by the input (the first byte picks
// the form, the pieces between bytes 1 fill "{0}", "{1}", ...) or the input as it stands: it is answered with the
// player's own readable posts and records, or refused.
void Fuzz(std::string_view input) {
  Served& served = Server();
  std::string query(input);
  if (!input.empty()) {
    const List<std::string> forms = Forms();
    const uint8_t pick = static_cast<uint8_t>(input[0]);
    if (pick < forms.Count()) {
      query = forms[pick];
      const List<std::string> fills = Text::Split(std::string(input.substr(1)), '\x01');
      for (int n = 0; n < fills.Count(); ++n) query = Text::Replace(query, "{" + std::to_string(n) + "}", fills[n]);
    }
  }
  try {
    const Dict answer = AnswerGraphQuery(*served.service, served.player, query);
    Require(answer.Contains("data"));
  } catch (const Refusal&) {
    // Not one of the game's queries, or not the player's to ask.
  } catch (const std::exception& error) {
    Unexpected(error);  // the server would log it and answer with its own error
  }
}
