/*
 * Answers a query by comparing its text with the forms that the game fills in, without parsing it
 * as a language. AnswerGraphQuery offers the text to the methods of Answer in turn; each returns
 * nothing when the text is not its own, and the first reply ends the search. Authors named in a
 * feed query are cut down to those the player may read before the feed is asked. Every reply has
 * the same nesting of data, root, edges and nodes.
 */
#include "server/calls/graph_queries.h"

#include "base/pattern.h"
#include "core/social_queries.h"
#include "data/master/const_value.h"
#include "data/master/master_table.h"
#include "data/player/user_info.h"
#include "server/calls/news_feed.h"
#include "server/game_service.h"

namespace {

constexpr int kActionLogRows = 100;
constexpr int kValidateLogRows = 10;

// At most three digits, so std::stoi can neither fail nor overflow on what this group captures.
constexpr std::string_view kCountGroup = "([0-9]{1,3})";
// The quotes and the Z stand outside the capture; TimeOf puts the Z back, and a T for the space.
constexpr std::string_view kTimeGroup = "\"([0-9]{4}-[0-9]{2}-[0-9]{2} [0-9]{2}:[0-9]{2}:[0-9]{2})Z\"";
// Captures a whole JSON array of quoted ids, which may be empty but holds no spaces, so IdsOf can
// parse the captured text as it is.
constexpr std::string_view kIdsGroup = R"((\[(?:"[A-Za-z0-9]{1,64}"(?:,"[A-Za-z0-9]{1,64}")*)?\]))";

// The form with each placeholder "{n}" made the group that it may hold, and the rest taken as it stands.
Pattern Shape(const std::string& form, const List<std::string_view>& groups) {
  // A form such as "first:{0},after:{1}" becomes the escaped "first:", group 0, the escaped
  // ",after:" and group 1. The anchors at both ends refuse a query with anything added before or
  // after.
  std::string pattern = "^";
  size_t at = 0;
  while (at < form.size()) {
    size_t next = std::string::npos;
    int which = -1;
    for (int n = 0; n < groups.Count(); ++n) {
      const size_t found = form.find("{" + std::to_string(n) + "}", at);
      // The nearest placeholder wins, so they may stand in any order in the form. One that is not
      // found gives npos, the largest value, and is never chosen.
      if (found < next) next = found, which = n;
    }
    pattern += Pattern::Escape(form.substr(at, next == std::string::npos ? std::string::npos : next - at));
    if (which < 0) break;
    pattern += groups[which];
    // A placeholder is three characters long, which holds only while its number is a single digit:
    // a form can have ten groups at most.
    at = next + 3;
  }
  return Pattern(pattern + "$");
}

DateTime TimeOf(const std::string& text) { return DateTime::ParseUtc(Text::Replace(text, " ", "T") + "Z"); }

List<std::string> IdsOf(const std::string& array) { return ParseJson(array).To<List<std::string>>(); }

Dict Edges(const List<Value>& nodes, const std::string& root) {
  const List<Value> edges = nodes.Select([](const Value& node) { return Value(Dict{{"node", node}}); });
  return {{"data", Dict{{root, Dict{{"edges", edges}}}}}};
}

class Answer {
 public:
  Answer(GameService& service, const std::string& playerId)
      : service_(service), playerId_(playerId), feed_(service.database) {}

  std::optional<Dict> News(const std::string& query) {
    const auto match =
        Shape(MasterTable::Const()->NewsFeedGraphQL, {kCountGroup, kTimeGroup, kTimeGroup, kIdsGroup, kIdsGroup})
            .Find(query);
    if (!match) return std::nullopt;
    const DateTime now = DateTime::UtcNow();
    const int count = std::stoi(match->groups[1]);
    // The later of the two times counts, so a query cannot reach further back than the days that
    // the feed shows.
    const DateTime after = std::max(TimeOf(match->groups[2]), now.AddDays(-NewsFeed::kDaysShown));
    const List<std::string> authors = Readable(IdsOf(match->groups[4]));
    return Posts(feed_.News(authors, after, TimeOf(match->groups[3]), count));
  }

