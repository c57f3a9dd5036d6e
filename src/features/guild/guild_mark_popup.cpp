/*
 * Edits the guild's emblem on a working code, which is compared with the saved one to set the
 * buttons and the price. Opening asks the home for its emblem viewer, which then serves as the
 * preview, and each choice in a list rewrites one layer of the code and redraws it. Saving checks
 * permission and money, asks for confirmation and then calls the server. Closing puts the viewer
 * back in its place with the saved emblem on it.
 */
#include "features/guild/guild_mark_popup.h"

#include "data/master/master_guild.h"
#include "data/player/refusal_text.h"
#include "data/player/user_info.h"
#include "features/guild/guild_home.h"
#include "features/guild/guild_mark_viewer.h"
#include "features/guild/guild_permission.h"
#include "features/guild/guild_row.h"
#include "platform/scene/spring.h"
#include "platform/widgets/widget.h"
#include "ui/framework/boxes/popup_boxes.h"
#include "ui/framework/screen.h"

namespace {

constexpr float kSpringStrength = 8;
const Vec3 kPreviewPlace{0, -100, 0};

}  // namespace

// Needs both a player and their guild, so nothing that calls it may run before Init has set the
// player.
int64_t GuildMarkPopup::SavedMark() const { return user->GuildInfo->Mark; }

void GuildMarkPopup::Open(const PopupListener& listener) {
  ScenePopupController::Open(listener);
  // The viewer arrives through a callback, so the rest of the class has to work while `mark` is
  // still empty.
  Send(EPopupMsg::RequestGuildMark,
       {CallbackObject<Handle<GuildMarkViewer>>(BindWeak(&GuildMarkPopup::OnGuildMarkReceived))});
  Send(EPopupMsg::GuildInfoSubMenuOpened);
}

void GuildMarkPopup::OnGuildMarkReceived(const Handle<GuildMarkViewer>& viewer) {
  mark = viewer;
  const Handle<Spring> spring = viewer->GetNode()->Get<Spring>();
  // A viewer that is still moving, for instance back from an earlier opening, is caught midway.
  // Its spring's target is then the place to return to, not its current position.
  markOriPos = spring && spring->IsEnabled() ? spring->target : viewer->GetNode()->LocalPosition();
  Spring::Move(viewer, PreviewPlace(*viewer), kSpringStrength);
}

// The preview goes a hundred units down from the header's middle, which in the home's layout is where the notice line
// stands over it: it stands instead in the middle of the room left between the home's header, or its notice line when
// shown, and the editor's dialog, at the header's middle.
Vec3 GuildMarkPopup::PreviewPlace(const GuildMarkViewer& viewer) const {
  const Handle<Node> space = viewer.GetNode()->Parent();
  const Handle<GuildHome> home = viewer.GetInParents<GuildHome>();
  const Widget* header = home && home->guildInfoViewer ? Widget::On(*home->guildInfoViewer->GetNode()) : nullptr;
  const Widget* shown = Widget::On(*viewer.GetNode());
  if (!space || !header || !shown || !dialog) return kPreviewPlace;
  // The dialog's bounds are read below, so its layout has to be up to date first.
  dialog->UpdateLayout();
  const Rect above = header->BoundsIn(space);
  float upper = above.Bottom();
  if (home->noticeRoot && home->noticeRoot->IsActiveInScene()) {
    // Heights grow upwards here, so the smaller bottom edge is the lower one, and the preview
    // clears both the header and the notice.
    if (const Widget* notice = Widget::On(*home->noticeRoot)) upper = std::min(upper, notice->BoundsIn(space).Bottom());
  }
  const float lower = dialog->BoundsIn(space).Top();
  const Vec2 centre{above.Center().x, (upper + lower) / 2};
  const Vec2 now = shown->BoundsIn(space).Center();
  const Vec3 at = viewer.GetNode()->LocalPosition();
  // Moves the node by the distance between the two centres, so the picture ends up centred even
  // when its node's origin is not its middle. With the wanted centre at y 50, the present one at
  // 80 and the node at 60, the node goes to 30.
  return {at.x + centre.x - now.x, at.y + centre.y - now.y, kPreviewPlace.z};
}

void GuildMarkPopup::Init(const Ref<UserInfo>& player) {
  user = player;
  curMark = SavedMark();
  if (mark) mark->Apply(curMark);
  const std::array<int, 3> saved = GuildMarkCode::Split(curMark);
  prevSelected.Clear();
  const List<std::pair<Handle<Label>, std::string>> titles{
      {bgTitle, "LABEL_GUILD_MARK_BG"}, {frameTitle, "LABEL_GUILD_MARK_FRAME"}, {iconTitle, "LABEL_GUILD_MARK_ICON"}};
  // The index is the part's type, the place in the split code and the place in Lists() at once, so
  // all of them must keep the order background, frame, icon.
  for (int type = 0; type < 3; ++type) {
    const List<Ref<MasterGuildMark>> parts = MarkParts(type, false);
    Lists()[type]->Apply(parts, user, this);
    for (const Handle<UIListItemGuildMarkElt>& row : Lists()[type]->GetAllItems<UIListItemGuildMarkElt>()) {
      // Only the first row with the saved ID is marked, which keeps one chosen row for each layer.
      if (row->data->ID != saved[type] || prevSelected.Contains(type)) continue;
      prevSelected.Set(type, row);
      row->SetSelected(true);
      row->SetOriSelected(true);
    }
    titles[type].first->SetText(Format("{0} ({1})", ClientUtil::GetLocalStr(titles[type].second), parts.Count()));
  }
  Refresh();
}

