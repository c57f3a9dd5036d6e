// A raid's page: its fighters by damage, the summoner's offer to open the raid to friends and the summoning of a boss
// that got away again, and what the page does as the screens over it come and go.
#include "core/radio_station.h"
#include "core/record_copy.h"
#include "core/server_clock.h"
#include "data/client/raid_cache.h"
#include "data/master/const_value.h"
#include "data/master/master_table.h"
#include "data/master/record_helpers.h"
#include "data/player/refusal_text.h"
#include "data/player/user_info.h"
#include "features/modes/raid/enter_raid.h"
#include "features/modes/raid/raid_bar.h"
#include "features/modes/raid/raid_select_card.h"
#include "features/modes/raid/raid_user_list.h"
#include "features/modes/raid/summon_raid_boss.h"
#include "platform/widgets/controls.h"
#include "platform/widgets/label.h"
#include "platform/widgets/layouts.h"
#include "platform/widgets/scroll_view.h"
#include "ui/framework/app_services.h"
#include "ui/framework/boxes/show_box.h"
#include "ui/framework/load_scene.h"
#include "ui/framework/motion/followers.h"
#include "ui/widgets/event_strip.h"

// Subscribed while the page is enabled. Changes announced while a screen over the page has it
// inactive go unheard, and the Init that runs when the last such screen closes makes up for them.
void RaidUserList::OnEnable() { RadioStation::OnRaidInfoChanged.Subscribe(this, &RaidUserList::Apply); }
void RaidUserList::OnDisable() { RadioStation::OnRaidInfoChanged.Unsubscribe(this, &RaidUserList::Apply); }

// Runs again from OnMessage when the last popup over the page has closed, so it puts the passing
// state back before looking the raid up.
void RaidUserList::Init(const Ref<UserInfo>& player) {
  user = player;
  if (limitRaidBoxTimerRoot) limitRaidBoxTimerRoot->SetActive(false);
  rowTemplate->GetNode()->SetActive(false);
  empty->SetActive(false);
  if (selectedFollower) selectedFollower->GetNode()->SetLocalPosition(kMarkerAway);
  detailInfo = RaidCache::Instance().raidDetailInfos.GetOr(mom ? mom->selectedRaidObjectID : "");
  // With no cached detail the page stops here with its rows as they are; Apply makes the same
  // test, since a broadcast can still reach it.
  if (!detailInfo) return;
  raidInfoViewer->Apply(detailInfo->raidInfo);
  if (eventGrid) eventGrid->Apply("Raid");
  Apply(detailInfo->raidInfo);
}

// Taken from MaxHP, so the requirement does not drop as the boss is hurt: with MaxHP 1,000,000 and
// a ratio of 0.05 it is 50,000. It is compared with BestDamage, which reads MaxDamage and not the
// sum in AccDamage.
double RaidUserList::NeededDamage() const {
  return detailInfo->raidInfo->MaxHP * MasterTable::Const()->OpenRaidToFriendsRequireRatio;
}

// The player's own record, by their id: two players may share a name.
double RaidUserList::BestDamage() const {
  double best = 0;
  for (const auto& record : detailInfo->records) {
    if (record->GameUserObjectID == user->objectId) best = std::max(best, record->MaxDamage);
  }
  return best;
}

// The damage requirement is waived for a level already cleared, or when the level recorded for
// this monster is at least the raid's. A record of 7 covers raids of level 5 and 7 but not 8; no
// record at all gives false.
bool RaidUserList::IsAlreadyOpen() const {
  const Ref<UserRaid> raid = detailInfo->raidInfo;
  if (user->IsClearedRaidLevel(raid->MonsterID, raid->RaidLevel)) return true;
  const Value reached = user->RaidOpenConditionRecord.GetOr(std::to_string(raid->MonsterID));
  return !reached.IsNone() && Util::ConvertToInt(reached) >= raid->RaidLevel;
}

