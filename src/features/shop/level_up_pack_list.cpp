/*
 * Runs the popup that offers the packs of both kinds as tabs, sub tabs and a reward track, and
 * sends its purchases and claims. Control runs from the kind (curTabIdx) to the pack (curSubTab)
 * and on to UpdateUI, which draws the pack that GetTargetItem names; without a chosen sub tab,
 * drawing, buying and claiming do nothing. A claim ends in NewUserInfoReceived, and a
 * UserInfoUpdated message redraws the popup. UpdateUI only decides what the bar's top is anchored
 * to, while OnLateFrame measures the bar anew each time, so that it follows the scrolling track.
 */
#include "features/shop/level_up_pack.h"

#include "core/services/delayed_actions.h"
#include "core/services/textures.h"
#include "data/master/master_level_up_pack.h"
#include "data/master/master_table.h"
#include "data/master/record_helpers.h"
#include "data/player/user_info.h"
#include "platform/widgets/label.h"
#include "platform/widgets/scroll_view.h"
#include "platform/widgets/sprite.h"
#include "ui/framework/characters/character_manager.h"
#include "ui/framework/display/switches.h"
#include "ui/framework/lists/list_trackers.h"
#include "ui/framework/rewards/item_box.h"
#include "ui/framework/screen.h"
#include "ui/framework/ui_infos.h"

using ClientUtil::GetLocalStr;

// The list of every pack: a tab a pack, its track of rewards, free and paid, and the claims.

namespace {

// How far the bar's top lies beyond the view's edge: above the top when the track is complete,
// below the foot when no step is reached.
constexpr int kBarOvershoot = 3;

// Puts `row` in the middle of `view` at once, and lets the view spring back should that carry it past its ends.
void CentreThenSpringInside(const Handle<ScrollView>& view, const Handle<Node>& row) {
  // The centre is computed from the rows' places, so the layout is brought up to date first.
  view->UpdateLayout();
  view->SetScroll(view->ScrollToCenter(row));
  view->RestrictWithinBounds(false);
}

// Packs are dereferenced without a test, as GetMsiPackItem has already dropped the null ones.
bool CanTakeAny(const List<Ref<MasterLevelUpPackShopItem>>& packs, const Ref<UserInfo>& user) {
  return packs.Any([&](const Ref<MasterLevelUpPackShopItem>& pack) { return pack->GetCanTakeRewardCnt(user) > 0; });
}

// The world point at `relative` of the height of the target's widget (0 its foot, 1 its top), `absolute` units above.
Vec3 AnchorPoint(const Handle<Node>& target, float relative, int absolute) {
  // A widget 80 high with its foot at -40, a relative of 0.5 and an absolute of 0 give a local y
  // of -40 + 40 + 0 = 0, its middle. Without a widget an empty rectangle is used, and the point
  // rests on the target's own origin and `absolute`.
  const Widget* widget = Widget::On(*target);
  const Rect rect = widget ? widget->LocalRect() : Rect{};
  return target->ToWorld(Vec3{0, rect.Bottom() + relative * rect.height + static_cast<float>(absolute), 0});
}

}  // namespace

void LevelUpPackageListPopup::OnCreate() {
  ScenePopupController::OnCreate();
  // The bar's top meets the middle of the marker.
  if (trackLastStep) oriTarget = trackLastStep->GetNode();
  oriRelative = 0.5f;
  oriAbsolute = 0;
  // The three ori values stay as they are set here; UpdateUI goes back to them before it tests for
  // a full or an empty bar.
  SetTopAnchor(oriTarget, oriRelative, oriAbsolute);
}

void LevelUpPackageListPopup::SetTopAnchor(const Handle<Node>& target, float relative, int absolute) {
  topTarget_ = target;
  topRelative_ = relative;
  topAbsolute_ = absolute;
}