  std::optional<Dict> StaminaRequests(const std::string& query) {
    const auto match = Shape(MasterTable::Const()->StaminaReqNewsFeedGQL, {kCountGroup, kIdsGroup}).Find(query);
    if (!match) return std::nullopt;
    const int count = std::stoi(match->groups[1]);
    const List<std::string> authors = Readable(IdsOf(match->groups[2]));
    return Posts(feed_.StaminaRequests(authors, DateTime::UtcNow().AddDays(-NewsFeed::kDaysShown), count));
  }

  // Only the player's own open request can be asked for by its id.
  std::optional<Dict> OwnRequest(const std::string& query) {
    // The query builder is given the placeholder in place of an id, and what it returns serves as
    // the form.
    const auto match = Shape(SocialQueries::OwnPostQuery("{0}"), {"([A-Za-z0-9]{1,64})"}).Find(query);
    if (!match) return std::nullopt;
    const std::string postId = match->groups[1];
    // Checked before the feed is read, so the id of another player's post is refused whether or
    // not such a post exists.
    if (postId != service_.players.Load(playerId_)->user->StaminaPostId) {
      throw Refusal("only the player's own stamina request can be asked for", HttpStatus::kForbidden);
    }
    const std::optional<FeedPost> post = feed_.Find(postId);
    // An own request that the feed no longer holds gives an empty list of edges and not a refusal.
    return Posts(post ? List<FeedPost>{*post} : List<FeedPost>{});
  }

  std::optional<Dict> Records(const std::string& query) {
    const auto read = [&](const List<Dict>& rows, const char* root) {
      return Edges(rows.Select([](const Dict& row) { return ParseJson(row["record"].AsText()); }), root);
    };
    // These texts have no placeholders and must match to the letter. The latest action is the
    // action log cut to one row.
    if (query == SocialQueries::kActionLogQuery || query == SocialQueries::kLatestActionQuery) {
      const int rows = query == SocialQueries::kActionLogQuery ? kActionLogRows : 1;
      // The rowid settles the order of records made at the same moment.
      return read(service_.database.Query("SELECT record FROM action_logs WHERE player_id = ? "
                                          "ORDER BY created_at DESC, rowid DESC LIMIT ?",
                                          playerId_, rows),
                  "userActionLogs");
    }
    if (query == SocialQueries::kValidateLogQuery) {
      return read(service_.database.Query("SELECT record FROM validate_logs WHERE player_id = ? "
                                          "ORDER BY created_at DESC, rowid DESC LIMIT ?",
                                          playerId_, kValidateLogRows),
                  "gameValidateLogs");
    }
    return std::nullopt;
  }

 private:
  // Of the ids that the game names, those whose posts the player may read: their friends' and their own.
  List<std::string> Readable(const List<std::string>& named) {
    const Ref<StoredPlayer> player = service_.players.Load(playerId_);
    const auto friends = player->notes.GetOr("Friends", List<Value>()).To<List<std::string>>();
    // Other ids are dropped without an error, so a query that names a stranger is still answered
    // for the rest.
    return named.Where([&](const std::string& id) { return id == playerId_ || friends.Contains(id); });
  }

  Dict Posts(const List<FeedPost>& posts) {
    return Edges(posts.Select([&](const FeedPost& post) { return Value(feed_.Shown(post, service_.players)); }),
                 "socialPosts");
  }

  GameService& service_;
  std::string playerId_;
  NewsFeed feed_;
};

}  // namespace

Dict AnswerGraphQuery(GameService& service, const std::string& playerId, const std::string& query) {
  Answer answer(service, playerId);
  try {
    // The order matters only if one text could fit two forms. A method that knows the text but may
    // not answer it throws, and the later ones are not tried.
    for (const auto& road : {&Answer::News, &Answer::StaminaRequests, &Answer::OwnRequest, &Answer::Records}) {
      if (std::optional<Dict> reply = (answer.*road)(query)) return std::move(*reply);
    }
  } catch (const FormatError& error) {
    // Text that is no UTF-8, or a time of the right shape that is no time, is the caller's fault.
    throw Refusal(Format("the query could not be read: {0}", error.what()));
  }
  throw Refusal("that query is not known");
}
