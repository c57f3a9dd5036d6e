#include "features/shop/membership.h"

#include "data/master/const_value.h"
#include "data/master/master_table.h"
#include "data/master/record_helpers.h"
#include "data/player/user_info.h"
#include "platform/widgets/label.h"
#include "platform/widgets/sprite.h"
#include "ui/framework/rewards/item_box.h"
#include "ui/framework/rewards/tooltip.h"
#include "ui/framework/screen.h"
#include "ui/widgets/membership_box.h"
#include "ui/widgets/membership_count_viewer.h"

namespace {

constexpr int kMostBonus = 4;  // five memberships bring what four do
const Color kGrey{0.5f, 0.5f, 0.5f, 1};

}  // namespace

void MembershipBonusViewer::Init(const UserBase& user) {
  countViewer->Init(user);
  const int running = user.GetMembershipCount();
  desc->SetText(ClientUtil::GetLocalStr(Format("DESC_MEMBERSHIP_BONUS_{0}", std::min(running, kMostBonus))));
  for (const Ref<BonusIconSet>& set : bonusIconList) {
    if (set && set->icon) set->icon->SetColor(running < set->membershipCount ? kGrey : Color());
  }
}

void SuggestMemberShipPopup::SetExtraItemBox(const Handle<ItemBox>& skipBox, const Handle<ItemBox>& summonBox) {
  const int skips = MasterTable::Const()->StaminaMembershipFreeSkipCount;
  const int summons = ItemBox::GetSummonMembershipFreeSummonCount();
  for (const auto& [box, count, kind, key] :
       {std::tuple{skipBox, skips, "SkipTicket", "TOOLTIP_MEMBERSHIP_SKIP_BONUS"},
        std::tuple{summonBox, summons, "DiaSummonTicket", "TOOLTIP_MEMBERSHIP_SUMMON_BONUS"}}) {
    if (!box) continue;
    box->SetBox(kind, count, -1);
    if (box->gemNum) box->gemNum->SetText(Format("{0:#,##0}", count));
    if (box->tooltip) box->tooltip->SetDesc(FormatLocal(key, count));
  }
}

void SuggestMemberShipPopup::Init(const Ref<UserInfo>& player) {
  user = player;
  items = GetAllInChildren<MembershipBox>(Search::WithInactive);
  for (const Handle<MembershipBox>& box : items) box->Init(this);
  UpdateUserInfo(player);
  SetExtraItemBox(skipCountItemBox, summonCountItemBox);
}

void SuggestMemberShipPopup::UpdateUserInfo(const Ref<UserInfo>& player) {
  if (!player) return;
  user = player;
  for (const Handle<MembershipBox>& box : items) box->Apply(player);
  if (bonusViewer) bonusViewer->Init(*player);
}

void SuggestMemberShipPopup::Purchase(const std::string& marketItemId) {
  Send(EPopupMsg::PurchaseProduct, {marketItemId});
}

void SuggestMemberShipPopup::OnMessage(const Ref<IPopup>& sender, EPopupMsg msg, const List<Value>& param) {
  ScenePopupController::OnMessage(sender, msg, param);
  if (sceneClosed) return;
  if (msg == EPopupMsg::UserInfoUpdated) {
    if (!user && !param.Empty()) user = param[0].As<Ref<UserInfo>>();
    UpdateUserInfo(user);
  } else if (msg == EPopupMsg::PriceLocalizationLoaded) {
    for (const Handle<MembershipBox>& box : items) box->UpdatePrice();
  }
}