void UIListItemLevelUpPackSubTabBtn::Apply(const Ref<MasterLevelUpPackShopItem>& pack) {
  UIListItem::Apply(pack);
  // The number is the tab's place in its list and not the pack's Step: idx 0 reads as 1.
  const std::string text =
      Format("{0}{1}", GetLocalStr(pack->IsChapter ? "TITLE_CLEAR_PACK" : "TITLE_LEVELUP_PACK"), idx + 1);
  for (const Handle<Label>& label : toggleBtn->labelList) label->SetText(text);
}

void UIListItemLevelUpPackSubTabBtn::UpdateUI(bool isSelected) {
  toggleBtn->OnClicked(isSelected);
  // The chosen tab shows no badge, so a badge points to rewards in a pack that is not on view.
  toggleBtn->ShowNoti(!isSelected && data && data->GetCanTakeRewardCnt(_userInfo) > 0);
}

void UIListItemLevelUpPackSubTabBtn::OnClick() {
  if (const Handle<LevelUpPackageListPopup> list = GetInParents<LevelUpPackageListPopup>()) {
    list->OnClickSubTab(Handle<UIListItemLevelUpPackSubTabBtn>(this));
  }
}

Handle<LevelUpPackageListPopup> UIListItem_LevelUpPackReward::Mother() {
  return mother ? mother : GetInParents<LevelUpPackageListPopup>();
}

// Fills in what depends on the row alone. The looks that need the pack are left to UpdateUI, which
// reads data and _userInfo and so has to run after this.
void UIListItem_LevelUpPackReward::Apply(const Ref<MasterLvUPPackageReward>& row) {
  UIListItem::Apply(row);
  if (!row->FreeReward.Empty()) freePassReward->SetBox(row->FreeReward.First());
  if (!row->Reward.Empty()) diaPassReward->SetBox(row->Reward.First());
  stepLabel_LV->SetText(FormatLocal("CODE_LV", row->Condition));
  stepLabel_Chapter->SetText(FormatLocal("CODE_CHAPTER_SIMPLE", row->Condition));
}

void UIListItem_LevelUpPackReward::UpdateUI(const Ref<MasterLevelUpPackShopItem>& item) {
  shopItem = item;
  isChapter = item->IsChapter;
  step_LV->SetActive(!isChapter);
  step_Chapter->SetActive(isChapter);
  // The free and the paid claim of a row are kept in separate records under the same row ID, so
  // taking one leaves the other open.
  const bool freeTaken = _userInfo->LevelUpPackFreeRewardRecord.Contains(data->ID);
  const bool paidTaken = _userInfo->LevelUpPackRewardRecord.Contains(data->ID);
  rewardedRoot_Free->SetActive(freeTaken);
  rewardedRoot_Dia->SetActive(paidTaken);
  const bool reached = ShopPage_LevelUp::Progress(_userInfo, isChapter) >= data->Condition;
  lteCurStepFrame_LV->SetActive(reached);
  lteCurStepFrame_Chapter->SetActive(reached);
  gtCurStepFrame_LV->SetActive(!reached);
  gtCurStepFrame_Chapter->SetActive(!reached);
  freeRewardBG->SetColor(reached ? lteCurStepColor : gtCurStepColor);
  const bool bought = ShopPage_LevelUp::Bought(*_userInfo, *item);
  diaRewardLook->SetActive(!bought);
  // The free side asks for progress alone, the paid side for the purchase as well: a reached row
  // of an unbought pack offers its free button and shows the lock on the paid side.
  freeRewardBtn->SetActive(reached && !freeTaken);
  diaRewardBtn->SetActive(bought && !paidTaken && reached);
  // Each background is the opposite of its button, so these two lines have to follow the button
  // states set above.
  freeRewardBG->SetActive(!freeRewardBtn->GetNode()->IsActive());
  diaRewardBG->SetActive(!diaRewardBtn->GetNode()->IsActive());
}

void UIListItem_LevelUpPackReward::ReqFreePassReward() {
  if (const Handle<LevelUpPackageListPopup> list = Mother()) list->TakeReward(data, true);
}

void UIListItem_LevelUpPackReward::ReqDiaPassReward() {
  if (const Handle<LevelUpPackageListPopup> list = Mother()) list->TakeReward(data, false);
}