void GuildMarkPopup::Refresh() {
  const bool changed = curMark != SavedMark();
  btnSave->SetInteractable(changed);
  btnRollback->SetInteractable(changed);
  price->SetText(ToText(CalcPrice()));
}

void GuildMarkPopup::OnSelect(const Handle<UIListItemGuildMarkElt>& row) {
  const int type = row->data->Type;
  // The old row is cleared before the new one is marked; in the other order, tapping the chosen
  // row again would leave it unmarked.
  if (const Handle<UIListItemGuildMarkElt>* before = prevSelected.Find(type); before && *before) {
    (*before)->SetSelected(false);
  }
  prevSelected.Set(type, row);
  row->SetSelected(true);
  curMark = GuildMarkCode::WithPart(curMark, type, row->data->ID);
  if (mark) mark->Apply(curMark);
  Refresh();
}

// Each part chosen anew is paid again, whatever was chosen before it.
int GuildMarkPopup::CalcPrice() const {
  // Saved parts 1, 2, 3 and chosen parts 1, 5, 6 cost the price of frame 5 plus that of icon 6.
  // Going back to a saved part takes its layer out of the sum.
  const std::array<int, 3> chosen = GuildMarkCode::Split(curMark);
  const std::array<int, 3> saved = GuildMarkCode::Split(SavedMark());
  int total = 0;
  for (int type = 0; type < 3; ++type) {
    if (chosen[type] == saved[type]) continue;
    if (const Handle<UIListItemGuildMarkElt>* row = prevSelected.Find(type); row && *row) total += (*row)->data->Price;
  }
  return total;
}

void GuildMarkPopup::SetGuildMark() {
  if (!GuildPermissionChecker::Check("SetGuildMark", user)) {
    return Send(EPopupMsg::RequireToastMsg, {GuildPermissionChecker::NeedPermissionToast("SetGuildMark")});
  }
  const int total = CalcPrice();
  if (user->GuildInfo->Money < total) {
    return Send(EPopupMsg::RequireToastMsg, {ClientUtil::GetLocalStr("SHORTAGE_GUILDMONEY")});
  }
  // The code is copied here, so the confirmation saves the emblem whose price the box shows,
  // whatever `curMark` holds by then.
  const int64_t chosen = curMark;
  ClientUtil::LoadScene<YesNoPopupBox>(
      "YesNoPopupBox",
      [this, total, chosen](Handle<YesNoPopupBox> box) {
        box->Apply(Format(ClientUtil::GetLocalStr("POPUP_SET_GUILD_MARK"), total),
                   BindWeak(&GuildMarkPopup::Save, chosen), {});
        box->SetYesText("BTN_BOOSTER_BUY");
      },
      this);
}

void GuildMarkPopup::Save(int64_t chosen) {
  Send(EPopupMsg::WaitBoxOn);
  const auto [background, frame, icon] = GuildMarkCode::Split(chosen);
  user->CallCloudFunction(
      "SetGuildMark", {{"Bg", int64_t{background}}, {"Frame", int64_t{frame}}, {"Icon", int64_t{icon}}},
      Bind([this](const CloudResult& result) {
        // The wait box is taken down before the result is looked at, so a refusal does not leave
        // it standing.
        Send(EPopupMsg::WaitBoxOff);
        if (!result.Succeeded()) return Send(EPopupMsg::RequireToastMsg, {RefusalText(result)});
        // An editor closed meanwhile has no rows left to mark, but the guild and the player still hear of the save.
        if (!sceneClosed) {
          Refresh();
          // The "saved" marks are cleared on all rows first and then set on the chosen ones, since
          // the row that was saved before is not remembered.
          for (const Handle<UIList>& list : Lists()) {
            for (const Handle<UIListItemGuildMarkElt>& row : list->GetAllItems<UIListItemGuildMarkElt>()) {
              row->SetOriSelected(false);
            }
          }
          for (const auto& [type, row] : prevSelected) {
            if (row) row->SetOriSelected(true);
          }
        }
        Send(EPopupMsg::GuildInfoUpdated);
        Send(EPopupMsg::RequireToastMsg, {ClientUtil::GetLocalStr("TOAST_CHANGE_NICKNAME")});
      }));
}

void GuildMarkPopup::Rollback() {
  curMark = SavedMark();
  for (const auto& [type, row] : prevSelected) {
    if (row) row->SetSelected(false);
  }
  // Emptied so that the loop below can use it again to stop at the first matching row, as Init
  // does.
  prevSelected.Clear();
  const std::array<int, 3> saved = GuildMarkCode::Split(curMark);
  for (int type = 0; type < 3; ++type) {
    for (const Handle<UIListItemGuildMarkElt>& row : Lists()[type]->GetAllItems<UIListItemGuildMarkElt>()) {
      const bool isSaved = row->data->ID == saved[type] && !prevSelected.Contains(type);
      row->SetSelected(isSaved);
      if (isSaved) prevSelected.Set(type, row);
    }
  }
  Refresh();
  if (mark) mark->Apply(curMark);
}

void GuildMarkPopup::Close() {
  // The guard keeps a second call from announcing the close and moving the viewer again. Rollback
  // also repaints the borrowed viewer, so unsaved choices do not stay on the home's header; it is
  // skipped without a player because it reads the saved code.
  if (!sceneClosed) {
    Send(EPopupMsg::GuildInfoSubMenuClosed);
    if (mark) Spring::Move(mark, markOriPos, kSpringStrength);
    if (user) Rollback();
  }
  ScenePopupController::Close();
}
