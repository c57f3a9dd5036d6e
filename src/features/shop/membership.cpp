/*
 * Fills the membership offer on the shop's page and in the popup through one set of free
 * functions. Both owners hand them a MembershipOffer built by OfferOf, so the two places cannot
 * drift apart. Init collects the boxes and ties them to a screen, and each new player state is
 * then applied to boxes and packages. The one-by-one prices are added up from the text that the
 * boxes' price labels show, so the labels have to be filled before the sums are made. The rest
 * writes the bonus viewer and a tooltip that renews itself while it shows.
 */
#include "features/shop/membership.h"

#include "core/server_clock.h"
#include "core/time_text.h"
#include "data/master/const_value.h"
#include "data/master/master_table.h"
#include "data/master/record_helpers.h"
#include "data/player/user_info.h"
#include "features/shop/one_time_shop_item.h"
#include "platform/widgets/label.h"
#include "platform/widgets/layouts.h"
#include "platform/widgets/sprite.h"
#include "ui/framework/rewards/item_box.h"
#include "ui/framework/rewards/tooltip.h"
#include "ui/framework/screen.h"
#include "ui/widgets/membership_box.h"
#include "ui/widgets/membership_count_viewer.h"

namespace {

constexpr int kMostBonus = 4;  // five memberships bring what four do
const Color kGrey{0.5f, 0.5f, 0.5f, 1};

// The page and the offer lay out the same things under their own names.
struct MembershipOffer {
  // The packages, their price labels and their tooltips may each be missing, and the functions
  // below test them before use.
  Handle<OneTimeShopItem> triple;
  Handle<OneTimeShopItem> max;
  Handle<Label> tripleOriPrice;
  Handle<Label> maxOriPrice;
  Handle<TooltipBtn> tripleTooltip;
  Handle<TooltipBtn> maxTooltip;
  List<Handle<MembershipBox>> items;
  // Read for the triple package's sum alone. Init, Apply and UpdatePrice go through items, so a
  // box listed here has to be in items too or its price goes stale.
  List<Handle<MembershipBox>> tripleItems;
};

// The fields are filled by position. Triple and full handles share their types, so a swapped pair
// would still compile.
MembershipOffer OfferOf(const ShopPage_Membership& page) {
  return {page.tripleMemberItem,
          page.maxMemberItem,
          page.tripleMemberOriPrice,
          page.maxMemberOriPrice,
          page.tripleMemberTooltip,
          page.maxMemberTooltip,
          page.items,
          page.tripleMembershipItems};
}

MembershipOffer OfferOf(const SuggestMemberShipPopup& popup) {
  return {popup.tripleMemberPack,
          popup.maxMemberPack,
          popup.tripleMemberOriPrice,
          popup.maxMemberOriPrice,
          popup.tripleMemberTooltip,
          popup.maxMemberTooltip,
          popup.items,
          popup.tripleMembershipItems};
}

void InitOffer(const MembershipOffer& offer, const Handle<ScenePopupController>& screen) {
  for (const Handle<MembershipBox>& box : offer.items) box->Init(screen);
  for (const Handle<OneTimeShopItem>& pack : {offer.triple, offer.max}) {
    if (pack) pack->Init(screen);
  }
  if (offer.tripleTooltip) offer.tripleTooltip->SetDesc(ShopPage_Membership::GetTripleMembershipTooltip());
  if (offer.maxTooltip) offer.maxTooltip->SetDesc(ShopPage_Membership::GetMaxMembershipTooltip());
}

// What the packages' memberships cost one by one, in the sign of the full package's price.
void SetOriPrices(const MembershipOffer& offer) {
  // The sign is cut from the full package's label: "$19.99" gives "$", and boxes at 4.99 and 9.99
  // then read "$14.98". A price without a currency sign, such as "1,200 won", leaves the sum bare.
  const std::string sign =
      offer.max && offer.max->price ? ShopPage_Membership::CurrencySign(offer.max->price->GetText()) : std::string();
  if (offer.tripleOriPrice) {
    offer.tripleOriPrice->SetText(Format("{0}{1:#,0.##}", sign, ShopPage_Membership::GetTotalPrice(offer.tripleItems)));
  }
  if (offer.maxOriPrice) {
    offer.maxOriPrice->SetText(Format("{0}{1:#,0.##}", sign, ShopPage_Membership::GetTotalPrice(offer.items)));
  }
}

void UpdateOffer(const MembershipOffer& offer, const Ref<UserInfo>& player) {
  for (const Handle<MembershipBox>& box : offer.items) box->Apply(player);
  for (const Handle<OneTimeShopItem>& pack : {offer.triple, offer.max}) {
    if (pack) pack->Apply(player);
  }
  // The triple package, while it sells, is offered instead of the full one.
  if (offer.triple && offer.triple->IsActive() && offer.max) {
    // This follows both Apply calls, so whatever they do to the full package's visibility, it ends
    // hidden while the triple one is active.
    offer.max->SetActive(false);
    if (offer.max->badge) offer.max->badge->SetActive(false);
    for (const Handle<LayoutContainer>& table : offer.max->parentTables) {
      if (table) table->Reposition();
    }
  }
  // Last, because sums and sign are read back from labels that the Apply calls may have rewritten.
  // A full package hidden above still lends its sign, as only its label's text is read.
  SetOriPrices(offer);
}

void UpdateOfferPrices(const MembershipOffer& offer) {
  for (const Handle<MembershipBox>& box : offer.items) box->UpdatePrice();
  for (const Handle<OneTimeShopItem>& pack : {offer.triple, offer.max}) {
    if (pack) pack->UpdatePrice();
  }
}

std::string BenefitTooltip(const std::string& titleKey, const List<std::string>& kinds) {
  std::string text = "[FFD766]" + ClientUtil::GetLocalStr(titleKey) + "[-]\n\n";
  for (int i = 0; i < kinds.Count(); ++i) {
    text += ItemBox::GetMembershipTooltip(kinds[i]);
    // Blank lines go between entries and not after the last: three kinds get two gaps.
    if (i + 1 < kinds.Count()) text += "\n\n";
  }
  return text;
}

}  // namespace

