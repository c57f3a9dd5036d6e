#pragma once

#include "base/base.h"

class Database;
class PlayerStore;

// One post of the news feed as the server keeps it.
struct FeedPost {
  std::string id;
  std::string authorId;
  std::string type;
  std::string param;
  bool global = false;
  bool expired = false;
  DateTime createdAt;
  DateTime expireAt;
};

// The posts that players' deeds leave for their friends, and the reactions to them: a congratulation, a gift taken or
// stamina sent is one like of one player, which can be given once.
class NewsFeed {  // [no-reflect]
 public:
  static constexpr int kDaysShown = 3;  // the feed reads no older posts
  static constexpr int kDaysKept = 7;   // and the store forgets them after this

  explicit NewsFeed(Database& database) : database_(database) {}

  std::string Post(const std::string& authorId, const std::string& type, const std::string& param, bool global,
                   DateTime now);
  // A post of a deed that is told once: nothing when `deed` was told before. The post's id, or none.
  std::optional<std::string> PostOnce(const std::string& deed, const std::string& authorId, const std::string& type,
                                      const std::string& param, bool global, DateTime now);
  bool WasTold(const std::string& deed) const;
  std::optional<FeedPost> Find(const std::string& postId) const;
  bool Like(const std::string& postId, const std::string& playerId, DateTime now);  // false when given before
  bool HasLiked(const std::string& postId, const std::string& playerId) const;
  List<std::string> Likers(const std::string& postId) const;  // oldest first
  void Expire(const std::string& postId);
  // Takes back every post that told of the first place of that rank event.
  void WithdrawFirstPlaces(int rankId);

  // Newest first: the posts of `authors` and every global one, made after `after` and in the second of `before` or
  // earlier, but no
  // stamina requests, which have a list of their own.
  List<FeedPost> News(const List<std::string>& authors, DateTime after, DateTime before, int count) const;
  // The stamina requests of `authors` that are still open, newest first.
  List<FeedPost> StaminaRequests(const List<std::string>& authors, DateTime after, int count) const;

  // The post as the feed's query answers it, with its author and likers as others see them.
  Dict Shown(const FeedPost& post, PlayerStore& players) const;

 private:
  Database& database_;
};
