/*
 * Checks the news feed's plain functions without opening a screen: filling the query texts,
 * reading the server's answer into posts with their likes, and sizing the artifact cells. Each
 * test calls them with fixed input and compares the result.
 */
#include "core/social_queries.h"
#include "features/meta/social/feed/feed_replays.h"
#include "features/meta/social/feed/social_post.h"
#include "testing.h"

TEST(NewsFeedQueries, AreFilledAsTheServerReadsThem) {
  const DateTime noon(2027, 1, 4, 10, 0, 0);
  EXPECT_EQ(SocialQueries::TimeText(noon), "\"2027-01-04 10:00:00Z\"");
  // The slots take the count, the start, the end, the ids with the player's own added last, and
  // the ids without it. With no friends the fourth is still ["me"] while the fifth is an empty
  // list.
  const std::string form = "a {0} b {1} c {2} d {3} e {4}";
  EXPECT_EQ(SocialQueries::NewsQuery(form, 20, noon.AddDays(-3), noon, {}, "me"),
            "a 20 b \"2027-01-01 10:00:00Z\" c \"2027-01-04 10:00:00Z\" d [\"me\"] e []");
  EXPECT_EQ(SocialQueries::NewsQuery(form, 20, noon, noon, {"x", "y"}, "me").substr(0, 4), "a 20");
  EXPECT_NE(
      SocialQueries::NewsQuery(form, 20, noon, noon, {"x", "y"}, "me").find("d [\"x\",\"y\",\"me\"] e [\"x\",\"y\"]"),
      std::string::npos);
  // The count grows with the ids: 10 for the player alone, 11 with one friend.
  EXPECT_EQ(SocialQueries::StaminaQuery("{0}|{1}", {}, "me"), "10|[\"me\"]");
  EXPECT_EQ(SocialQueries::StaminaQuery("{0}|{1}", {"x"}, "me"), "11|[\"x\",\"me\"]");
}

TEST(NewsFeedPosts, AreReadFromTheAnswerWithTheirReactions) {
  const auto read = [](const std::string& answer) { return ReadSocialPosts(answer); };
  // An empty result means that the answer could not be read, which is kept apart from a page that
  // was read and holds no posts.
  EXPECT_FALSE(read(""));
  EXPECT_FALSE(read("not json"));
  EXPECT_FALSE(read(R"({"data": {"socialPosts": {}}})")) << "no edges";
  ASSERT_TRUE(read(R"({"data": {"socialPosts": {"edges": []}}})"));
  EXPECT_TRUE(read(R"({"data": {"socialPosts": {"edges": []}}})")->Empty()) << "an empty page is no failure";

  const auto posts = read(R"({"data": {"socialPosts": {"edges": [
      {"node": {"objectId": "p1", "Type": "LevelUp", "Param": "7", "Global": true,
                "createdAt": "2027-01-04T10:00:00Z", "Author": {"objectId": "a", "Nickname": "Ann#0001", "Level": 7},
                "Liked": {"edges": [{"node": {"objectId": "b", "Nickname": "Bo#0002"}}]}}},
      {"node": {"objectId": "p2", "Type": "Gacha", "Author": {"objectId": "a"}}}]}}})");
  ASSERT_TRUE(posts);
  ASSERT_EQ(posts->Count(), 2);
  const Ref<SocialPost> first = (*posts)[0]->node;
  EXPECT_EQ(first->Nickname(), "Ann#0001");
  EXPECT_EQ(first->Level(), 7);
  EXPECT_TRUE(first->Global);
  EXPECT_TRUE(first->IsLikedBy("b"));
  EXPECT_FALSE(first->IsLikedBy("a"));
  EXPECT_TRUE((*posts)[1]->node->GetLikeUsers().Empty()) << "a post without reactions keeps an empty list";
  // The second post came without a Liked part, and adding a like must still work on it.
  const auto me = New<UserBase>();
  me->objectId = "a";
  (*posts)[1]->node->AddLike(me);
  EXPECT_TRUE((*posts)[1]->node->IsLikedBy("a"));
}

TEST(NewsFeedDetails, ArtifactCellsShrinkAsTheyGrowInNumber) {
  struct Case {
    int count, cell, perLine;
    float scale;
  };
  // The cases sit on both sides of the limits: 8 cells still fit two lines of 4, 9 to 15 take up
  // to three lines of 5, and 16 goes to 6 a line. The scale is the cell's size over 100, so a cell
  // of 80 is drawn at 0.8.
  for (const Case& c : {Case{1, 100, 4, 1.0f}, Case{8, 100, 4, 1.0f}, Case{9, 80, 5, 0.8f}, Case{15, 80, 5, 0.8f},
                        Case{16, 70, 6, 0.7f}}) {
    const ArtifactCells cells = ArtifactCellsFor(c.count);
    EXPECT_EQ(cells.cell, c.cell) << c.count;
    EXPECT_EQ(cells.perLine, c.perLine) << c.count;
    EXPECT_FLOAT_EQ(cells.scale, c.scale) << c.count;
  }
}