// ---- the shop's page ----

void ShopPage_Membership::Init(const Ref<UserInfo>& player, const Handle<ScenePopupController>& screen) {
  ShopPageBase::Init(player, screen);
  // Hidden boxes are collected too, so that they are kept current as well. OfferOf reads this
  // list, so it must be filled first.
  items = GetAllInChildren<MembershipBox>(Search::WithInactive);
  InitOffer(OfferOf(*this), listener);
  OnLocalize();
  SuggestMemberShipPopup::SetExtraItemBox(skipCountItemBox, summonCountItemBox);
}

void ShopPage_Membership::OnLocalize() {
  // The descriptions hold finished text, not keys, so a change of language has to build them
  // again.
  if (tripleMemberTooltip) tripleMemberTooltip->SetDesc(GetTripleMembershipTooltip());
  if (maxMemberTooltip) maxMemberTooltip->SetDesc(GetMaxMembershipTooltip());
}

void ShopPage_Membership::UpdateUserInfo(const Ref<UserInfo>& player) {
  ShopPageBase::UpdateUserInfo(player);
  if (!player) return;
  UpdateOffer(OfferOf(*this), player);
  if (bonusViewer) bonusViewer->Init(*player);
}

void ShopPage_Membership::UpdatePrice() {
  ShopPageBase::UpdatePrice();
  UpdateOfferPrices(OfferOf(*this));
}

double ShopPage_Membership::PriceIn(const std::string& priceText) {
  // Takes the first number and drops its grouping commas: "$1,234.50" matches "1,234.50" and gives
  // 1234.5. A text without digits gives 0.
  static const Pattern number(R"(-?\d{1,3}(?:,\d{3})*(?:\.\d+)?)");
  const std::optional<Pattern::Match> found = number.Find(priceText);
  if (!found) return 0;
  return Text::TryParseDouble(Text::Replace(found->groups[0], ",", "")).value_or(0);
}

double ShopPage_Membership::GetTotalPrice(const List<Handle<MembershipBox>>& boxes) {
  double total = 0;
  for (const Handle<MembershipBox>& box : boxes) {
    if (box && box->price) total += PriceIn(box->price->GetText());
  }
  return total;
}

std::string ShopPage_Membership::CurrencySign(const std::string& priceText) {
  // Goes by code points, since a sign such as the euro's takes several bytes in UTF-8. "Sc" is
  // Unicode's category for currency symbols.
  for (const char32_t codePoint : Text::ToCodePoints(Text::Repair(priceText))) {
    if (Text::Category(codePoint) == "Sc") return Text::FromCodePoints(std::u32string(1, codePoint));
  }
  return {};
}

std::string ShopPage_Membership::GetMaxMembershipTooltip() {
  return BenefitTooltip("PACKAGE_MAXMEMBERSHIP", {"LoginMembership", "GoldMembership", "DiaMembership",
                                                  "StaminaMembership", "SummonMembership"});
}

std::string ShopPage_Membership::GetTripleMembershipTooltip() {
  return BenefitTooltip("PACKAGE_TRIPLEMEMBERSHIP", {"LoginMembership", "GoldMembership", "DiaMembership"});
}

void MembershipBonusViewer::Init(const UserBase& user) {
  countViewer->Init(user);
  const int running = user.GetMembershipCount();
  // The key's number stops at kMostBonus: with five running, min(5, 4) picks
  // DESC_MEMBERSHIP_BONUS_4.
  desc->SetText(ClientUtil::GetLocalStr(Format("DESC_MEMBERSHIP_BONUS_{0}", std::min(running, kMostBonus))));
  for (const Ref<BonusIconSet>& set : bonusIconList) {
    // Both colours are set each time, so an icon can also turn grey again. With two running, a set
    // that needs three is grey and one that needs two is not.
    if (set && set->icon) set->icon->SetColor(running < set->membershipCount ? kGrey : Color());
  }
}

