#include "server/calls/news_feed.h"
#include "data/master/const_value.h"
#include "data/master/general_reward.h"
#include "data/master/master_rank.h"
#include "data/master/master_table.h"
#include "data/player/user_info.h"
#include "server/calls/cloud_call.h"
#include "server/calls/raid_rules.h"
#include "server/calls/social_graph.h"
#include "server/calls/wallet.h"
#include "server/players/player_store.h"

namespace {

constexpr int kStaminaPerSender = 15;  // what one friend's answer to a stamina request adds
constexpr int kStaminaCap = 100;       // the most that one request gathers
constexpr int kHoursBetweenRequests = 2;
constexpr int kPointsForSending = 10;  // friend points for the friend who sends stamina
constexpr int kPointsForCongrat = 5;   // for a congratulation
constexpr int kPointsForLevelUpCongrat = 10;
constexpr int kPointsPerReaction = 2;  // for each reaction that one's own posts drew, at the feed's next opening
constexpr int kMostPointsAnOpening = 100;
constexpr int kGiftGold = 1000;  // a friend's purchase, shared with their friends

const std::string kFeedSeenNote = "FeedSeenAt";

// Posts that friends congratulate with a simple word, and the one that anybody may.
bool TakesSimpleCongrat(const std::string& type) {
  return type == "ArenaClear" || type == "LegendArenaClear" || type == "Gacha" || type == "MastersLabClear" ||
         type == "ToHardOutpost";
}

FeedPost LivePost(CloudCall& call, NewsFeed& feed, std::string_view parameter) {
  const std::optional<FeedPost> post = feed.Find(call.params.Text(parameter, 64));
  call.Require(post && call.now < post->expireAt, "POST_NOT_FOUND");
  return *post;
}

// A friend's post that is not the caller's own.
void RequireFriendsPost(CloudCall& call, const FeedPost& post) {
  call.Require(post.authorId != call.user()->objectId, "CAN_NOT_REACT_TO_OWN_POST");
  call.Require(SocialGraph(call).AreFriends(call.user()->objectId, post.authorId), "NOT_FRIEND");
}

void Like(CloudCall& call, NewsFeed& feed, const FeedPost& post) {
  call.Require(feed.Like(post.id, call.user()->objectId, call.now), "ALREADY_CONGRATULATED");
}

// A congratulation in a simple word: once a post, for the friend points that the answer names.
void CongratulateSimply(CloudCall& call, NewsFeed& feed, const FeedPost& post) {
  Like(call, feed, post);
  AddCurrency(*call.user(), "FriendPoint", kPointsForCongrat);
  call.reply.Set("FriendPoint", kPointsForCongrat);
}

// The gift of the bracket of a told rank, as the rank event's master data has it now; nothing when the event or its
// bracket has none. The post's rank and event are the server's own, written when the rank was told.
Ref<GeneralReward> RankGiftOf(const FeedPost& post) {
  const Value told = ParseJson(post.param);
  if (!told.IsMap() || !told.Get("RankID").IsNumber() || !told.Get("Rank").IsNumber()) return nullptr;
  const Ref<MasterRank> event = MasterTable::Instance().MasterRank.GetOr(told.Get("RankID").To<int>());
  if (!event) return nullptr;
  const Ref<RankReward> bracket = event->GetRewardInfo(told.Get("Rank").To<int>());
  return bracket ? bracket->Gift : nullptr;
}

int StaminaGathered(NewsFeed& feed, const FeedPost& post) {
  const int cap = Text::TryParseInt(post.param).value_or(kStaminaCap);
  return std::min(feed.Likers(post.id).Count() * kStaminaPerSender, cap);
}

// A congratulation of one post as the rules of its kind allow it, or nothing; the friend points that it paid.
int Congratulate(CloudCall& call, NewsFeed& feed, const FeedPost& post) {
  const bool global = post.type == "RaidRankResultPost" && post.global;
  if (!global) {
    if (post.authorId == call.user()->objectId) return 0;
    if (!SocialGraph(call).AreFriends(call.user()->objectId, post.authorId)) return 0;
    if (!TakesSimpleCongrat(post.type) && post.type != "LevelUp") return 0;
  }
  if (!feed.Like(post.id, call.user()->objectId, call.now)) return 0;
  const int points = post.type == "LevelUp" ? kPointsForLevelUpCongrat : kPointsForCongrat;
  AddCurrency(*call.user(), "FriendPoint", points);
  return points;
}

}  // namespace

