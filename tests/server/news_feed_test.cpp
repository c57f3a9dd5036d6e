/*
 * Exercises the social feed through the service fixture: three players, two of them friends, post
 * deeds, read them back with GraphQL queries and react to them for friend points, stamina or rank
 * gifts. Requests go out as whichever player acts at the moment, so the tests keep changing that
 * player and check the same post from several sides. Posting a deed also changes the acting player
 * and moves the shared clock, so a test has to choose its player again before its next request.
 * Most rewards are claimed twice, to show that the second claim pays nothing.
 */
#include "server/calls/news_feed.h"
#include "core/social_queries.h"
#include "data/master/const_value.h"
#include "data/player/user_info.h"
#include "server/calls/deed_witness.h"
#include "server/service_fixture.h"

namespace {

class NewsFeedTest : public ServiceTest {
 protected:
  // The fixture's first player must be noted in tokens before the others sign up, as each sign-up
  // puts its own session in token. Befriend ends with the pal acting, hence the closing As(me).
  NewsFeedTest() {
    Tune();
    tokens.Set(playerId, token);
    me = playerId;
    pal = NewPlayer("pal");
    stranger = NewPlayer("stranger");
    Befriend(me, pal);
    As(me);
  }

  // Changes the loaded master table and not the content files, so a test that calls Restart has to
  // call this again before it builds a query.
  void Tune() {
    const Ref<ConstValue> tunables = MasterTable::Const();
    tunables->BaseMaxFriendCount = 10;
    tunables->IncMaxFriendCountLevel = 100;
    // NewsQuery fills the numbered places. The rest has to stay as the server expects it: the
    // first test shows the news query refused for a single trailing space.
    tunables->NewsFeedGraphQL =
        "query {socialPosts(first: {0}, where: {createdAt: {greaterThan: {1}, lessThan: {2}}, Author: {in: {3}}, "
        "friends: {4}}) " +
        std::string(SocialQueries::kPostSelection) + "}";
    tunables->StaminaReqNewsFeedGQL = "query {socialPosts(first: {0}, where: {Author: {in: {1}}}) " +
                                      std::string(SocialQueries::kPostSelection) + "}";
  }

  std::string NewPlayer(const std::string& name) {
    const std::string id = SignUpPlayer(name);
    tokens.Set(id, token);
    return id;
  }
  // Token and playerId change together: the first is the session that requests carry, the second
  // the id that the helpers put into queries. The player must already be in tokens.
  void As(const std::string& who) {
    token = tokens[who];
    playerId = who;
  }
  // Runs both halves of a friendship and leaves the second player acting. A failed ASSERT_EQ
  // returns from this helper alone, so its caller still goes on.
  void Befriend(const std::string& one, const std::string& other) {
    As(one);
    ASSERT_EQ(Call("FriendRequest", {{"ObjId", other}}).error, "");
    As(other);
    // The request reaches the other player as a mail, and accepting it needs that mail's object
    // id, taken from the last edge.
    const Value mails =
        Send({.path = "/graphql/", .body = ToJson(Dict{{"query", "{ userMails(to: \"" + other + "\") }"}})})
            .envelope["data"]["userMails"]["edges"];
    ASSERT_EQ(Call("AcceptFriend", {{"MailObjectId", mails.AsList().Last()["node"]["objectId"]}}).error, "");
  }
  // A post of that player's, made as a deed would make it.
  std::string PostAs(const std::string& who, const std::string& type, const std::string& param, bool global = false) {
    // The author stays the acting player afterwards, so callers need As before they act for
    // anybody else.
    As(who);
    std::string id;
    RunAsFunction([&](CloudCall& call) { id = NewsFeed(call.database()).Post(who, type, param, global, call.now); });
    // Gives each post its own minute, which settles the newest-first order, and puts it before the
    // end of the window that News asks for, since that limit is a strict lessThan on now.
    now = now.AddMinutes(1);
    return id;
  }

  Answer Query(const std::string& query) { return Send({.path = "/graphql/", .body = ToJson(Dict{{"query", query}})}); }
  // The ids of the posts that the game's news query gets, newest first.
  List<std::string> News(const List<std::string>& named, int page = 20) {
    const std::string query =
        SocialQueries::NewsQuery(MasterTable::Const()->NewsFeedGraphQL, page, now.AddDays(-3), now, named, playerId);
    const Answer answer = Query(query);
    // An EXPECT, because a fatal assertion cannot be used in a function that returns a value.
    EXPECT_EQ(answer.status, 200) << answer.error;
    return answer.envelope["data"]["socialPosts"]["edges"].AsList().Select(
        [](const Value& edge) { return edge["node"]["objectId"].AsText(); });
  }