void UIListItem_LevelUpPackReward::ShowUnlockDiaRewardToast() {
  // Silent once the pack is bought, and also before UpdateUI has given the row its pack.
  if (!shopItem || !_userInfo || ShopPage_LevelUp::Bought(*_userInfo, *shopItem)) return;
  if (const Handle<LevelUpPackageListPopup> list = Mother()) {
    list->Send(EPopupMsg::RequireToastMsg, {GetLocalStr("Toast_Unlock_DiaPassReward_LVUPPACK")});
  }
}

List<Ref<MasterLevelUpPackShopItem>> LevelUpPackageListPopup::GetMsiPackItem(bool isChapter) {
  return MasterTable::Instance().LevelUpPackShop.Where([&](const Ref<MasterLevelUpPackShopItem>& pack) {
    return pack && pack->Enabled && pack->IsChapter == isChapter;
  });
}

void LevelUpPackageListPopup::Init(const Ref<UserInfo>& player) {
  user = player;
  Send(EPopupMsg::ShowBackBtnUILayer, {Handle<ScenePopupController>(this)});
  // False means that the popup has closed itself, so nothing is drawn after it. On the first run
  // this call also picks the tab and sub tab that the steps below depend on.
  if (!UserInfoUpdated()) return;
  UpdateUI();
  ApplyPackLook();
  // Besides SelectTab this is the only caller, so a tap on a sub tab or an update of the player's
  // data does not centre the track again.
  ShowTrackAtMarker();
}

// A pack may restyle the screen from its master data; a look once applied stays until another pack changes it.
void LevelUpPackageListPopup::ApplyPackLook() {
  if (const Ref<MasterLevelUpPackShopItem> pack = GetTargetItem()) {
    ClientUtil::ApplyUIInfos(Handle<Component>(this), pack->ShopUIInfos);
  }
}

bool LevelUpPackageListPopup::UserInfoUpdated() {
  msi_ChapList = GetMsiPackItem(true);
  msi_LvList = GetMsiPackItem(false);
  if (msi_ChapList.Empty() || msi_LvList.Empty()) {
    Close();
    return false;
  }
  // The pack lists are renewed on each call, but the tab is chosen once, so a refresh leaves the
  // player on the tab they picked.
  if (curTabIdx != -1) return true;
  // The chapter tab (1) opens first only when it has something to claim and the level tab (0) has
  // not; with both or neither it is 0.
  curTabIdx = !CanTakeAny(msi_LvList, user) && CanTakeAny(msi_ChapList, user) ? 1 : 0;
  for (const Handle<ToggleBtnBase>& tab : tabBtns) tab->OnClicked(tab->Idx == curTabIdx);
  UpdateSubTabBtns();
  return true;
}

void LevelUpPackageListPopup::UpdateSubTabBtns() {
  const List<Ref<MasterLevelUpPackShopItem>>& packs = curTabIdx == 0 ? msi_LvList : msi_ChapList;
  subTabUIList->Apply(packs, user);
  if (subTabScrollView) subTabScrollView->ResetPosition();
  subTabBtns = subTabUIList->GetAllItems<UIListItemLevelUpPackSubTabBtn>();
  // A pack with something to claim now comes first, then one with rewards remaining, then the
  // first of the list. If pack 1 is used up, pack 2 has rewards left but none claimable and pack 3
  // has one to claim, pack 3 is chosen.
  Ref<MasterLevelUpPackShopItem> chosen =
      packs.Find([&](const Ref<MasterLevelUpPackShopItem>& pack) { return pack->GetCanTakeRewardCnt(user) > 0; });
  if (!chosen) {
    chosen = packs.Find([&](const Ref<MasterLevelUpPackShopItem>& pack) { return pack->GetRemainRewardCnt(user) > 0; });
  }
  // First needs a pack to return: UserInfoUpdated calls this only after it has found both lists
  // filled.
  if (!chosen) chosen = packs.First();
  const Handle<UIListItemLevelUpPackSubTabBtn> row =
      subTabBtns.Find([&](const Handle<UIListItemLevelUpPackSubTabBtn>& tab) { return tab->data->ID == chosen->ID; });
  if (row) OnClickSubTab(row);
  if (subTabScrollView && row) {
    const Handle<ScrollView> strip = subTabScrollView;
    // The tabs have only just been filled, so centring is put off. Either handle may be gone by
    // the time it runs, hence the second test.
    StartRoutine(ClientUtil::DelayAction(1, [strip, row] {
      if (strip && row) CentreThenSpringInside(strip, row->GetNode());
    }));
  }
}

