/*
 * Runs the ticker with two endless routines: one asks the server for recent summons and turns the
 * reply into a queue of localized lines, the other takes lines off the front and shows them. They
 * share the queue and the time per line, which each reply that is a map sets anew from the number
 * of lines. Until a player has been applied, neither does more than wait.
 */
#include "battle/model/card_info.h"
#include "data/client/game_server_client.h"
#include "data/master/const_value.h"
#include "data/master/master_card.h"
#include "data/master/record_helpers.h"
#include "data/player/user_info.h"
#include "features/gacha/gacha_screens.h"
#include "platform/scene/tweener.h"
#include "platform/widgets/label.h"
#include "ui/framework/screen.h"

namespace {

constexpr const char* kFriendColor = "[FFDD44]";
constexpr const char* kOwnColor = "[99DDFF]";
constexpr float kLongestGap = 20;
constexpr int kMythTier = 4;

}  // namespace

void GachaBroadcaster::OnCreate() { obj->SetActive(false); }

void GachaBroadcaster::Apply(const Ref<UserInfo>& player) { user = player; }

// Hides by alpha alone, so the node stays active.
void GachaBroadcaster::SetVisible(bool visible) { root->SetAlpha(visible ? 1 : 0); }

void GachaBroadcaster::OnEnable() {
  gapMin = static_cast<float>(MasterTable::Const()->GachaBroadcastGap);
  StartRoutine(Fetch(), "Fetch");
  StartRoutine(Poll(), "Poll");
}

Routine GachaBroadcaster::Fetch() {
  while (true) {
    const float now = static_cast<float>(FrameClock::RealNow());
    // A game that is not connected (a hub shown without a server) has nothing to ask.
    if (user && GameServerClient::Instance().backendClient && now >= lastFetchTime + gapMin * 60) {
      // Stamped before the reply comes, so the five-second loop does not ask again while a request
      // is under way. The field outlives a disable, so showing the hub again does not ask early
      // either.
      lastFetchTime = now;
      // Straight to the server, past the player's queue: no wait box, and a failure only waits for the next time.
      GameServerClient::Instance().CallCloudFunc<Value>("FetchGachaCongrats", BindWeak([this](const Value& reply) {
                                                          if (reply.IsMap()) OnFetched(reply.AsMap());
                                                        }),
                                                        [](const std::string&) {});
    }
    co_await Seconds(5);
  }
}

void GachaBroadcaster::OnFetched(const Dict& reply) {
  // A new batch replaces the lines not yet shown; a reply without a list leaves the ticker empty.
  queue.Clear();
  const Value list = reply.GetOr("List");
  for (const Value& entry : list.IsList() ? list.AsList() : List<Value>{}) {
    if (!entry.IsMap() || !entry.AsMap().Contains("Nickname")) continue;
    std::string nickname = entry["Nickname"].ToString();
    if (user) {
      if (user->FriendInfos.Any([&](const auto& friendInfo) { return friendInfo->Nickname == nickname; })) {
        nickname = kFriendColor + nickname + "[-]";
      }
      // A name already wrapped in the friend colour no longer equals the player's own, so no name
      // gets two colours.
      if (user->Nickname == nickname) nickname = kOwnColor + nickname + "[-]";
    }
    const int id = entry.AsMap().GetOr("MasterCardID", -1).To<int>();
    if (id < 0 || id >= Tables().MasterCard.Count()) continue;
    const Ref<MasterCard>& card = Tables().MasterCard[id];
    const std::string name = CardInfo::GetColoredCharacterName(GetLocalStr(card->Name), card->Tier);
    queue.Add(
        FormatLocal(card->Tier == kMythTier ? "GACHA_RESULT_BROADCAST2" : "GACHA_RESULT_BROADCAST", name, nickname));
  }
  // Spreads the batch over the gap: with 5 minutes, 30 lines get 300 / 30 = 10 seconds each, while
  // 10 lines would get 30 and are held to 20.
  nextSec = queue.Empty() ? kLongestGap : std::clamp(gapMin * 60 / queue.Count(), 0.0f, kLongestGap);
}

Routine GachaBroadcaster::Poll() {
  while (true) {
    if (queue.Empty() || !user) {
      co_await Seconds(1);
      continue;
    }
    label->SetText(queue[0]);
    const bool near = queue[0].find(kFriendColor) != std::string::npos || queue[0].find(kOwnColor) != std::string::npos;
    queue.RemoveAt(0);
    float time = static_cast<float>(0.9 + 0.2 * Util::RandomUnit()) * std::max(nextSec, minShowtime);
    // A friend's or own line stays seven times longer, up to the maximum: with a maximum of 9, 1
    // second becomes 7 and 2 seconds become 9.
    if (time < maxShowtime && near) time = std::min(time * 7, maxShowtime);
    for (const Handle<Tweener>& tween : label->GetNode()->GetAll<Tweener>()) tween->delay = std::min(time, maxShowtime);
    obj->SetActive(false);
    obj->SetActive(true);
    // Shown again, the message plays its animation from the start: the bar comes in, and the words fade on time.
    for (const Handle<Tweener>& tween : obj->GetAllInChildren<Tweener>()) tween->Replay();
    co_await Seconds(time);
  }
}
