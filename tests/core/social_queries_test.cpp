#include "core/social_queries.h"

#include "testing.h"

namespace {

// An id is written into a query as a quoted string with its quotes, backslashes and control characters escaped, so
// that it cannot close its string and add to the query.
TEST(SocialQueries, IdsAreWrittenAsEscapedStrings) {
  for (auto [id, written] : {std::pair<std::string, std::string>{"Ab12", R"("Ab12")"},
                             {R"(x"}}) {y)", R"("x\"}}) {y")"},
                             {R"(a\b)", R"("a\\b")"},
                             {"line\nbreak", R"("line\u000Abreak")"}}) {
    EXPECT_EQ(SocialQueries::StringValue(id), written);
  }
  EXPECT_EQ(SocialQueries::IdArray({"a", R"(b")"}), R"(["a","b\""])");
  EXPECT_TRUE(
      SocialQueries::OwnPostQuery(R"(p"q)").starts_with(R"(query {socialPosts(where:{ objectId:{ equalTo:"p\"q"}}) )"));
}

}  // namespace