  std::string me, pal, stranger;
  Map<std::string, std::string> tokens;
};

}  // namespace

TEST_F(NewsFeedTest, TheNewsQueryReadsOnlyRealFriendsOwnAndGlobalPostsAndNoOtherShape) {
  const std::string mine = PostAs(me, "LevelUp", "5");
  const std::string pals = PostAs(pal, "LevelUp", "7");
  const std::string strangers = PostAs(stranger, "LevelUp", "9");
  // Made last, so it leads the expected list. It differs from the stranger's level-up in being
  // global, and that alone brings it into the feed: the level-up is missing even when the stranger
  // is named.
  const std::string legend = PostAs(stranger, "Gacha", R"({"Cards":[1],"ShopId":0})", true);
  As(me);
  EXPECT_EQ(News({pal}), (List<std::string>{legend, pals, mine}));
  EXPECT_EQ(News({pal, stranger}), (List<std::string>{legend, pals, mine})) << "naming a stranger reads nothing more";
  // With the three posts already visible this makes 73, more than the 60 asked for, so the page
  // length is what limits the answer. The 70 minutes that pass stay well within the three-day
  // window.
  for (int more = 0; more < 70; ++more) PostAs(pal, "LevelUp", "8");
  As(me);
  EXPECT_EQ(News({pal}, 60).Count(), 60) << "a page as long as the query asks";

  const auto refused = [&](const std::string& query) { return Query(query).status != 200; };
  const std::string good =
      SocialQueries::NewsQuery(MasterTable::Const()->NewsFeedGraphQL, 20, now.AddDays(-3), now, {pal}, me);
  EXPECT_TRUE(refused(good + " "));
  // Puts text where an id belongs that closes the string and the arguments and then opens a field
  // of its own.
  EXPECT_TRUE(refused(Text::Replace(good, "\"" + pal + "\"", "\"x\") { __schema")));
  EXPECT_TRUE(refused("query {socialPosts {edges {node {objectId}}}}"));
  token.clear();
  EXPECT_TRUE(refused(good)) << "a session is needed";
}

// Found by fuzzing the social graph's reader: a query that cannot be read is the caller's fault, refused as such, and
// never the server's own error.
TEST_F(NewsFeedTest, AnUnreadableQueryIsRefusedAndNoErrorOfTheServers) {
  As(me);
  const std::string good =
      SocialQueries::NewsQuery(MasterTable::Const()->NewsFeedGraphQL, 20, now.AddDays(-3), now, {pal}, me);
  // Must match the way the query writes its dates. Otherwise the replacement below would find
  // nothing, and the unchanged query would be answered with 200.
  const std::string day = now.AddDays(-3).ToString("yyyy-MM-dd");
  // In turn: bytes that are not UTF-8, a good query ending in a byte that UTF-8 never uses, a date
  // with month 13 and day 45, and a two-byte character cut off after its first byte.
  for (const std::string& query :
       List<std::string>{"\x80\x9f\x9d", good + "\xff", Text::Replace(good, day, "2024-13-45"),
                         std::string(SocialQueries::kActionLogQuery) + "\xc3"}) {
    const Answer answer = Query(query);
    EXPECT_NE(answer.status, 200) << query;
    EXPECT_NE(answer.status, 500) << query << ": " << answer.error;
  }
}

