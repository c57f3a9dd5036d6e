#include "battle/view/widgets/raid_damage_bar.h"

#include "base/format.h"
#include "data/master/rules_host.h"
#include "data/player/raid_records.h"
#include "data/player/user_info.h"
#include "platform/widgets/controls.h"
#include "platform/widgets/label.h"

namespace {

constexpr Color kOwnRow{0, 1, 0, 1};
constexpr Color kOtherRow{1, 1, 1, 1};

}  // namespace

void RaidDamageBar::Apply(int rank, const Ref<UserRaidRecord>& record, double totalDamageDealt) {
  UserName->SetText(Format("{0}. {1}", rank + 1, record->Nickname));
  TotalDamage->SetText(Format("{0:#,##0}", record->AccDamage));
  Bar->SetValue(totalDamageDealt == 0 ? 0 : static_cast<float>(record->AccDamage / totalDamageDealt));
  if (!colors.Empty() && Bar->foreground) Bar->foreground->SetColor(colors[rank % colors.Count()]);
  const Ref<UserInfo> me = RulesHost::Get().CurrentUser();
  const Color shade = me && record->GameUserObjectID == me->objectId ? kOwnRow : kOtherRow;
  UserName->SetColor(shade);
  TotalDamage->SetColor(shade);
}
