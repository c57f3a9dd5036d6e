/*
 * Shows an event's ranking and the player's own standing in it. Init fills the leader list first,
 * then decides whether the player's record belongs to this event, and finally searches the
 * finished rows for the player's entry so that the tracker can follow it. The rows draw themselves
 * from their records and keep the level plate's first look for ShowTitleBadge. Init hides the
 * hub's side buttons when there is a father, and ReqClose asks for them back.
 */
#include "features/modes/rank/user_event_rank_menu.h"

#include "battle/model/card_info.h"
#include "data/master/master_achievement.h"
#include "data/master/master_card.h"
#include "data/master/master_table.h"
#include "data/master/record_helpers.h"
#include "data/player/rank_records.h"
#include "data/player/user_event_rank_info.h"
#include "features/guild/guild_mark_viewer.h"
#include "platform/widgets/label.h"
#include "platform/widgets/layouts.h"
#include "platform/widgets/sprite.h"
#include "ui/framework/lists/list_trackers.h"
#include "ui/framework/screen.h"
#include "ui/widgets/cards/card_viewer_simple.h"
#include "ui/widgets/ranks/rank_widgets.h"

// Must run before the first Apply, which may repaint the plate; these two values are the only copy
// of its first look.
void UIListItem_UserEventRank::OnCreate() {
  if (!levelBG) return;
  oriLevelBGName = levelBG->SpriteName();
  oriLVBGColor = levelBG->GetColor();
}

void UIListItem_UserEventRank::Apply(const Ref<UserEventRankRecord>& record) {
  UIListItem::Apply(record);
  if (!record) return;
  score->SetText(ToText(record->Score));
  rank->Apply(record->Rank);
  const auto& cards = MasterTable::Instance().MasterCard;
  Ref<MasterCard> master =
      cards.Find([&](const Ref<MasterCard>& row) { return row && row->ID == record->RepresentCardID; });
  // An unknown card ID falls back to the table's first card, so the viewer is left alone only when
  // the table is empty.
  if (!master && !cards.Empty()) master = cards.First();
  if (master) {
    // -1 replaces both level and grade when a subclass does not want the hero as it was held.
    const bool held = ShowsHeroAsHeld();
    representCard->Apply(CardInfo::CreateMockCardInfo(0, master->ID, held ? record->RepresentCardLevel : -1,
                                                      held ? record->RepresentCardGrade : -1, false,
                                                      record->RepresentCardIsTr, record->RepresentCardSkinID));
  }
  nickname->SetText(record->Nickname);
  level->SetText(ToText(record->Level));
  const Ref<MasterUserTitle> titleRow = FindByID(MasterTable::Instance().MasterUserTitle, record->UserTitleID);
  if (userTitle) {
    userTitle->SetActive(bool(titleRow));
    if (titleRow) userTitle->SetText(titleRow->GetNameWithTierColor());
  }
  ShowTitleBadge(levelBG, titleRow, oriLevelBGName, oriLVBGColor);
  // The guild's UID alone decides whether the player counts as a guild member here; name, level
  // and mark all depend on it.
  const bool guild = !record->GuildUID.empty();
  if (guildName) {
    guildName->SetActive(guild);
    if (guild) guildName->SetText(Format("Lv.{0} {1}", record->GuildLevel, record->GuildName));
  }
  if (guild && guildMark) guildMark->Apply(record->GuildMark);
  // The middle block moves down by 8 units to go with the guild line, and returns to zero without
  // one, so a reused row does not keep the shift.
  if (middleUIRoot) middleUIRoot->SetLocalPosition(guild ? Vec3{0, -8, 0} : Vec3{});
  // Comes last because the title's and the guild's visibility must be settled before the line is
  // laid out.
  if (nicknameGrid) nicknameGrid->Reposition();
}

void UserEventRankMenu::Init(const std::string& titleKey, const std::string& subTitle, DateTime endDate, int eventID,
                             const Ref<UserEventRankInfo>& ranking) {
  title->SetText(GetLocalStr(titleKey));
  season->SetActive(!subTitle.empty());
  season->SetText(subTitle);
  eventDuration->SetActive(true);
  eventDuration->SetText(FormatLocal("Form_Event_SeasonEnd", endDate.ToString("yyyy.MM.dd")));
  // The list has to be filled before the search below, which goes through the row nodes and not
  // through TopInfos.
  rankList->Apply(ranking->TopInfos);
  if (bottomOffset) bottomOffset->SetActive(true);
  const Ref<UserEventRankRecord> mine = ranking->myRecord;
  // A record left from another event does not count: if its MasterID differs from eventID, the
  // player sees the empty panel instead of an old score.
  const bool ranked = mine && mine->MasterID == eventID;
  myRank->SetActive(ranked);
  myRankEmpty->SetActive(!ranked);
  if (trackMyRank) trackMyRank->targetObj = {};  // until a row of the list holds the player's entry
  if (ranked) {
    myRank->Apply(mine);
    for (const Handle<UIListItem_UserEventRank>& row :
         rankList->GetNode()->GetAllInChildren<UIListItem_UserEventRank>()) {
      // Entries are matched by owner. On a match the tracker gets the list row's node and the
      // bottom offset is hidden; a ranked player outside the leaders keeps the offset and an empty
      // target.
      if (!row->data || row->data->OwnerID != mine->OwnerID) continue;
      if (trackMyRank) trackMyRank->targetObj = row->GetNode();
      if (bottomOffset) bottomOffset->SetActive(false);
      break;
    }
  }
  // The hub's side buttons step aside for the ranking, whether or not the player is in it.
  if (father) SendToFather(EPopupMsg::ShowLeftSideButton, {false});
}

// Counterpart of the message at the end of Init: without it the hub's side buttons would stay
// hidden after the ranking closes.
void UserEventRankMenu::ReqClose() {
  ScenePopupController::ReqClose();
  SendToFather(EPopupMsg::ShowLeftSideButton, {true});
}
