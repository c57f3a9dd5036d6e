/*
 * Lists the titles a player can have and lets one be chosen. The choice lives in curTitle: Apply
 * takes it from the player, a tapped row changes it through the book's UseTitle, and each change
 * fills the list again. The server hears of it when Close compares curTitle with the player's
 * CurrentTitle. Rows read the player and the choice from the book, so they need Apply to have run
 * before they are drawn.
 */
#include "features/meta/social/titles/user_title_book.h"

#include "data/master/master_achievement.h"
#include "data/master/master_table.h"
#include "data/master/record_helpers.h"
#include "data/player/noti_data.h"
#include "data/player/refusal_text.h"
#include "data/player/user_info.h"
#include "data/player/user_title.h"
#include "platform/widgets/layouts.h"
#include "platform/widgets/sprite.h"
#include "ui/framework/screen.h"

using enum EPopupMsg;
using namespace ClientUtil;

namespace {

List<Ref<TemporaryUserTitle>> EntriesOf(const UserInfo& user, int titleID) {
  return user.TemporaryTitleList.Where(
      [&](const Ref<TemporaryUserTitle>& entry) { return entry && entry->MasterTitleID == titleID; });
}

}  // namespace

bool UserTitleBookPopup::IsHeld(const MasterUserTitle& row) const {
  // The history also keeps timed titles that have run out, so for a Duration above zero a usable
  // entry is needed as well.
  if (!user->CheckUserTitleHistory(row.ID)) return false;
  if (row.Duration <= 0) return true;
  return EntriesOf(*user, row.ID).Any([](const Ref<TemporaryUserTitle>& entry) { return entry->IsUsable(); });
}

bool UserTitleBookPopup::IsListed(const MasterUserTitle& row) const {
  return row.Enabled && (!row.Legacy || user->CheckUserTitleHistory(row.ID));
}

void UserTitleBookPopup::Apply(const Ref<UserInfo>& player) {
  user = player;
  curTitle = nullptr;
  // CurrentTitle alone does not decide: when GetTitle gives an empty text, the book opens with no
  // title chosen.
  if (!user->GetTitle(true).empty() && user->CurrentTitle) curTitle = user->CurrentTitle->GetMasterUserTitle();
  const auto& rows = MasterTable::Instance().MasterUserTitle;
  const int listed = rows.Count([&](const Ref<MasterUserTitle>& row) { return row && IsListed(*row); });
  titleCount->SetText(Format("{0} / {1}", UserInfo::GetHistorySize(user->GainedTitleHistory), listed));
  UpdateUI();
}

void UserTitleBookPopup::UpdateUI() {
  noUse_inUseRoot->SetActive(curTitle == nullptr);
  List<Ref<MasterUserTitle>> shown = MasterTable::Instance().MasterUserTitle.Where(
      [&](const Ref<MasterUserTitle>& row) { return row && IsListed(*row); });
  shown.SortBy([&](const Ref<MasterUserTitle>& row) {
    // Titles in the history come first, then lower tiers, then untimed before timed. An earned
    // timed title of tier 3 gets 31, its untimed neighbour 30, an unearned one of tier 1 gets
    // 100010. The history counts here, not IsHeld, so a title that has run out keeps its place
    // among the earned.
    return (user->CheckUserTitleHistory(row->ID) ? 0 : 100000) + 10 * row->Tier + (row->Duration > 0 ? 1 : 0);
  });
  userTitleList->Apply(shown);
}

void UserTitleBookPopup::UseTitle(const Ref<MasterUserTitle>& row) {
  // Choosing the same title again would fill the whole list anew for nothing.
  if (curTitle && curTitle->ID == row->ID) return;
  curTitle = row;
  UpdateUI();
}

void UserTitleBookPopup::UnsetTitle() {
  if (!curTitle) return;
  curTitle = nullptr;
  UpdateUI();
}