// The argument is ignored: whichever raid was announced, the page redraws its own from detailInfo.
// Rows, panel, badges and claim area are brought up to date together, so a caller changes the
// record first and then calls this.
void RaidUserList::Apply(const Ref<UserRaid>&) {
  if (!detailInfo) return;
  const Ref<UserRaid> raid = detailInfo->raidInfo;
  List<Ref<UserRaidRecord>> rankList = detailInfo->records;
  rankList.Sort([](const auto& a, const auto& b) { return UserRaidRecord::DamageOrder(*a, *b) < 0; });
  List<Ref<UserRaidRecord>> hitList = detailInfo->records;
  hitList.Sort([](const auto& a, const auto& b) { return UserRaidRecord::BestHitOrder(*a, *b) < 0; });
  int maxPlays = -1;
  for (const auto& record : rankList) maxPlays = std::max(maxPlays, record->PlayCount);
  // The mark for most plays needs a single holder: play counts of 3, 5 and 2 mark the 5, while 3,
  // 5 and 5 mark nobody, and so do counts that are all 0.
  const bool oneMost = maxPlays > 0 && rankList.Count([&](const auto& r) { return r->PlayCount == maxPlays; }) == 1;
  double total = 0;
  for (const auto& record : rankList) total += record->AccDamage;
  for (int place = 0; place < rankList.Count(); ++place) {
    // Rows are kept in created and reused by place; more are made when the list outgrows them, and
    // the loop below hides the surplus. With 5 rows made and 3 records, the last two are hidden.
    if (created.Count() <= place) created.Add(Instantiate(rowTemplate, grid));
    const Handle<RaidRecordBar> row = created[place];
    row->GetNode()->SetActive(true);
    const Ref<UserRaidRecord>& record = rankList[place];
    // FindIndex counts from 0, so the fighter first in hitList gets 1.
    const int bestHit =
        hitList.FindIndex([&](const auto& r) { return r->GameUserObjectID == record->GameUserObjectID; }) + 1;
    row->Apply(place + 1, record, total, raid, bestHit, oneMost && record->PlayCount == maxPlays, this);
  }
  for (int place = rankList.Count(); place < created.Count(); ++place) created[place]->GetNode()->SetActive(false);
  empty->SetActive(rankList.Empty());
  grid->Reposition();

  const DateTime now = Util::GetServerTime();
  const bool canOpen = !raid->OpenToFriends && raid->CurrentHP > 0 && now < raid->EndDate &&
                       raid->IsSummoner(user->objectId) && !raid->IsGlobalOpened(now);
  openToFriendsRoot->SetActive(canOpen);
  if (scrollView) scrollView->SetEnabled(!canOpen);  // the panel stands over the list
  if (canOpen) {
    const double need = NeededDamage();
    const double best = BestDamage();
    // True while the player still lacks the damage and has no waiver; it drives the button, the
    // texts and the panel's layout together. The underscore keeps the name off the keyword short.
    const bool short_ = best < need && !IsAlreadyOpen();
    openMenuMaxDamageLabel->SetText(FormatLocal("LABEL_REQUIRE_RAID_MAX_DAMAGE", need) + "\n" +
                                    FormatLocal("LABEL_NOW_RAID_MAX_DAMAGE", best));
    openMenuMaxDamageLabel->GetNode()->SetActive(short_);
    openToFriendsBtn->SetInteractable(!short_);
    const double ratio = MasterTable::Const()->OpenRaidToFriendsRequireRatio;
    openMenuDesc->SetText(FormatLocal(short_ ? "DESC_OPEN_RAID_TO_FRIENDS" : "DESC_CAN_OPEN_RAID_TO_FRIENDS", ratio));
    // Above the requirement's lines while they show, lower on the panel once it is only the offer.
    const Vec3 at = openMenuDesc->GetNode()->LocalPosition();
    openMenuDesc->GetNode()->SetLocalPosition({at.x, short_ ? kDescHeightShort : kDescHeightOpen, at.z});
  }
  if (openToFriendsBadge) openToFriendsBadge->SetActive(raid->OpenToFriends && !raid->IsGlobalOpened(now));
  if (openToGlobalBadge) openToGlobalBadge->SetActive(raid->IsGlobalOpened(now));
  // Only one who fought it, or summoned it, may summon a boss that got away again.
  const bool fought = raid->IsSummoner(user->objectId) || raid->PlayedUsers.Contains(user->objectId);
  if (reSummonBtn) reSummonBtn->SetActive(raid->ReSummonable(now) && fought);
  RestartRoutine(CheckTimerOver(), "CheckTimerOver");
}