void LevelUpPackageListPopup::OnClickSubTab(const Handle<UIListItemLevelUpPackSubTabBtn>& newSubTab) {
  curSubTab = newSubTab;
  // Every tab is updated and not just the new one, because the tab left behind loses its selected
  // look and may now show its badge.
  for (const Handle<UIListItemLevelUpPackSubTabBtn>& tab : subTabBtns) tab->UpdateUI(tab == curSubTab);
  UpdateUI();
}

void LevelUpPackageListPopup::SelectTab(int idx) {
  // A tap on the open tab changes nothing, which keeps the chosen sub tab and the scroll position.
  if (idx == curTabIdx) return;
  curTabIdx = idx;
  for (const Handle<ToggleBtnBase>& tab : tabBtns) tab->OnClicked(tab->Idx == idx);
  UpdateSubTabBtns();
  UpdateUI();
  ApplyPackLook();
  ShowTrackAtMarker();
}

Ref<MasterLevelUpPackShopItem> LevelUpPackageListPopup::GetTargetItem() const {
  return curSubTab ? curSubTab->data : nullptr;
}

void LevelUpPackageListPopup::UpdateUI() {
  const Ref<MasterLevelUpPackShopItem> pack = GetTargetItem();
  if (!pack) return;
  for (const Handle<ToggleBtnBase>& tab : tabBtns) {
    // As with the sub tabs, only a tab that is not open can carry a badge.
    tab->ShowNoti(tab->Idx != curTabIdx && CanTakeAny(tab->Idx == 0 ? msi_LvList : msi_ChapList, user));
  }
  const List<Ref<MasterLvUPPackageReward>> rows = pack->GetPackageRewards();
  // The row at condition 0 comes with the purchase itself: it is shown in purchaseReward and kept
  // off the track below.
  const Ref<MasterLvUPPackageReward> immediate =
      rows.Find([](const Ref<MasterLvUPPackageReward>& row) { return row->Condition == 0; });
  title->SetText(pack->GetName());
  desc->SetText(FormatLocal("LEVELUP_PACK_CASH_COUNT", pack->GetTotalCash()));
  ClientUtil::LoadTexture(pack->Img, mainBG);
  if (charImg) {
    if (const Handle<CharacterManager> figures = CharacterManager::Instance()) {
      charImg->SetTexture(figures->LoadCharacterTexture(pack->CharImg));
    }
    // One picture widget serves all packs, so both cases set scale and position: a "Monster" image
    // is drawn at 0.7 and moved by 14 to the right and 14 down, any other goes back to full size
    // at the origin.
    const bool monster = pack->CharImg.starts_with("Monster");
    charImg->GetNode()->SetLocalScale(Vec3{1, 1, 1} * (monster ? 0.7f : 1.0f));
    charImg->GetNode()->SetLocalPosition(monster ? Vec3{14, -14, 0} : Vec3{});
  }
  if (immediate && !immediate->Reward.Empty()) purchaseReward->SetBox(immediate->Reward.First());

  List<Ref<MasterLvUPPackageReward>> track =
      rows.Where([](const Ref<MasterLvUPPackageReward>& row) { return row->Condition != 0; });
  // Highest first, so the last item is the lowest step; the empty bar below and OnLateFrame both
  // rely on Last() for that.
  track.Sort([](const Ref<MasterLvUPPackageReward>& a, const Ref<MasterLvUPPackageReward>& b) {
    return a->Condition > b->Condition;
  });
  rewardList->Apply(track, user);

  const int progress = ShopPage_LevelUp::Progress(user, pack->IsChapter);
  // Searches all rows, condition 0 included. With conditions 0, 5, 10 and 20, progress 12 gives
  // reached 10 and highest 20. Progress 3 gives the row at 0, which is not on the track, so no
  // item matches and the bar counts as empty.
  Ref<MasterLvUPPackageReward> highest, reached;
  for (const Ref<MasterLvUPPackageReward>& row : rows) {
    if (!highest || row->Condition > highest->Condition) highest = row;
    if (row->Condition <= progress && (!reached || row->Condition > reached->Condition)) reached = row;
  }
  // Starts from the state between empty and full: marker shown, no target, bar ending at the
  // marker. Without this reset the previous pack's full or empty state would remain.
  trackLastStep->SetActive(true);
  trackLastStep->targetObj = {};
  SetTopAnchor(oriTarget, oriRelative, oriAbsolute);
  for (const Handle<UIListItem_LevelUpPackReward>& row : rewardList->GetAllItems<UIListItem_LevelUpPackReward>()) {
    if (reached && row->data == reached) {
      // On the highest step the bar runs out past the top of the view instead of ending at the
      // marker.
      if (highest && reached == highest) SetTopAnchor(scrollview->GetNode(), 1, kBarOvershoot);
      trackLastStep->targetObj = row->GetNode();
    }
    row->UpdateUI(pack);
  }
  const bool bought = ShopPage_LevelUp::Bought(*user, *pack);
  beforePurchaseRoot->SetActive(!bought);
  afterPurchaseRoot->SetActive(bought);
  purchaseBtn->SetInteractable(!bought);
  allTakeBtn->SetActive(pack->GetCanTakeRewardCnt(user) > 0);
  const List<Handle<UIListItem_LevelUpPackReward>> shown = rewardList->GetAllItems<UIListItem_LevelUpPackReward>();
  // No step of the track is reached. The marker is hidden but still given the lowest row as its
  // target, so that ShowTrackAtMarker has a row to centre on, and the bar's top goes under the
  // view's foot.
  if (!trackLastStep->targetObj && !shown.Empty()) {
    trackLastStep->targetObj = shown.Last()->GetNode();
    trackLastStep->SetActive(false);
    SetTopAnchor(scrollview->GetNode(), 0, -kBarOvershoot);
  }
  UpdatePrice();
}