TEST_F(NewsFeedTest, AStaminaRequestGathersFromFriendsOnceEachAndIsTakenOnce) {
  EXPECT_EQ(Call("TakeStamina", {{"postId", ""}}).error, "INVALID_STAMINA_POST");
  const Answer asked = Call("StaminaRequest");
  ASSERT_EQ(asked.error, "");
  // The post comes back as JSON text inside the result, so it is parsed a second time.
  const std::string postId = ParseJson(asked.result["post"].AsText())["objectId"].AsText();
  EXPECT_EQ(BootedUser()->StaminaPostId, postId);
  EXPECT_EQ(ParseJson(Call("StaminaRequest").result["post"].AsText())["objectId"].AsText(), postId)
      << "asking again after a lost answer gets the same request";
  EXPECT_EQ(Call("SendStamina", {{"postId", postId}}).error, "CAN_NOT_REACT_TO_OWN_POST");
  // The request exists but no friend has sent anything yet, which is a different refusal from that
  // for an id that is not the player's open request.
  EXPECT_EQ(Call("TakeStamina", {{"postId", postId}}).error, "NOTHING_TO_TAKE");

  As(stranger);
  EXPECT_EQ(Call("SendStamina", {{"postId", postId}}).error, "NOT_FRIEND");
  EXPECT_TRUE(Query(SocialQueries::OwnPostQuery(postId)).status != 200) << "somebody else's request by its id";
  As(pal);
  const int points = BootedUser()->FriendPoint;
  EXPECT_EQ(Call("SendStamina", {{"postId", postId}}).result["FriendPoint"].To<int>(), 10);
  EXPECT_EQ(Call("SendStamina", {{"postId", postId}}).error, "ALREADY_SENT");
  EXPECT_EQ(BootedUser()->FriendPoint, points + 10);
  const Value requests =
      Query(SocialQueries::StaminaQuery(MasterTable::Const()->StaminaReqNewsFeedGQL, {me}, pal)).envelope;
  ASSERT_EQ(requests["data"]["socialPosts"]["edges"].AsList().Count(), 1);
  // The sender is listed under the post's Liked edges, so a friend's game can tell that it has
  // already sent.
  EXPECT_EQ(requests["data"]["socialPosts"]["edges"][0]["node"]["Liked"]["edges"][0]["node"]["objectId"].AsText(), pal);

  As(me);
  EXPECT_EQ(Query(SocialQueries::OwnPostQuery(postId)).envelope["data"]["socialPosts"]["edges"].AsList().Count(), 1);
  // One friend's sending is worth 15 stamina to the asker, while the friend earned 10 friend
  // points for it.
  EXPECT_EQ(Call("GetStaminaPostProgress", {{"StaminaPostId", postId}}).result["Cur"].To<int>(), 15);
  const int stamina = BootedUser()->CurStamina();
  const Answer taken = Call("TakeStamina", {{"postId", postId}});
  ASSERT_EQ(taken.error, "");
  EXPECT_EQ(taken.result["Reward"]["Stamina"].To<int>(), 15);
  const Ref<UserInfo> after = BootedUser();
  EXPECT_EQ(after->CurStamina(), stamina + 15);
  EXPECT_EQ(after->StaminaPostId, "");
  EXPECT_GT(after->NextStaminaAvailable, now);
  // Taking clears StaminaPostId, so the same id no longer names an open request and gets the error
  // that the empty id got at the start. A new request has to wait for NextStaminaAvailable.
  EXPECT_EQ(Call("TakeStamina", {{"postId", postId}}).error, "INVALID_STAMINA_POST") << "paid once";
  EXPECT_EQ(Call("StaminaRequest").error, "STAMINA_REQUEST_NOT_READY");
}

TEST_F(NewsFeedTest, CongratulationsPayOncePerPostAndOnlyWhereTheRulesAllow) {
  const std::string pulled = PostAs(pal, "Gacha", R"({"Cards":[1],"ShopId":0})");
  const std::string level = PostAs(pal, "LevelUp", "8");
  // Being global makes this post visible to everybody, but a simple congratulation still needs
  // friendship. The raid post below is also a stranger's, and is congratulated through the global
  // call instead.
  const std::string far = PostAs(stranger, "Gacha", R"({"Cards":[1],"ShopId":0})", true);
  const std::string raid = PostAs(stranger, "RaidRankResultPost", R"({"FirstRankDatas":[]})", true);
  As(me);
  EXPECT_EQ(Call("SocialAction_SimpleCongrat", {{"ObjectId", far}}).error, "NOT_FRIEND");
  EXPECT_EQ(Call("SocialAction_SimpleCongrat", {{"ObjectId", level}}).error, "POST_NOT_FOUND") << "a reward's post";
  EXPECT_EQ(Call("SocialAction_Global_Congrat", {{"ObjectId", raid}}).result["FriendPoint"].To<int>(), 5);
  EXPECT_EQ(Call("SocialAction_Global_Congrat", {{"ObjectId", raid}}).error, "ALREADY_CONGRATULATED");

  // However many the feed lists: those of posts that are gone are passed over too.
  List<Value> listed{Value(pulled), Value(level), Value(far), Value(raid)};
  for (int gone = 0; gone < 120; ++gone) listed.Add(Value("gone" + ToText(gone)));
  const Answer all = Call("SocialAction_CongratAll", {{"ObjectIds", listed}});
  // Of 124 ids only two change: the stranger's post, the raid post already congratulated and the
  // 120 unknown ids are skipped without failing the call. The level-up, refused on its own above,
  // is accepted here.
  EXPECT_EQ(all.result["ChangedPostIDs"].To<List<std::string>>(), (List<std::string>{pulled, level}));
  // This is the gain from the two posts and not a balance, as the repeat below reports 0.
  EXPECT_EQ(all.result["FriendPoint"].To<int>(), 15);
  EXPECT_EQ(
      Call("SocialAction_CongratAll", {{"ObjectIds", List<Value>{Value(pulled)}}}).result["FriendPoint"].To<int>(), 0);
  EXPECT_EQ(Call("SocialAction_SimpleCongrat", {{"ObjectId", pulled}}).error, "ALREADY_CONGRATULATED");

  As(pal);
  EXPECT_EQ(Call("OnNewsFeedOpen").result["FriendPoint"].To<int>(), 4) << "two reactions to the pal's posts";
  // With nothing new to pay the key is left out altogether, not sent as 0.
  EXPECT_FALSE(Call("OnNewsFeedOpen").result.Contains("FriendPoint")) << "each is paid once";
}

