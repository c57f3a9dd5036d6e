/*
 * Keeps a ranked list of rows in step with a raid's damage records. Initialize copies the records
 * and makes a row for each; after that OnUserAttack changes the player's own record, and Refill
 * sorts again and writes the result into the same rows. Rows stay where they are while records
 * move between them, so an index in Bars is a rank, not a player.
 */
#include "battle/view/widgets/raid_damage_meter.h"

#include "core/services/node_util.h"
#include "data/master/rules_host.h"
#include "data/player/user_info.h"
#include "platform/widgets/controls.h"
#include "platform/widgets/label.h"
#include "platform/widgets/layouts.h"
#include "platform/widgets/scroll_view.h"

namespace {

List<Ref<UserRaidRecord>> ByDamage(const List<Ref<UserRaidRecord>>& records) {
  // Copies the list but shares the records, so info->records keeps its order.
  List<Ref<UserRaidRecord>> sorted = records;
  sorted.Sort([](const auto& a, const auto& b) { return a->AccDamage > b->AccDamage; });
  return sorted;
}

double TotalOf(const List<Ref<UserRaidRecord>>& records) {
  double total = 0;
  for (const auto& record : records) total += record->AccDamage;
  return total;
}

}  // namespace

void RaidDamageMeter::Initialize(const Ref<RaidDetailInfo>& detail) {
  // OnUserAttack writes into these records, so they must not be the caller's own.
  info = Clone(detail);
  me_ = RulesHost::Get().CurrentUser()->objectId;
  // A player who has no record yet gets one, so that there is a row to centre and a record to
  // count hits on.
  if (!info->records.Any([&](const auto& record) { return record->GameUserObjectID == me_; })) {
    auto own = New<UserRaidRecord>();
    own->GameUserObjectID = me_;
    own->Nickname = RulesHost::Get().CurrentUser()->Nickname;
    info->records.Add(own);
  }
  GetNode()->SetActive(true);
  Bar->GetNode()->SetActive(false);
  const List<Ref<UserRaidRecord>> sorted = ByDamage(info->records);
  const double total = TotalOf(sorted);
  Handle<RaidDamageBar> ownRow;
  for (int place = 0; place < sorted.Count(); ++place) {
    const Handle<RaidDamageBar> row = Instantiate(Bar, Grid);
    ClientUtil::InitTransform(row->GetNode());
    row->GetNode()->SetActive(true);
    row->Apply(place, sorted[place], total);
    // Padding with zeros makes the names sort like the numbers: 1200 becomes 00000000001200.
    row->GetNode()->SetName(Format("{0:00000000000000}", std::round(sorted[place]->AccDamage)));
    if (sorted[place]->GameUserObjectID == me_) {
      ownRow = row;
      localUserDmgOrigin = localUserDmgAccumulate = ToInt32(sorted[place]->AccDamage);  // as the game always did
    }
    Bars.Add(row);
  }
  if (ownRow) Recenter(ownRow);
}

// Counts from the origin, not from the running sum: with an origin of 1000, a damage of 250 gives
// 1250 however often it is called.
void RaidDamageMeter::SetLocalUserDamage(int64_t damage) { localUserDmgAccumulate = localUserDmgOrigin + damage; }

void RaidDamageMeter::OnUserAttack(int64_t damage) {
  if (!IsActive() || !info) return;
  localUserDmgAccumulate += damage;
  const Ref<UserRaidRecord> own =
      info->records.Find([&](const auto& record) { return record->GameUserObjectID == me_; });
  if (own) own->AccDamage = static_cast<double>(localUserDmgAccumulate);
  Refill();
}

void RaidDamageMeter::Refill() {
  const List<Ref<UserRaidRecord>> sorted = ByDamage(info->records);
  // The total is taken anew because one player's hit changes everyone's share: with 300 and 100
  // the leader has 75%, and after 200 more for the other each has 50%.
  const double total = TotalOf(sorted);
  Handle<RaidDamageBar> ownRow;
  for (int place = 0; place < sorted.Count() && place < Bars.Count(); ++place) {
    Bars[place]->Apply(place, sorted[place], total);
    if (sorted[place]->GameUserObjectID == me_) ownRow = Bars[place];
  }
  if (ownRow) Recenter(ownRow);
}

// The board springs to centre the player's row, at the centring spring's own pace.
void RaidDamageMeter::Recenter(const Handle<RaidDamageBar>& row) {
  if (const Handle<ScrollView> view = Grid->GetInParents<ScrollView>()) view->Reveal(row);
}