// The track opens on the highest step reached.
void LevelUpPackageListPopup::ShowTrackAtMarker() {
  if (trackLastStep->targetObj) CentreThenSpringInside(scrollview, trackLastStep->targetObj);
  // Comes after the scroll, which moves the row that the marker follows.
  trackLastStep->Track();
}

void LevelUpPackageListPopup::OnLateFrame() {
  if (!progressFG || !scrollview) return;
  // The bar's foot is the lowest step's lower edge, or the view's when the steps reach below it: a short track leaves
  // no bar under its last row.
  const Handle<Node> space = progressFG->GetNode()->Parent();
  // The view, the steps and the bar's top are all converted to the space of the bar's parent, as
  // heights can be compared only there.
  const Rect view = scrollview->BoundsIn(space);
  float foot = view.Bottom();
  const List<Handle<UIListItem_LevelUpPackReward>> shown = rewardList->GetAllItems<UIListItem_LevelUpPackReward>();
  if (!shown.Empty()) {
    if (const Widget* lowest = Widget::On(*shown.Last()->GetNode())) {
      // With a view from -300 to 300, a lowest step ending at -120 puts the foot at -120, and one
      // ending at -500 puts it at -300.
      foot = std::clamp(lowest->BoundsIn(space).Bottom(), view.Bottom(), view.Top());
    }
  }
  if (progressBG) {
    const Handle<Node> rail = progressBG->GetNode();
    // The rail hangs from its own position: at y 280 with the foot at -120 it becomes 400 high.
    // max keeps the height from going negative when the foot lies above it.
    progressBG->SetHeight(std::max(0.0f, space->ToLocal(rail->WorldPosition()).y - foot));
  }
  // A top at 40 over a foot at -120 gives a height of 160; a top at -303 over a foot at -300 gives
  // -3, and the bar is hidden.
  const float height = topTarget_ ? space->ToLocal(AnchorPoint(topTarget_, topRelative_, topAbsolute_)).y - foot : 0.0f;
  // An empty bar's top lies under the view's foot: it has no height, and is not drawn.
  progressFG->SetActive(height > 0);
  if (height <= 0) return;
  const Handle<Node> bar_node = progressFG->GetNode();
  const Vec3 at = bar_node->LocalPosition();
  // The foot moves with the scrolling, so the bar is placed there again before its height is set;
  // x and z stay as laid out.
  bar_node->SetLocalPosition(Vec3{at.x, foot, at.z});
  progressFG->SetHeight(height);
}

