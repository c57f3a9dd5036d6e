/*
 * Keeps the feed's posts, their likes and the deeds already told in the database, and shapes a
 * post for the players who read it. Deeds have a table apart from the posts, so a deed stays told
 * after its post is gone. Posting also clears out old posts, while reading bounds its lists by the
 * times and the count that the caller gives.
 */
#include "server/calls/news_feed.h"

#include "server/accounts/secrets.h"
#include "server/players/player_store.h"
#include "server/store/database.h"

namespace {

FeedPost Read(const Dict& row) {
  return {.id = row["id"].AsText(),
          .authorId = row["author_id"].AsText(),
          .type = row["type"].AsText(),
          .param = row["param"].AsText(),
          .global = row["global"].To<int64_t>() != 0,
          .expired = row["expired"].To<int64_t>() != 0,
          .createdAt = DateTime::FromTicks(row["created_at"].To<int64_t>()),
          .expireAt = DateTime::FromTicks(row["expire_at"].To<int64_t>())};
}

// A macro rather than a constant, so that it joins the literal after it into one statement; the
// space at its end keeps the two apart. Its columns are those that Read looks up by name.
#define POST_COLUMNS "SELECT id, author_id, type, param, global, expired, created_at, expire_at FROM social_posts "

}  // namespace

std::string NewsFeed::Post(const std::string& authorId, const std::string& type, const std::string& param, bool global,
                           DateTime now) {
  // Old posts are cleared on each new one, with no timer of their own: a post on the 10th removes
  // what was made before the same time on the 3rd.
  database_.Run("DELETE FROM social_posts WHERE created_at < ?", now.AddDays(-kDaysKept));
  const std::string id = Secrets::NewObjectId();
  database_.Run(
      "INSERT INTO social_posts (id, author_id, type, param, global, created_at, expire_at) "
      "VALUES (?, ?, ?, ?, ?, ?, ?)",
      id, authorId, type, param, global ? 1 : 0, now, now.AddDays(kDaysShown));
  return id;
}

std::optional<std::string> NewsFeed::PostOnce(const std::string& deed, const std::string& authorId,
                                              const std::string& type, const std::string& param, bool global,
                                              DateTime now) {
  // One statement both checks and records the deed. RETURNING gives a row only when the insert
  // took place, so an empty result means that the deed was there before.
  const bool first = !database_
                          .Query(
                              "INSERT INTO told_deeds (deed, told_at) VALUES (?, ?) "
                              "ON CONFLICT (deed) DO NOTHING RETURNING deed",
                              deed, now)
                          .Empty();
  if (!first) return std::nullopt;
  return Post(authorId, type, param, global, now);
}

bool NewsFeed::WasTold(const std::string& deed) const {
  return database_.QueryOne("SELECT 1 FROM told_deeds WHERE deed = ?", deed).has_value();
}

std::optional<FeedPost> NewsFeed::Find(const std::string& postId) const {
  const auto row = database_.QueryOne(POST_COLUMNS "WHERE id = ?", postId);
  return row ? std::optional(Read(*row)) : std::nullopt;
}

bool NewsFeed::Like(const std::string& postId, const std::string& playerId, DateTime now) {
  if (HasLiked(postId, playerId)) return false;
  database_.Run("INSERT INTO social_likes (post_id, player_id, liked_at) VALUES (?, ?, ?)", postId, playerId, now);
  return true;
}

bool NewsFeed::HasLiked(const std::string& postId, const std::string& playerId) const {
  return database_.QueryOne("SELECT 1 FROM social_likes WHERE post_id = ? AND player_id = ?", postId, playerId)
      .has_value();
}

List<std::string> NewsFeed::Likers(const std::string& postId) const {
  // Likes of the same moment fall back on the order in which they were inserted.
  return database_.Query("SELECT player_id FROM social_likes WHERE post_id = ? ORDER BY liked_at, rowid", postId)
      .Select([](const Dict& row) { return row["player_id"].AsText(); });
}

void NewsFeed::Expire(const std::string& postId) {
  database_.Run("UPDATE social_posts SET expired = 1 WHERE id = ?", postId);
}

void NewsFeed::WithdrawFirstPlaces(int rankId) {
  // `param` is free text, and json_extract fails on text that is not JSON, so json_valid stands
  // guard. The told deeds are left alone: PostOnce still stays silent for the same deed
  // afterwards.
  database_.Run(
      "DELETE FROM social_posts WHERE type = 'FirstRank' AND json_valid(param) AND "
      "json_extract(param, '$.RankID') = ?",
      rankId);
}

List<FeedPost> NewsFeed::News(const List<std::string>& authors, DateTime after, DateTime before, int count) const {
  // The added second takes in the whole second of `before`: for 12:00:05 the bound is 12:00:06, so
  // a post made at 12:00:05.4 is listed. The authors travel as one JSON array, which lets a single
  // parameter hold a list of any length; an empty list leaves the global posts.
  return database_
      .Query(POST_COLUMNS
             "WHERE type != 'StaminaReq' AND created_at > ? AND created_at < ? "
             "AND (global != 0 OR author_id IN (SELECT value FROM json_each(?))) "
             "ORDER BY created_at DESC, rowid DESC LIMIT ?",
             after, before.AddSeconds(1), ToJson(authors), count)
      .Select(Read);
}

List<FeedPost> NewsFeed::StaminaRequests(const List<std::string>& authors, DateTime after, int count) const {
  // A request is open until Expire marks it; its `expire_at` is not looked at, and its age is
  // bounded by `after` alone. Global posts get no exception here, so an empty author list gives
  // nothing.
  return database_
      .Query(POST_COLUMNS
             "WHERE type = 'StaminaReq' AND expired = 0 AND created_at > ? "
             "AND author_id IN (SELECT value FROM json_each(?)) ORDER BY created_at DESC, rowid DESC LIMIT ?",
             after, ToJson(authors), count)
      .Select(Read);
}

Dict NewsFeed::Shown(const FeedPost& post, PlayerStore& players) const {
  const auto person = [&](const std::string& id, bool withLevel) {
    Dict shown{{"objectId", id}};
    // An account that no longer exists is shown by its id alone, so an old post or like does not
    // fail on it.
    if (!players.Exists(id)) return shown;
    const Dict profile = players.PublicProfile(id);
    shown.Set("Nickname", profile.GetOr("Nickname", ""));
    if (withLevel) shown.Set("Level", profile.GetOr("Level", 1));
    return shown;
  };
  // Each liker is wrapped in a "node" and the list goes under "edges" below. Every existing liker
  // costs a profile read, and only the author is shown with a level.
  const List<Value> liked =
      Likers(post.id).Select([&](const std::string& id) { return Value(Dict{{"node", person(id, false)}}); });
  return {{"objectId", post.id},
          {"createdAt", post.createdAt.ToString("o")},
          {"ExpireAt", post.expireAt.ToString("o")},
          {"Expired", post.expired},
          {"Author", person(post.authorId, true)},
          {"Type", post.type},
          {"Param", post.param},
          {"Global", post.global},
          {"Liked", Dict{{"edges", liked}}}};
}
