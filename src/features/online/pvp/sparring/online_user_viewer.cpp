/*
 * Fills one lobby row from a player's record. Apply shows the record whole: it parses the profile
 * json for SetUser and leaves the rest to UpdateStatus, which can also run alone when just the
 * status has changed. ProfileArrived compares the kept record with the json last shown, which
 * tells a caller which of the two is due.
 */
#include "features/online/pvp/sparring/online_user_viewer.h"

#include "battle/model/card_info.h"
#include "core/json_binding.h"
#include "core/rooms/room_states.h"
#include "data/master/rules_host.h"
#include "data/player/user_info.h"
#include "platform/widgets/controls.h"
#include "platform/widgets/label.h"
#include "platform/widgets/sprite.h"
#include "ui/widgets/cards/card_viewer_simple.h"

namespace {

constexpr const char* kDefaultBadge = "new_social_btn_replay";

}  // namespace

void OnlineUserViewer::OnCreate() {
  if (cooltimeText) cooltimeText->GetNode()->SetActive(false);
}

void OnlineUserViewer::Apply(const Ref<OnlineUserInfo>& record) {
  data = record;
  shownProfile_ = record->json;
  // A record without a profile shows a blank user, so the row doesn't keep an earlier player's
  // name.
  SetUser(record->json.empty() ? New<UserInfo>() : Util::DeserializeJson<UserInfo>(record->json));
  UpdateStatus();
}

void OnlineUserViewer::SetUser(const Ref<UserInfo>& player) {
  if (!player) return;
  // A squared length near zero means that no colour has been taken yet. It must be taken before
  // the badge turns white for a title icon below, or that white would pass for the design.
  if (oriColor.r * oriColor.r + oriColor.g * oriColor.g + oriColor.b * oriColor.b + oriColor.a * oriColor.a < 1e-10f)
    oriColor = levelBG->color;
  std::string name = player->Nickname;
  // The last '#' cuts the name: "Ann#1#22" shows as "Ann#1".
  if (const size_t tag = name.rfind('#'); !name.empty() && tag != std::string::npos) name = name.substr(0, tag);
  nickname->SetText(name);
  level->SetText(ToText(player->Level));
  const std::string title = player->GetTitle(true);
  userTitle->SetText(title);
  userTitle->GetNode()->SetActive(!title.empty());
  const std::string icon = player->GetTitleIconName();
  levelBG->SetSprite(icon.empty() ? kDefaultBadge : icon);
  levelBG->color = icon.empty() ? oriColor : Color{1, 1, 1, 1};
  if (const Ref<CardInfo>& card = player->RepresentCard) {
    card->UpdateBasicInfo(card->RepresentTRSlotIdx, false);
    // The player's own hero reads as their card menu shows it; another player's as their record says.
    const Ref<UserInfo> me = RulesHost::Get().CurrentUser();
    // The test for an empty id keeps two blank ids from counting as a match.
    if (me && !me->objectId.empty() && player->objectId == me->objectId) card->CalcTeamBonusIfOwnedBy(me);
    cardViewer->Apply(card);
  }
  grid->UpdateLayout();
}

void OnlineUserViewer::UpdateStatus() {
  if (!data) return;
  // "challenged:abc" gives "challenged"; without a colon find returns npos and the whole status is
  // the word.
  const std::string word = data->status.substr(0, data->status.find(':'));
  if (statusUI) {
    for (const Handle<Node>& child : statusUI->Children()) child->SetActive(child->Name() == word);
  }
  if (opponentViewer && !data->opponentJson.empty()) {
    const Ref<UserInfo> opponent = Util::DeserializeJson<UserInfo>(data->opponentJson);
    opponentViewer->SetUser(opponent);
    if (opponent) opponentId = opponent->objectId;
  }
  if (reqButton) reqButton->GetNode()->SetActive(data->receiveChallenge);
}

bool OnlineUserViewer::ProfileArrived() const { return data && data->json != shownProfile_; }

void OnlineUserViewer::UpdateCooltime(float seconds) {
  reqButton->SetInteractable(seconds <= 0);
  cooltimeText->GetNode()->SetActive(seconds > 0);
  if (seconds > 0) cooltimeText->SetText(Format("00:00:{0:00}", static_cast<int>(std::lround(seconds))));
}

void OnlineUserViewer::Challenge() {
  if (onChallenge) onChallenge(Handle<OnlineUserViewer>(this));
}

void OnlineUserViewer::Observe() {
  if (onObserve) onObserve(Handle<OnlineUserViewer>(this));
}
