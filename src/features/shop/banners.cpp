/*
 * Shows the shop's current banners as a strip of pages with dots, turns the pages by itself, and
 * lets each banner load its picture, count down to its end and open its link. Init comes first, as
 * it keeps the hub and hides the two dot templates; Apply then fills the strip, and UpdateByTime
 * repeats that when the set of showable banners changes. Both swiping and AutoNext work through
 * centring: OnCenter alone turns a centred row into the current page, its lit dot and its
 * countdown.
 */
#include "features/shop/banners.h"

#include "core/colors.h"
#include "core/server_clock.h"
#include "core/services/cdn.h"
#include "core/services/textures.h"
#include "core/time_text.h"
#include "data/client/outside/user_action_analyzer.h"
#include "data/master/master_table.h"
#include "data/master/shop_banner.h"
#include "features/meta/full_screen_notice.h"
#include "platform/widgets/input.h"
#include "platform/widgets/label.h"
#include "platform/widgets/layouts.h"
#include "platform/widgets/scroll_view.h"
#include "platform/widgets/sprite.h"
#include "ui/framework/scene_popup_controller.h"
#include "ui/framework/screen.h"

// ---- a banner ----

void UIListItemBanner::Apply(const Value& item, const Handle<UIList>& list, int index, const Ref<UserInfo>& player,
                             const Handle<ScenePopupController>& screen) {
  // Both are stored ahead of the base call, so that if it goes on to fill the row, OnLocalize
  // already has the screen that runs the download.
  user = player;
  father = screen;
  UIListItem::Apply(item, list, index, player, screen);
}

void UIListItemBanner::Apply(const Ref<ShopBanner>& banner) {
  UIListItem::Apply(banner);
  shopBanner = banner;
  // The table's colour has no alpha: "FFCC00" becomes "#FFCC00FF", fully opaque.
  themaColor = ClientUtil::ParseColor("#" + banner->Color + "FF");
  title->SetText("");
  title->SetColor(themaColor);
  if (remainTime) {
    remainTime->SetColor(themaColor);
    remainTime->SetActive(banner->ShowTimer);
  }
  // Arrived may have hidden this row for an earlier banner whose picture failed, so a reused row
  // has to be shown again.
  SetActive(true);
  // Clears the earlier banner's picture, which would otherwise stay up while the new one loads.
  tex->SetTexture(nullptr);
  OnLocalize();
}

void UIListItemBanner::OnLocalize() {
  if (!shopBanner || shopBanner->Img.empty()) return;
  const std::string name = ClientUtil::ReplaceCDN(shopBanner->Img);
  // A picture from the CDN arrives later, and its title waits for it in Arrived; any other is
  // loaded into the row directly and titled at once.
  if (Text::Contains(shopBanner->Img, "CDN")) {
    // The hub runs the download, so that it outlives the row's own activity.
    Routine load = ClientUtil::LoadTexture(name, BindWeak(&UIListItemBanner::Arrived), FilterMode::Bilinear);
    if (father) {
      father->StartRoutine(std::move(load));
    } else {
      StartRoutine(std::move(load));
    }
    return;
  }
  ClientUtil::LoadTexture(name, tex);
  title->SetText(ClientUtil::GetLocalStr(shopBanner->ImgTitle));
}

void UIListItemBanner::Arrived(const Ref<Texture>& texture) {
  if (!texture) return SetActive(false);  // a banner without its picture is not shown
  tex->SetTexture(texture);
  title->SetText(ClientUtil::GetLocalStr(shopBanner->ImgTitle));
}

void UIListItemBanner::OnSelected() {
  // The old countdown stops first, so selecting a banner twice does not leave two of them writing
  // to one label, and a banner without a timer runs none.
  StopRoutine("UpdateRemainTime");
  if (shopBanner && shopBanner->ShowTimer) StartRoutine(UpdateRemainTime(), "UpdateRemainTime");
}

// The time to the banner's last day, while it is the centred one.
Routine UIListItemBanner::UpdateRemainTime() {
  if (!remainTime || !remainTime->IsActive()) co_return;
  while (shopBanner) {
    const TimeSpan left = shopBanner->EndDate.ToServerTime() - Util::GetServerTime();
    // A time already past is shown as zero, not as a negative time, and the next line then ends
    // the countdown.
    remainTime->SetText(ClientUtil::GetRemainTimeStr(left < TimeSpan() ? TimeSpan() : left));
    if (left < TimeSpan()) co_return;
    co_await Seconds(1);
  }
}

void UIListItemBanner::OnLink() {
  if (!shopBanner || shopBanner->Link.empty()) return;
  // The link is a list parted by commas; the notice gets its pieces in order.
  FullScreenNotice::OnLink(Text::Split(shopBanner->Link, ','), user, father);
  UserActionAnalyzer::Instance().OnCustomEvent("Banner_Clicked", {"BannerID", shopBanner->ID});
}

// ---- the strip ----

List<Ref<ShopBanner>> BannerViewer::Showable(const Ref<UserInfo>& player, DateTime now) {
  return MasterTable::Instance().ShopBanner.Where(
      [&](const Ref<ShopBanner>& banner) { return banner && banner->IsShowable(player, now); });
}