// Pays the friend points of the reactions that the player's posts drew since the last opening.
CLOUD_FUNCTION(OnNewsFeedOpen) {
  RaidRules::TellClosedSeasons(call);
  const DateTime seen = DateTime::FromTicks(call.notes().GetOr(kFeedSeenNote, int64_t{0}).To<int64_t>());
  const auto rows = call.database().Query(
      "SELECT count(*) AS reactions FROM social_likes JOIN social_posts ON social_posts.id = social_likes.post_id "
      "WHERE social_posts.author_id = ? AND social_likes.player_id != ? AND social_likes.liked_at > ? "
      "AND social_posts.type != 'StaminaReq'",
      call.user()->objectId, call.user()->objectId, seen);
  call.notes().Set(kFeedSeenNote, call.now.ticks);
  const int points =
      std::min(SaturateToInt32(rows[0]["reactions"].To<int64_t>() * kPointsPerReaction), kMostPointsAnOpening);
  if (points <= 0) return;
  AddCurrency(*call.user(), "FriendPoint", points);
  call.reply.Set("FriendPoint", points);
}

// One open request at a time: asking while one is open answers with that one.
CLOUD_FUNCTION(StaminaRequest) {
  UserInfo& user = *call.user();
  NewsFeed feed(call.database());
  if (!user.StaminaPostId.empty()) {
    const std::optional<FeedPost> open = feed.Find(user.StaminaPostId);
    call.Require(open && !open->expired, "ALREADY_REQUESTED");
    return call.reply.Set("post", ToJson(feed.Shown(*open, call.players())));
  }
  call.Require(user.NextStaminaAvailable <= call.now, "STAMINA_REQUEST_NOT_READY");
  call.Require(!SocialGraph(call).FriendIds(user.objectId).Empty(), "NO_FRIEND_TO_ASK");
  const std::string id = feed.Post(user.objectId, "StaminaReq", std::to_string(kStaminaCap), false, call.now);
  user.StaminaPostId = id;
  call.reply.Set("post", ToJson(feed.Shown(*feed.Find(id), call.players())));
}

CLOUD_FUNCTION(SendStamina) {
  NewsFeed feed(call.database());
  const FeedPost post = LivePost(call, feed, "postId");
  call.Require(post.type == "StaminaReq" && !post.expired, "POST_NOT_FOUND");
  RequireFriendsPost(call, post);
  const int cap = Text::TryParseInt(post.param).value_or(kStaminaCap);
  call.Require(feed.Likers(post.id).Count() * kStaminaPerSender < cap, "STAMINA_POST_FULL");
  call.Require(feed.Like(post.id, call.user()->objectId, call.now), "ALREADY_SENT");
  AddCurrency(*call.user(), "FriendPoint", kPointsForSending);
  call.reply.Set("FriendPoint", kPointsForSending);
}

// The author takes what their request gathered, and may ask again after a while.
CLOUD_FUNCTION(TakeStamina) {
  UserInfo& user = *call.user();
  NewsFeed feed(call.database());
  const std::string postId = call.params.Text("postId", 64);
  call.Require(!postId.empty() && postId == user.StaminaPostId, "INVALID_STAMINA_POST");
  const std::optional<FeedPost> post = feed.Find(postId);
  call.Require(post && !post->expired, "INVALID_STAMINA_POST");
  const int gathered = StaminaGathered(feed, *post);
  call.Require(gathered > 0, "NOTHING_TO_TAKE");
  feed.Expire(post->id);
  user.StaminaPostId.clear();
  user.NextStaminaAvailable = call.now.AddHours(kHoursBetweenRequests);
  call.reply.Set("Reward", Grant(call, GeneralReward("Stamina", gathered), "LABEL_STAMINA_FROM_FRIENDS"));
}

