/*
 * Reads the posts out of a query's answer and keeps the list of who reacted to each. Input that
 * can't be read is logged or turned into an empty result instead of reaching the rows as an
 * exception.
 */
#include "features/meta/social/feed/social_post.h"
#include "core/json_binding.h"

#include "core/record_copy.h"

// Drops edges without a player, so IsLikedBy can use each entry without a null check.
List<Ref<UserBase>> SocialPost::GetLikeUsers() const {
  if (!Liked) return {};
  return Liked->edges.Where([](const Ref<Inner>& edge) { return edge && edge->node; })
      .Select([](const Ref<Inner>& edge) { return edge->node; });
}

bool SocialPost::IsLikedBy(const std::string& playerId) const {
  return GetLikeUsers().Any([&](const Ref<UserBase>& player) { return player->objectId == playerId; });
}

void SocialPost::AddLike(const Ref<UserBase>& player) {
  // An answer can set Liked to null in spite of its default.
  if (!Liked) Liked = New<LikedInner>();
  const auto edge = New<Inner>();
  edge->node = player;
  Liked->edges.Add(edge);
}

std::optional<List<Ref<SocialPostWrapper>>> ReadSocialPosts(const std::string& answer) {
  // No value means an unusable answer; an empty list is a good answer without posts.
  if (answer.empty()) return std::nullopt;
  try {
    Value edges = ParseJson(answer);
    // A step that meets no map yields an empty value, so a missing level at any depth ends at the
    // list check below.
    for (const char* key : {"data", "socialPosts", "edges"}) edges = edges.IsMap() ? edges.Get(key) : Value();
    if (!edges.IsList()) return std::nullopt;
    return Util::DeserializeJson<List<Ref<SocialPostWrapper>>>(ToJson(edges))
        .Where([](const Ref<SocialPostWrapper>& entry) { return entry && entry->node; });
  } catch (const Error& error) {
    Log::Exception(error);
    return std::nullopt;
  }
}

Value ReadPostObject(const std::string& param) {
  if (param.empty()) return Dict{};
  try {
    const Value read = ParseJson(param);
    if (read.IsMap()) return read;
    Log::Error("A post's Param is no object: {0}", param);
  } catch (const Error& error) {
    Log::Exception(error);
  }
  return Dict{};
}