List<Ref<ShopBanner>> BannerViewer::DisplayOrder(const List<Ref<ShopBanner>>& banners) {
  // By order; of two of the same order the later row of the table comes first.
  List<Ref<ShopBanner>> ordered = banners;
  // The reversal settles ties, provided the sort keeps equal rows in sequence: A(1), B(2), C(1)
  // becomes C, B, A and then C, A, B.
  ordered.Reverse();
  ordered.SortBy([](const Ref<ShopBanner>& banner) { return banner->Order; });
  return ordered;
}

void BannerViewer::Init(const Ref<UserInfo>& player, const Handle<ScenePopupController>& hub) {
  user = player;
  hub_ = hub;
  // Each call adds a handler, so Init belongs to the setup and not to a refresh.
  if (centerOnChild) centerOnChild->onCenter.Add(BindWeak(&BannerViewer::OnCenter));
  onImg->SetActive(false);
  offImg->SetActive(false);
  for (const Handle<Sprite>& dot : toggle) Destroy(dot->GetNode());
  toggle.Clear();
}

void BannerViewer::Apply(const Ref<UserInfo>& player) {
  if (!player) return;
  user = player;
  for (const Handle<Sprite>& dot : toggle) Destroy(dot->GetNode());
  toggle.Clear();
  const List<Ref<ShopBanner>> showable = Showable(player, Util::GetServerTime());
  // Kept in the table's order, not the display order, because UpdateByTime compares against a list
  // built the same way.
  curBannerIDs = showable.Select([](const Ref<ShopBanner>& banner) { return banner->ID; });
  bannerList->SetActive(!showable.Empty());
  if (showable.Empty()) return;

  const int before = bannerItems.Count();
  bannerList->Apply(DisplayOrder(showable), player, hub_);
  bannerItems = bannerList->GetAllItems<UIListItemBanner>();
  // Only a changed number of rows sends the strip back to its first page; with the same number the
  // player stays on the current one.
  const bool renewed = bannerItems.Count() != before;
  if (renewed) {
    scrollView->ResetPosition();
    centerIdx = 0;
  }
  centerIdx = std::clamp(centerIdx, 0, bannerItems.Count() - 1);
  bannerList->RePositionGrid();
  for (int i = 0; i < bannerItems.Count(); ++i) {
    const Handle<Sprite> dot = Instantiate(i == 0 ? onImg : offImg, toggleGrid->GetNode());
    dot->GetNode()->ResetLocalPose();
    // A single banner needs no dots, and its strip can't be dragged either. The dots exist all the
    // same, but inactive, which also ends the loop in OnCenter at once.
    dot->SetActive(bannerItems.Count() > 1);
    toggle.Add(dot);
  }
  Light(centerIdx);
  // Starts the first banner's countdown without waiting for a centring event.
  if (renewed) bannerItems[centerIdx]->OnSelected();
  scrollView->draggable = bannerItems.Count() > 1;
  toggleGrid->Reposition();
  // A strip that is not active in the scene starts no paging here; OnEnable does it once the strip
  // appears.
  if (IsActiveInScene()) {
    RestartRoutine(AutoNext(), "AutoNext");
  }
}

void BannerViewer::Light(int index) {
  for (int i = 0; i < toggle.Count(); ++i) {
    const Handle<Sprite>& look = i == index ? onImg : offImg;
    toggle[i]->SetSprite(look->SpriteName());
    toggle[i]->SetColor(look->GetColor());
  }
}

void BannerViewer::UpdateByTime() {
  if (!user) return;
  const List<int> now =
      Showable(user, Util::GetServerTime()).Select([](const Ref<ShopBanner>& banner) { return banner->ID; });
  // Equal ids leave the strip alone, so frequent calls neither rebuild the dots nor restart the
  // wait for the next page.
  if (now != curBannerIDs) Apply(user);
}

void BannerViewer::OnCenter(const Handle<Node>& row) {
  for (int i = 0; i < toggle.Count() && toggle[i]->IsActive(); ++i) {
    if (bannerItems.Count() < toggle.Count()) {
      toggle[i]->SetActive(false);
      continue;
    }
    if (i < bannerItems.Count() && bannerItems[i]->GetNode() == row) {
      centerIdx = i;
      bannerItems[i]->OnSelected();
    }
  }
  // A row that matches no banner leaves centerIdx unchanged, and the same dot is lit again.
  Light(centerIdx);
}

void BannerViewer::OnEnable() {
  if (bannerList && bannerList->GetDataListCount() > 0) {
    RestartRoutine(AutoNext(), "AutoNext");
  }
}

Routine BannerViewer::AutoNext() {
  const int64_t page = static_cast<int64_t>(kPageSeconds * static_cast<double>(TimeSpan::kSecond));
  nextPage = DateTime::Now().ticks + page;
  while (true) {
    const Handle<Node> touched = Input::IsDown() ? Input::Selected() : nullptr;
    const bool onBanner = touched && touched->GetInParents<UIListItemBanner>() != nullptr;
    // While a finger rests on a banner the deadline keeps moving, so the page turns a full wait
    // after the release.
    if (onBanner) nextPage = DateTime::Now().ticks + page;
    if (DateTime::Now().ticks > nextPage && !bannerItems.Empty()) {
      // Wraps round: with three banners, page 2 is followed by (2 + 1) % 3 = 0. centerIdx is not
      // changed here; OnCenter does that when the row is centred.
      const Handle<UIListItemBanner> next = bannerItems[(centerIdx + 1) % bannerItems.Count()];
      if (centerOnChild) centerOnChild->CenterOn(next->GetNode());
      nextPage = DateTime::Now().ticks + page;
    }
    co_await NextFrame();
  }
}