// How much stamina the player's request has gathered. A player who has asked for none has a post that holds nothing.
CLOUD_FUNCTION(GetStaminaPostProgress) {
  const std::string postId = call.params.Text("StaminaPostId", 64);
  call.Require(postId == call.user()->StaminaPostId, "INVALID_STAMINA_POST");
  NewsFeed feed(call.database());
  const std::optional<FeedPost> post = postId.empty() ? std::nullopt : feed.Find(postId);
  call.reply.Set("Max", post ? Text::TryParseInt(post->param).value_or(kStaminaCap) : 0);
  call.reply.Set("Cur", post ? StaminaGathered(feed, *post) : 0);
}

CLOUD_FUNCTION(SocialAction_SimpleCongrat) {
  NewsFeed feed(call.database());
  const FeedPost post = LivePost(call, feed, "ObjectId");
  call.Require(TakesSimpleCongrat(post.type), "POST_NOT_FOUND");
  RequireFriendsPost(call, post);
  CongratulateSimply(call, feed, post);
}

// The raid rankings' post is everyone's: its own author may congratulate it too.
CLOUD_FUNCTION(SocialAction_Global_Congrat) {
  NewsFeed feed(call.database());
  const FeedPost post = LivePost(call, feed, "ObjectId");
  call.Require(post.type == "RaidRankResultPost" && post.global, "POST_NOT_FOUND");
  CongratulateSimply(call, feed, post);
}

// A friend's new level, congratulated for a reward.
CLOUD_FUNCTION(SocialAction_Congrat) {
  NewsFeed feed(call.database());
  const FeedPost post = LivePost(call, feed, "ObjectId");
  call.Require(post.type == "LevelUp" || post.type == "Gift", "POST_NOT_FOUND");
  RequireFriendsPost(call, post);
  Like(call, feed, post);
  call.reply.Set("Reward", Grant(call, GeneralReward("FriendPoint", kPointsForLevelUpCongrat)));
}

// Every post of the list that the player may still congratulate; the others are passed over.
CLOUD_FUNCTION(SocialAction_CongratAll) {
  NewsFeed feed(call.database());
  const List<std::string> ids = call.params.Texts("ObjectIds");
  List<Value> changed;
  int points = 0;
  for (const std::string& id : ids) {
    const std::optional<FeedPost> post = feed.Find(id);
    if (!post || call.now >= post->expireAt) continue;
    const int paid = Congratulate(call, feed, *post);
    if (paid == 0) continue;
    points += paid;
    changed.Add(Value(id));
  }
  call.reply.Set("FriendPoint", points);
  call.reply.Set("ChangedPostIDs", changed);
}

// A share of a friend's purchase, once a post.
CLOUD_FUNCTION(SocialAction_Gift) {
  NewsFeed feed(call.database());
  const FeedPost post = LivePost(call, feed, "ObjectId");
  call.Require(post.type == "Gift" || post.type == "LevelUp", "POST_NOT_FOUND");
  RequireFriendsPost(call, post);
  call.Require(feed.Like(post.id, call.user()->objectId, call.now), "ALREADY_RECEIVED");
  call.reply.Set("Reward", Grant(call, GeneralReward("Gold", kGiftGold)));
}

// A share of a friend's rank, once a post: the gift of the bracket that the told rank falls in.
CLOUD_FUNCTION(SocialAction_RankGift) {
  NewsFeed feed(call.database());
  const FeedPost post = LivePost(call, feed, "ObjectId");
  call.Require(post.type == "RankGift" || post.type == "FirstRank", "POST_NOT_FOUND");
  RequireFriendsPost(call, post);
  const Ref<GeneralReward> gift = RankGiftOf(post);
  call.Require(gift != nullptr, "NO_RANK_GIFT");
  call.Require(feed.Like(post.id, call.user()->objectId, call.now), "ALREADY_RECEIVED");
  call.reply.Set("Reward", Grant(call, *gift));
}
