/*
 * Draws one ranking row, filled only when its record belongs to the abyss crack running at the
 * server's time. OnCreate keeps the level badge's first sprite and colour, and Apply hands them to
 * the title badge each time a record is shown.
 */
#include "features/modes/rank/event_rank_record.h"

#include "battle/model/card_info.h"
#include "core/server_clock.h"
#include "data/master/master_abyss_crack.h"
#include "data/master/master_achievement.h"
#include "data/master/master_card.h"
#include "data/master/master_table.h"
#include "data/master/record_helpers.h"
#include "data/player/rank_records.h"
#include "platform/widgets/label.h"
#include "platform/widgets/layouts.h"
#include "platform/widgets/sprite.h"
#include "ui/widgets/cards/card_viewer_simple.h"
#include "ui/widgets/ranks/rank_widgets.h"

namespace {

// The abyss crack whose days hold the server's now, enabled or not.
Ref<MasterAbyssCrack> RunningAbyssCrack() {
  const DateTime now = Util::GetServerTime();
  return FindRow(MasterTable::Instance().MasterAbyssCrack, [&](const MasterAbyssCrack& season) {
    // The begin counts and the end does not, so when one season ends at the instant another
    // begins, only the later one matches.
    return season.BeginDate.ToServerTime() <= now && season.EndDate.ToServerTime() > now;
  });
}

}  // namespace

void UIListItem_EventRankRecord::OnCreate() {
  // Without a badge there is no look to keep, and both fields stay as they were constructed.
  if (!userLevelBG) return;
  oriLevelBGName = userLevelBG->SpriteName();
  oriLVBGColor = userLevelBG->GetColor();
}

void UIListItem_EventRankRecord::Apply(const Ref<UserEventRankRecord>& record) {
  UIListItem::Apply(record);
  const Ref<MasterAbyssCrack> running = RunningAbyssCrack();
  // A null record and a missing season both lead to the empty look, so the code after the early
  // return can use the record freely.
  const bool shown = running && record && record->MasterID == running->ID;
  empty->SetActive(!shown);
  main->SetActive(shown);
  if (!shown) return;
  nickName->SetText(record->Nickname);
  level->SetText(ToText(record->Level));
  const Ref<MasterUserTitle> title = ShowUserTitle(userTitle, record->UserTitleID);
  userTitle->SetActive(title && title->Enabled);
  ShowTitleBadge(userLevelBG, title, oriLevelBGName, oriLVBGColor);
  if (nameTable) nameTable->Reposition();

  rankNum->SetText(ToText(record->Rank));
  const bool medal = record->Rank >= 1 && record->Rank <= 3;
  // Ranks 1 to 3 use the coloured labels where the row has them. Rank 2 hides the plain number and
  // lights index 1; rank 5 keeps the plain number and hides every coloured one.
  rankNum->SetActive(!medal || colorRankNum.Empty());
  for (int i = 0; i < colorRankNum.Count(); ++i) {
    colorRankNum[i]->SetActive(medal && i == record->Rank - 1);
    if (medal) colorRankNum[i]->SetText(ToText(record->Rank));
  }

  // The card of that place in the master table, at its holder's level and grade.
  const Ref<MasterCard> master = MasterTable::Instance().MasterCard.GetOr(record->RepresentCardID);
  if (cardViewer && master) {
    cardViewer->Apply(CardInfo::CreateMockCardInfo(-1, master->ID, record->RepresentCardLevel,
                                                   record->RepresentCardGrade, false, record->RepresentCardIsTr,
                                                   record->RepresentCardSkinID, -1, true));
  }
}
