/*
 * Builds the query texts of the social graph by writing values into a master data form or a fixed
 * frame. Ids go through StringValue, singly or by way of IdArray, and times through TimeText, so
 * each arrives with its quotes and a form must not add its own.
 */
#include "core/social_queries.h"

namespace SocialQueries {

std::string TimeText(DateTime time) { return "\"" + time.ToString("yyyy-MM-dd HH:mm:ss'Z'") + "\""; }

std::string StringValue(std::string_view text) {
  std::string quoted = "\"";
  for (const char c : text) {
    // Where char is signed, the bytes of a UTF-8 letter are negative; compared as they are, they
    // would pass for control characters and be escaped.
    const auto byte = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\') {
      quoted += '\\';
      quoted += c;
    } else if (byte < 0x20) {
      quoted += Format("\\u{0:X4}", static_cast<int>(byte));
    } else {
      quoted += c;
    }
  }
  return quoted + "\"";
}

std::string IdArray(const List<std::string>& ids) {
  std::string text = "[";
  for (int i = 0; i < ids.Count(); ++i) text += (i > 0 ? "," : "") + StringValue(ids[i]);
  return text + "]";
}

std::string NewsQuery(const std::string& form, int count, DateTime after, DateTime before,
                      const List<std::string>& friends, const std::string& playerId) {
  // A copy, since {4} needs the friends without the player.
  List<std::string> withPlayer = friends;
  withPlayer.Add(playerId);
  std::string query = Text::Replace(form, "{0}", std::to_string(count));
  query = Text::Replace(query, "{1}", TimeText(after));
  query = Text::Replace(query, "{2}", TimeText(before));
  query = Text::Replace(query, "{3}", IdArray(withPlayer));
  return Text::Replace(query, "{4}", IdArray(friends));
}

std::string StaminaQuery(const std::string& form, const List<std::string>& friends, const std::string& playerId) {
  List<std::string> withPlayer = friends;
  withPlayer.Add(playerId);
  // With 5 friends this asks for 15.
  const std::string query = Text::Replace(form, "{0}", std::to_string(friends.Count() + 10));
  return Text::Replace(query, "{1}", IdArray(withPlayer));
}

std::string OwnPostQuery(const std::string& postId) {
  return "query {socialPosts(where:{ objectId:{ equalTo:" + StringValue(postId) + "}}) " + std::string(kPostSelection) +
         "}";
}

}  // namespace SocialQueries
