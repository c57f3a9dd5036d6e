/*
 * Keeps each player's friend list in their notes under one key and changes both sides of a
 * friendship together. Writes to a list go through SetFriendIds, so that the count in the profile
 * cannot drift from it. A request changes no list; it only puts a mail in the receiver's box.
 */
#include "server/calls/social_graph.h"

#include "data/player/user_base.h"
#include "data/player/user_mail.h"
#include "server/calls/cloud_call.h"
#include "server/calls/mail_box.h"
#include "server/players/player_store.h"

namespace {

const std::string kFriendsNote = "Friends";

}  // namespace

// The calling player's notes are held by the call itself, other players' are fetched through it.
// The result is a reference, so what SetFriendIds sets lands in the notes themselves.
Dict& SocialGraph::NotesOf(const std::string& playerId) {
  return playerId == call_.user()->objectId ? call_.notes() : call_.OtherNotes(playerId);
}

List<std::string> SocialGraph::FriendIds(const std::string& playerId) {
  return NotesOf(playerId).GetOr(kFriendsNote, List<Value>()).To<List<std::string>>();
}

bool SocialGraph::AreFriends(const std::string& playerId, const std::string& otherId) {
  return FriendIds(playerId).Contains(otherId);
}

void SocialGraph::SetFriendIds(const std::string& playerId, const List<std::string>& ids) {
  NotesOf(playerId).Set(kFriendsNote, ids);
  const Ref<UserInfo> player = playerId == call_.user()->objectId ? call_.user() : call_.OtherUser(playerId);
  player->FriendCnt = ids.Count();
}

// Befriending twice adds no second entry, but the list and the count are written again, which
// brings a wrong count back in line.
void SocialGraph::Befriend(const std::string& playerId, const std::string& otherId) {
  for (const auto& [one, other] : {std::pair{playerId, otherId}, {otherId, playerId}}) {
    List<std::string> ids = FriendIds(one);
    if (!ids.Contains(other)) ids.Add(other);
    SetFriendIds(one, ids);
  }
}

void SocialGraph::Unfriend(const std::string& playerId, const std::string& otherId) {
  for (const auto& [one, other] : {std::pair{playerId, otherId}, {otherId, playerId}}) {
    // Only the other side may be skipped: the player's own list still loses a friend whose account
    // no longer exists.
    if (one != playerId && !call_.players().Exists(one)) continue;
    List<std::string> ids = FriendIds(one);
    ids.RemoveAll([&](const std::string& id) { return id == other; });
    SetFriendIds(one, ids);
  }
}

void SocialGraph::SendFriendRequest(const std::string& senderId, const std::string& receiverId, int daysValid) {
  const Ref<UserMail> mail = New<UserMail>();
  mail->Type = kFriendRequestMail;
  mail->Title = "MAIL_TITLE_FRIEND_REQUEST";
  mail->Msg = "MAIL_MESSAGE_FRIEND_REQUEST";
  mail->From = New<UserBase>();
  // The sender is given by id alone.
  mail->From->objectId = senderId;
  mail->ExpireAt = DateTime::UtcNow().AddDays(daysValid);
  MailBox(call_.service, receiverId).Deliver(*mail);
}