// The answer comes after the book has gone: it goes to the father, who outlives it.
void UserTitleBookPopup::Close() {
  // A second call, by button or ReqClose, would send the choice to the server again.
  if (closing) return;
  closing = true;
  closeBtn->SetInteractable(false);
  const Ref<IPopupMsgListener> up = father;
  const auto tell = [up](EPopupMsg msg, const List<Value>& param) {
    if (up) up->OnMessage(nullptr, msg, param);
  };
  if (!curTitle) {
    user->CallCloudFunction("UnsetCurrentUserTitle", {}, [tell](const CloudResult&) { tell(NewUserInfoReceived, {}); });
  } else if (!user->CurrentTitle || user->CurrentTitle->MasterTitleID != curTitle->ID) {
    // Sent when the choice differs from the player's current title. A refusal adds a toast, and
    // NewUserInfoReceived goes to the father either way.
    user->CallCloudFunction("SetCurrentUserTitle", {{"ID", curTitle->ID}}, [tell](const CloudResult& result) {
      if (!result.Succeeded()) tell(RequireToastMsg, {RefusalText(result)});
      tell(NewUserInfoReceived, {});
    });
  }
  ScenePopupController::Close();
}

Handle<UserTitleBookPopup> UIListItemUserTitle::Book() {
  // A reference left out of the scene is searched for once and then kept.
  if (!mom) mom = GetInParents<UserTitleBookPopup>();
  return mom;
}

void UIListItemUserTitle::Apply(const Ref<MasterUserTitle>& row) {
  UIListItem::Apply(row);
  const Ref<NotiData> marks = Book()->user->NotiData;
  // Marks for untimed titles are plain ids, those for timed ones are entries that carry the
  // title's id. Without NotiData nothing is new.
  isNew = marks && (marks->NewUserTitles.Contains(row->ID) ||
                    marks->NewTempUserTitles.Any([&](const Ref<TemporaryUserTitle>& entry) {
                      return entry && entry->MasterTitleID == row->ID;
                    }));
  UpdateUI();
}

void UIListItemUserTitle::UpdateUI() {
  const Handle<UserTitleBookPopup> book = Book();
  const UserInfo& user = *book->user;
  const bool held = book->IsHeld(*data);
  newNoti->SetActive(isNew);
  title->SetText(data->GetNameWithTierColor());
  desc->SetText(FormatLocal(data->GainTip, data->TitleParam1));
  extraInfo->SetActive(false);
  // Being chosen is not enough: a timed title that has run out loses this mark even while curTitle
  // still names it.
  inUseRoot->SetActive(held && book->curTitle && book->curTitle->ID == data->ID);
  darkBG->SetActive(!held);
  if (data->Duration > 0) {
    // The note of a timed title has three forms: the end date of the first usable entry, "timed
    // out" when it is in the history but no entry is usable, and the plain time limit when it was
    // never earned.
    const List<Ref<TemporaryUserTitle>> entries =
        EntriesOf(user, data->ID).Where([](const Ref<TemporaryUserTitle>& entry) { return entry->IsUsable(); });
    std::string note;
    if (!entries.Empty()) {
      // The end as the entry holds it, in the device's own wall time.
      const DateTime end = entries[0]->EndDate.date;
      note =
          FormatLocal("UNTILE_DATE_FORM", end.Year(), end.Month(), end.Day(), end.Hour(), end.Minute(), end.Second());
    } else {
      note = GetLocalStr(user.CheckUserTitleHistory(data->ID) ? "LABEL_USERTITLE_TIMEOUT" : "LABEL_TIMELIMIT");
    }
    extraInfo->SetText(note);
    extraInfo->SetActive(true);
  } else if (data->Legacy) {
    // Reached by untimed titles alone; for a timed legacy title the note on its time takes this
    // label.
    extraInfo->SetText(GetLocalStr("LABEL_NO_MORE_GAIN"));
    extraInfo->SetActive(true);
  }
  // The mark stands at the end of the name, so it moves with the name once the labels are laid out.
  labelGrid->Reposition();
  if (Widget* mark = Widget::On(*newNoti); isNew && mark) mark->UpdateLayout();
  iconRoot->SetActive(!data->TitleIcon.empty());
  if (!data->TitleIcon.empty()) titleIcon->SetSprite(data->TitleIcon);
}

void UIListItemUserTitle::UseTitle() {
  const Handle<UserTitleBookPopup> book = Book();
  // A row can be tapped whether or not its title was earned, so the history is checked here.
  if (!book || !data || !book->user->CheckUserTitleHistory(data->ID)) return;
  if (data->Duration > 0 &&
      EntriesOf(*book->user, data->ID).Any([](const Ref<TemporaryUserTitle>& entry) { return !entry->IsUsable(); })) {
    return;
  }
  // Told before the choice is made, because UseTitle fills the list again and the rows then read
  // their marks anew.
  if (isNew) book->Send(NewTitleTouched, {data->ID});
  book->UseTitle(data);
}
