#pragma once

#include "base/base.h"

// The news feed's queries of the social graph, as the game fills them in and the server reads them. The news and
// stamina-request forms are master data; their placeholders are filled by plain replacement.
namespace SocialQueries {

// What every query asks of a post, and all that the query of one post by its id asks; the master data's news and
// stamina-request forms also ask whether a post is everyone's (`Global`), which the rows read.
inline constexpr std::string_view kPostSelection =
    "{edges {node {objectId createdAt ExpireAt Expired Author {Nickname Level objectId} Type Param "
    "Liked {edges {node {objectId Nickname}}}}}}";

// "2026-12-29 14:05:09Z", in double quotes, from the clock value as it is.
std::string TimeText(DateTime time);
// The text as a quoted string of the query language: a quote, a backslash or a control character inside it is
// escaped, so that no id can change the shape of the query it is written into.
std::string StringValue(std::string_view text);
// A JSON array of texts without blanks.
std::string IdArray(const List<std::string>& ids);

// {0} the page size, {1} and {2} the time bounds, {3} the friends and the player, {4} the friends alone.
std::string NewsQuery(const std::string& form, int count, DateTime after, DateTime before,
                      const List<std::string>& friends, const std::string& playerId);
// {0} how many, {1} the friends and the player.
std::string StaminaQuery(const std::string& form, const List<std::string>& friends, const std::string& playerId);
// The one post with that id.
std::string OwnPostQuery(const std::string& postId);

// The player's own stored records, newest first: the action log and the battle ends that failed the check.
inline constexpr std::string_view kActionLogQuery = "query {userActionLogs(first: 100) {edges {node}}}";
inline constexpr std::string_view kLatestActionQuery = "query {userActionLogs(first: 1) {edges {node}}}";
inline constexpr std::string_view kValidateLogQuery = "query {gameValidateLogs(first: 10) {edges {node}}}";

}  // namespace SocialQueries
