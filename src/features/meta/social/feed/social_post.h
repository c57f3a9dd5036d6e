#pragma once

#include "core/json_binding.h"
#include "core/server_date_time.h"
#include "data/player/user_base.h"

// A post of the news feed as the social graph's query gives it.
struct SocialPost : Object {
  // One player who reacted: a congratulation, a gift taken, stamina sent.
  struct Inner : Object {
    Ref<UserBase> node;
  };
  struct LikedInner : Object {
    List<Ref<Inner>> edges;
  };

  bool Expired = false;  // takes no more reactions
  std::string Param;     // its form depends on the kind
  std::string Type;
  std::string objectId;
  ServerDateTime createdAt;
  ServerDateTime ExpireAt;
  Ref<UserBase> Author = New<UserBase>();
  bool Global = false;  // everyone's, not only the author's friends'
  Ref<LikedInner> Liked = New<LikedInner>();

  std::string Nickname() const { return Author ? Author->Nickname : ""; }
  int Level() const { return Author ? Author->Level : 0; }
  List<Ref<UserBase>> GetLikeUsers() const;
  bool IsLikedBy(const std::string& playerId) const;
  void AddLike(const Ref<UserBase>& player);  // as the server recorded it
};

// One edge of a query's answer.
struct SocialPostWrapper : Object {
  Ref<SocialPost> node;
};

// The posts of a query's answer, data.socialPosts.edges; none when the answer is no such list.
std::optional<List<Ref<SocialPostWrapper>>> ReadSocialPosts(const std::string& answer);

// A post's Param read as the record of its kind; a new, empty record when it is none, the fault logged.
template <class Record>
Ref<Record> ReadPostParam(const std::string& param) {
  try {
    if (const Ref<Record> record = Util::DeserializeJson<Record>(param)) return record;
  } catch (const Error& error) {
    Log::Exception(error);
  }
  return New<Record>();
}

// A post's Param read as a JSON object, for the kinds that read it key by key; an empty object when it is none, the
// fault logged.
Value ReadPostObject(const std::string& param);