void SuggestMemberShipPopup::SetExtraItemBox(const Handle<ItemBox>& skipBox, const Handle<ItemBox>& summonBox) {
  // Both counts come from the game's data and not from the player, so no user is needed here.
  const int skips = MasterTable::Const()->StaminaMembershipFreeSkipCount;
  const int summons = ItemBox::GetSummonMembershipFreeSummonCount();
  for (const auto& [box, count, kind, key] :
       {std::tuple{skipBox, skips, "SkipTicket", "TOOLTIP_MEMBERSHIP_SKIP_BONUS"},
        std::tuple{summonBox, summons, "DiaSummonTicket", "TOOLTIP_MEMBERSHIP_SUMMON_BONUS"}}) {
    if (!box) continue;
    box->SetBox(kind, count, -1);
    if (box->gemNum) box->gemNum->SetText(ToText(count));
    if (box->tooltip) box->tooltip->SetDesc(FormatLocal(key, count));
  }
}

void SuggestMemberShipPopup::Init(const Ref<UserInfo>& player) {
  // Kept even when null: OnMessage then takes the player from the first UserInfoUpdated that
  // brings one.
  user = player;
  items = GetAllInChildren<MembershipBox>(Search::WithInactive);
  InitOffer(OfferOf(*this), this);
  UpdateUserInfo(player);
  SetExtraItemBox(skipCountItemBox, summonCountItemBox);
}

void SuggestMemberShipPopup::UpdateUserInfo(const Ref<UserInfo>& player) {
  if (!player) return;
  user = player;
  UpdateOffer(OfferOf(*this), player);
  if (bonusViewer) bonusViewer->Init(*player);
}

void SuggestMemberShipPopup::Purchase(const std::string& marketItemId) {
  // This only passes the request on; nothing here waits for the outcome.
  Send(EPopupMsg::PurchaseProduct, {marketItemId});
}

void SuggestMemberShipPopup::OnMessage(const Ref<IPopup>& sender, EPopupMsg msg, const List<Value>& param) {
  ScenePopupController::OnMessage(sender, msg, param);
  // Tested after the base class has handled the message, so a scene closed by then is not redrawn.
  if (sceneClosed) return;
  if (msg == EPopupMsg::UserInfoUpdated) {
    if (!user && !param.Empty()) user = param[0].As<Ref<UserInfo>>();
    UpdateUserInfo(user);
  } else if (msg == EPopupMsg::PriceLocalizationLoaded) {
    // Boxes before sums, since the sums read the boxes' labels.
    UpdateOfferPrices(OfferOf(*this));
    SetOriPrices(OfferOf(*this));
  }
}

// ---- the tooltip of the running memberships ----

std::string MembershipTooltip::Build(const UserBase& user, DateTime now) {
  struct Entry {
    DateTime end;
    const char* title;
    const char* desc;
  };
  const Entry entries[] = {{user.DiamondMemberDate, "DailyDiaMemberShip", "TOOLTIP_DIA_MEMEBERSHIP"},
                           {user.GoldMemberDate, "DailyGoldMemberShip", "TOOLTIP_GOLD_MEMEBERSHIP"},
                           {user.ChainLoginBoostDate, "ChainLoginBoost", "TOOLTIP_LOGIN_MEMEBERSHIP"}};
  std::string text;
  for (const Entry& entry : entries) {
    // A membership that ends exactly now is still listed, with no time left.
    if (entry.end < now) continue;
    // Asks whether there is text yet rather than which entry this is, so a skipped first entry
    // leaves no gap at the top.
    if (!text.empty()) text += "\n\n";
    text += ClientUtil::GetLocalStr(entry.title) + " [999999](" +
            ClientUtil::GetRemainTimeStr(entry.end - now, false, false) + ")[-]\n" +
            ClientUtil::GetLocalStr(entry.desc);
  }
  return text;
}

void MembershipTooltip::OnEnable() {
  if (!tooltip) tooltip = Get<TooltipBtn>();
  // Watch uses the tooltip without testing it, so it must not start without one.
  if (!tooltip) return;
  RestartRoutine(Watch(), "Watch");
}

Routine MembershipTooltip::Watch() {
  while (true) {
    const Ref<UserInfo> user = AppServices::CurrentUser();
    const std::string text = user ? Build(*user, Util::GetServerTime()) : "";
    tooltip->TOOLTIP_STRING = text;
    // TOOLTIP_STRING is set in every round, but the description on screen only while the tooltip
    // shows.
    if (tooltip->IsShowing()) tooltip->desc = ClientUtil::GetLocalStr(text);
    // After this second the loop idles frame by frame while the tooltip is hidden, and builds the
    // text anew once it shows.
    co_await Seconds(1);
    while (!tooltip->IsShowing()) co_await NextFrame();
  }
}