// A friend's told rank pays the gift of the bracket that the rank falls in, once; a bracket without one pays nothing.
TEST_F(NewsFeedTest, ATakenRankGiftIsTheGiftOfTheToldRanksBracket) {
  const auto bracket = [](int rank, std::string_view type, int value) {
    return Dict{
        {"Rank", rank}, {"Reward", List<Value>{}}, {"Gift", Dict{{"RewardType", type}, {"RewardValue", value}}}};
  };
  // Rank is where a bracket begins: rank 3 lies from 2 up to 4 and pays 700 gold, while rank 5
  // falls in the last bracket, which has no Gift.
  const List<Value> brackets{bracket(1, "Cash", 30), bracket(2, "Gold", 700), Dict{{"Rank", 4}}};
  content.Write("master/MasterRank.json", ToJson(List<Value>{Dict{{"Type", "Weekly"}, {"RewardInfo", brackets}}}));
  Restart();
  Tune();
  const auto told = [&](std::string_view type, int rank) {
    return PostAs(pal, std::string(type), ToJson(Dict{{"RankID", 0}, {"Rank", rank}}));
  };
  // All three are posted before As(me), as each one leaves the pal acting.
  const std::string first = told("FirstRank", 1), third = told("RankGift", 3), fifth = told("RankGift", 5);
  As(me);
  for (const auto& [post, type, value] : {std::tuple{first, "Cash", 30}, {third, "Gold", 700}}) {
    const Answer taken = Call("SocialAction_RankGift", {{"ObjectId", post}});
    ASSERT_EQ(taken.error, "") << ToJson(taken.envelope);
    const Value reward = taken.result["Reward"];
    // Comparing the whole JSON text also shows that the reward holds this one entry and nothing
    // else.
    EXPECT_EQ(ToJson(reward), ToJson(Dict{{type, value}}));
    EXPECT_EQ(Call("SocialAction_RankGift", {{"ObjectId", post}}).error, "ALREADY_RECEIVED");
  }
  EXPECT_EQ(Call("SocialAction_RankGift", {{"ObjectId", fifth}}).error, "NO_RANK_GIFT");
}

TEST_F(NewsFeedTest, TheActionLogKeepsNoSecretAndShowsEachPlayerOnlyTheirOwn) {
  const Dict kept = DeedWitness::LoggedParameters({{"Nickname", "Ann"},
                                                   {"UID", "login-7"},
                                                   {"Password", "hunter2"},
                                                   {"sessionToken", "t"},
                                                   {"authData", Dict{}},
                                                   {"UserActions", "[]"},
                                                   {"GiftCode", "HELLO"}});
  EXPECT_EQ(kept, (Dict{{"Nickname", "Ann"}, {"GiftCode", "HELLO"}}));
  EXPECT_FALSE(DeedWitness::IsLogged("RequestLoginAuthCode"));

  As(pal);
  ASSERT_EQ(Call("SetNickname", {{"Nickname", "Palomino"}}).error, "");
  // Queries afresh at each use, so the rows are those of whoever acts at that moment.
  const auto rows = [&] {
    return Query(std::string(SocialQueries::kActionLogQuery)).envelope["data"]["userActionLogs"]["edges"].AsList();
  };
  // The pal also called AcceptFriend during setup, so a count of one shows that this call leaves
  // no row. The empty log at the end shows the same for the other player's FriendRequest.
  ASSERT_EQ(rows().Count(), 1);
  EXPECT_EQ(rows()[0]["node"]["Func"].AsText(), "SetNickname");
  EXPECT_EQ(rows()[0]["node"]["Param"]["Nickname"].AsText(), "Palomino");
  As(me);
  EXPECT_TRUE(rows().Empty());
}
