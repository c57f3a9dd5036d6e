#include "battle/view/widgets/raid_damage_bar.h"

#include "base/format.h"
#include "data/master/rules_host.h"
#include "data/player/raid_records.h"
#include "data/player/user_info.h"
#include "platform/widgets/controls.h"
#include "platform/widgets/label.h"
#include "platform/widgets/widget.h"

namespace {

constexpr Color kOwnRow{0, 1, 0, 1};
constexpr Color kOtherRow{1, 1, 1, 1};
constexpr float kNameAndFigureMargins = 24;  // the row's sides and the gap between the name and the figure

}  // namespace

void RaidDamageBar::Apply(int rank, const Ref<UserRaidRecord>& record, double totalDamageDealt) {
  UserName->SetText(Format("{0}. {1}", rank + 1, record->Nickname));
  TotalDamage->SetText(Format("{0:#,##0}", record->AccDamage));
  // The name takes the room that the figure leaves, so that a short figure cuts it no sooner than a long one.
  if (const Handle<Widget> row = Get<Widget>()) {
    UserName->maxWidth = std::max(0.0f, row->Width() - kNameAndFigureMargins - TotalDamage->Size().x);
  }
  Bar->SetValue(totalDamageDealt == 0 ? 0 : static_cast<float>(record->AccDamage / totalDamageDealt));
  if (!colors.Empty() && Bar->foreground) Bar->foreground->SetColor(colors[rank % colors.Count()]);
  const Ref<UserInfo> me = RulesHost::Get().CurrentUser();
  const Color shade = me && record->GameUserObjectID == me->objectId ? kOwnRow : kOtherRow;
  UserName->SetColor(shade);
  TotalDamage->SetColor(shade);
}