void RaidUserList::ReqOpenRaidToFriends() {
  if (BestDamage() < NeededDamage() && !IsAlreadyOpen()) return;
  const Handle<RaidUserList> self = this;
  ClientUtil::ShowYesNoPopupBox(
      FormatLocal("LABEL_CONFIRM_OPEN_TO_FRIENDS", detailInfo->raidInfo->GetLevelNameString()), this, [self] {
        if (self) self->OpenRaidToFriends();
      });
}

void RaidUserList::OpenRaidToFriends() {
  SendToFather(EPopupMsg::WaitBoxOn);
  const Ref<UserRaid> raid = detailInfo->raidInfo;
  const Handle<RaidUserList> self = this;
  user->CallCloudFunction("OpenRaidToFriends", {{"RaidObjectID", raid->objectId}},
                          [self, raid](const CloudResult& result) {
                            if (!self) return AppServices::Get().WaitBoxOff();
                            self->SendToFather(EPopupMsg::WaitBoxOff);
                            if (!result.Succeeded()) return self->Toast(RefusalText(result));
                            self->Toast(FormatLocal("TOAST_RAID_OPEN_TO_FRIEND", raid->GetLevelNameString()));
                            // Set once the server has agreed and before Apply, which then finds
                            // canOpen false, hides the panel and gives the list its scrolling
                            // back.
                            raid->OpenToFriends = true;
                            self->Apply(raid);
                          });
}

void RaidUserList::ReSummonBoss() {
  const Ref<UserRaid> raid = detailInfo->raidInfo;
  if (!user->IsRewardedRaidLevel(raid->MonsterID, raid->RaidLevel)) return Toast(GetLocalStr("TOAST_NOT_OPEN_BOSS"));
  const Handle<RaidUserList> self = this;
  ClientUtil::LoadScene<SummonRaidBoss>(
      "SummonRaidBoss",
      [self, raid](Handle<SummonRaidBoss> screen) {
        if (!self) return;
        // The order matters: Open clears reSummonRaidInfo and raidUserList and sets up the
        // centring on its own first boss, so ShowReSummon has to come after it.
        screen->mom = self->mom;
        screen->Open(self->user);
        screen->ShowReSummon(raid, self);
      },
      this);
}

void RaidUserList::ShowSelectFriend() {
  const Handle<RaidUserList> self = this;
  ClientUtil::LoadScene<RaidSelectCard>(
      "RaidSelectCard",
      [self](Handle<RaidSelectCard> screen) {
        if (!self) return;
        screen->mom = self->mom;
        screen->Init(self->user, self->detailInfo->raidInfo->OwnerObjectID, true);
      },
      this);
}

void RaidUserList::OnMessage(const Ref<IPopup>& sender, EPopupMsg msg, const List<Value>& param) {
  if (msg == EPopupMsg::GoToWorldMap) {
    Close();
    return ScenePopupController::OnMessage(sender, msg, param);
  }
  // The second parameter is replaced by the player's own level before the message goes on; the
  // count test keeps index 1 within the list.
  if (msg == EPopupMsg::ShowBattleLoading && param.Count() > 1) {
    List<Value> withLevel = param;
    withLevel[1] = user->Level;
    return ScenePopupController::OnMessage(sender, msg, withLevel);
  }
  ScenePopupController::OnMessage(sender, msg, param);
  const std::string senderName = sender ? sender->GetName() : "";
  if (!sender || senderName == "YesNoPopupBox") return;
  switch (msg) {
    using enum EPopupMsg;
    case Closed:
      // A page that is closed itself, or still under another popup, is not rebuilt.
      if (!sceneClosed && GetPopups().Empty()) {
        SetActive(true);
        Init(user);
        // Rewards that brought a new hero ask the hub for the packages of one.
        AppServices& services = AppServices::Get();
        // With 40 heroes known and 41 now held the offer is asked for, and storing 41 keeps the
        // same hero from asking again.
        if (senderName == "RaidReward" && user->allCards.Count() > services.KnownHeroCount()) {
          SendToFather(EPopupMsg::ShowConditionalPackagePopup, {"GetNewCard", "AllPackage", father.As<Object>()});
          services.SetKnownHeroCount(user->allCards.Count());
        }
      }
      break;
    case Opened:
      // The first popup hides the page; later ones find it hidden already.
      if (GetPopups().Count() == 1) SetActive(false);
      break;
    default: break;
  }
}