void LevelUpPackageListPopup::UpdatePrice() {
  const Ref<MasterLevelUpPackShopItem> pack = GetTargetItem();
  if (!pack) return;
  const CallbackObject<std::string> answer = BindWeak([this](const std::string& text) { price->SetText(text); });
  Send(EPopupMsg::GetIapPriceString, {pack->MarketItemID, answer});
}

void LevelUpPackageListPopup::Purchase() {
  if (const Ref<MasterLevelUpPackShopItem> pack = GetTargetItem()) {
    Send(EPopupMsg::PurchaseProduct, {pack->MarketItemID});
  }
}

void LevelUpPackageListPopup::TakeReward(const Ref<MasterLvUPPackageReward>& reqReward, bool isFree) {
  const Ref<MasterLevelUpPackShopItem> pack = GetTargetItem();
  if (!pack) return;
  // Tested before the wait box goes up. A refusal may mean that the row on screen is out of date,
  // so the popup is redrawn, unless UserInfoUpdated has closed it.
  if (!reqReward->CanTakeReward(user, pack, isFree)) {
    Send(EPopupMsg::RequireToastMsg, {GetLocalStr("ERROR_ALREADY_TAKEN")});
    if (UserInfoUpdated()) UpdateUI();
    return;
  }
  Send(EPopupMsg::WaitBoxOn);
  // Both sides of a row share one RewardID, so FreeTake tells which of them is claimed.
  user->CallCloudFunction("ReqGappaLvUpReward",
                          {{"AllTake", false}, {"RewardID", reqReward->ID}, {"PackID", pack->ID}, {"FreeTake", isFree}},
                          BindWeak([this](const CloudResult& result) { Claimed(result); }));
}

void LevelUpPackageListPopup::TakeAllRewards() {
  const Ref<MasterLevelUpPackShopItem> pack = GetTargetItem();
  if (!pack) return;
  Send(EPopupMsg::WaitBoxOn);
  user->CallCloudFunction("ReqGappaLvUpReward", {{"AllTake", true}, {"PackID", pack->ID}},
                          BindWeak([this](const CloudResult& result) { Claimed(result); }));
}

// The common end of single and collective claims. The wait box goes off before the result is
// examined, so that it closes on failure as well as on success.
void LevelUpPackageListPopup::Claimed(const CloudResult& result) {
  Send(EPopupMsg::WaitBoxOff);
  if (!result.Succeeded()) {
    const std::string reason = result.failed ? result.error : result.ErrNo();
    return Send(EPopupMsg::RequireToastMsg, {GetLocalStr(reason)});
  }
  StartRoutine(ClientUtil::ShowRewardPopup(this, result.reply.GetOr("Rewards", List<Value>()).AsList(), {}, {},
                                           BindWeak([this] { Send(EPopupMsg::NewUserInfoReceived); })));
}

void LevelUpPackageListPopup::OnMessage(const Ref<IPopup>& sender, EPopupMsg msg, const List<Value>& param) {
  ScenePopupController::OnMessage(sender, msg, param);
  // user is null until Init. The chosen tab and sub tab outlast the update, so the same pack is
  // drawn again with the new records.
  if (msg == EPopupMsg::UserInfoUpdated && user && UserInfoUpdated()) UpdateUI();
}
