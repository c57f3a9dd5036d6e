/*
 * Runs the shop's boxes for equipment and rune gachas: prices, odds, the countdown of the free
 * draws and the way into a draw. ShopPage_Gacha passes the player to its boxes, and each box finds
 * its table row and fills its widgets from it. The draws themselves are not made here: each draw
 * button goes through DrawOnGachaPage, which opens the gacha's page and starts the draw there.
 * Prices depend on the player, so after a change of player data the boxes must get the new user
 * before UpdatePrice runs.
 */
#include "features/gacha/gacha_shop_boxes.h"

#include "base/numbers.h"
#include "core/server_clock.h"
#include "core/time_text.h"
#include "data/master/gacha_table.h"
#include "data/master/master_equipment.h"
#include "data/master/master_rune.h"
#include "data/master/record_helpers.h"
#include "data/master/tier_color.h"
#include "data/player/user_info.h"
#include "features/gacha/gacha_screens.h"
#include "features/runes/rune_screens.h"
#include "platform/device/preferences.h"
#include "platform/widgets/controls.h"
#include "platform/widgets/label.h"
#include "platform/widgets/layouts.h"
#include "platform/widgets/sprite.h"
#include "ui/framework/parts/combo_box.h"
#include "ui/framework/rewards/tooltip.h"
#include "ui/framework/screen.h"
#include "ui/widgets/optional_widgets.h"

using ClientUtil::GetLocalStr;

namespace {

// The chances of one kind of odds, in table order, and their sum, both in single precision as the odds are shown.
struct Odds {
  List<Ref<GachaChance>> rows;
  float sum = 0;
};

// Null rows and rows of other types are passed over. A type that no row has gives an empty list
// and a sum of 0, which Share turns into a chance of 0.
Odds OddsOf(const std::string& chanceType) {
  Odds odds;
  for (const Ref<GachaChance>& row : Tables().GachaChance) {
    if (!row || row->Type != chanceType) continue;
    odds.rows.Add(row);
    odds.sum += static_cast<float>(row->Chance);
  }
  return odds;
}

// The chances are weights and need not add up to 1: with 60, 30 and 10 the second gets 30 / 100 =
// 0.3.
float Share(float chance, float sum) { return sum > 0 ? chance / sum : 0; }

}  // namespace

void ShowGachaPrices(const Ref<UserInfo>& user, const Ref<GachaShopPrice>& info, const Handle<PricedButton>& single,
                     const Handle<PricedButton>& multi) {
  const auto show = [&](const Handle<PricedButton>& button, GachaType type, const std::string& ownCurrency) {
    if (!button) return;
    const List<Ref<GeneralReward>> price = user->GetGachaPrice(info, type);
    // With no price to show, the button keeps what it displayed before.
    if (price.Empty()) return;
    const Ref<GeneralReward> first = price[0];
    button->Apply(first->RewardType, first->RewardValue, price.Count() >= 2 || first->RewardType != ownCurrency);
  };
  show(single, GachaType::Single, info->CurrencyType1);
  show(multi, GachaType::Multi, info->CurrencyType10);
}

void DrawOnGachaPage(const Component& box, const Ref<UserInfo>& user, const Ref<GachaShopPrice>& priced,
                     const Ref<GachaShopPrice>& free, std::optional<GachaType> type) {
  if (!user || !priced) return;
  // The references are captured by value so that they last until the page has loaded, and the box
  // is used just to find the parent screen. Init comes before the draw, as it gives the page the
  // player and both gacha rows.
  ClientUtil::LoadScene<GachaDetailMenu>(
      "GachaDetailMenu",
      [user, priced, free, type](Handle<GachaDetailMenu> page) {
        page->Init(user, priced, free);
        if (type) {
          page->OnGacha(*type, false);
        } else {
          page->GachaFree();
        }
      },
      box.GetInParents<ScenePopupController>());
}

// ---- ShopRuneGachaBox

void ShopRuneGachaBox::OnCreate() {
  // Copies are made in the drop-down's list; the template itself waits beside it.
  levelTemplate->SetActive(false);
  levelTemplate->SetParent(levelSelector->grid->GetNode()->Parent(), Keep::LocalPose);
  // The callback holds a handle and tests it, so a change of the drop-down after this box is gone
  // does nothing.
  levelSelector->onValueChanged.Add([self = Handle<ShopRuneGachaBox>(this)](int index) {
    if (self) self->OnSelectRuneGacha(index);
  });
}

void ShopRuneGachaBox::Init(const Ref<UserInfo>& player) {
  user = player;
  shopInfos = OfferedRanges();
  shopInfos.SortBy([](const Ref<RuneGacha>& row) { return -row->MinLevel; });  // stable: ties keep table order
  // The rows run from the highest MinLevel down, so the first one at or below the player's level
  // is the closest range. With minimum levels 41, 21 and 1, a level 30 player starts at index 1.
  // If no row qualifies, the index of -1 is raised to 0.
  const int initial =
      std::max(0, shopInfos.FindIndex([&](const Ref<RuneGacha>& row) { return row->MinLevel <= user->Level; }));
  for (const Ref<RuneGacha>& row : shopInfos) {
    const Handle<Node> entry = Instantiate(levelTemplate, levelSelector->grid);
    entry->SetActive(true);
    if (const Handle<Label> label = entry->GetInChildren<Label>(Search::WithInactive)) {
      label->SetText(FormatLocal("LEVEL_RANGE", row->MinLevel, row->MaxLevel));
    }
    createdItems.Add(entry);
  }
  levelSelector->grid->Reposition();
  const Handle<Grid> cells = levelSelector->grid.As<Grid>();
  // A grid gives its cells' height; a column, the height of an entry.
  const Handle<Widget> entry = levelTemplate->Get<Widget>();
  const float cell = cells ? cells->cellHeight : (entry ? entry->Height() : 0);
  // Three entries in cells 40 high give 10 + 40 * 3 = 130.
  levelSelector->dropDownHeight = ToInt32(RoundHalfEven(10 + cell * shopInfos.Count()));
  // GetSelectedInfo reads the selector's index, so the selector is given its start before the
  // tooltip and the prices are worked out.
  levelSelector->Init(initial);
  labelSingle->SetText(FormatLocal("CODE_SUMMON_EQUIPMENT_COUNT", 1));
  labelMulti->SetText(FormatLocal("CODE_SUMMON_EQUIPMENT_COUNT", 9));
  if (const Ref<RuneGacha> selected = GetSelectedInfo()) tooltip->desc = RuneOddsText(*selected);
  UpdateUI();
}

// Lists at most the first four rows of the odds in table order, but each share is taken of the sum
// of all rows of that type. With weights 50, 30, 10, 5 and 5 the lines read 50%, 30%, 10% and 5%
// to two decimals, and the fifth row counts in the sum alone.
std::string ShopRuneGachaBox::RuneOddsText(const RuneGacha& row) {
  const Odds odds = OddsOf(row.ChanceType);
  std::string text = GetLocalStr("LABEL_RUNE_GACHA");
  for (int i = 0; i < std::min(4, odds.rows.Count()); ++i) {
    const Ref<GachaChance> chance = odds.rows[i];
    text += Format("\n[{0}]{1} {2:0.00%}", GetTierColorHTML(chance->Tier), FormatLocal("SCNDT_Tier{0}", chance->Tier),
                   Share(static_cast<float>(chance->Chance), odds.sum));
  }
  return text;
}

List<Ref<RuneGacha>> ShopRuneGachaBox::OfferedRanges() {
  // Every range the table holds, the free draw's too; only the fillers of its unused IDs are left out.
  return Tables().RuneGacha.Where([](const Ref<RuneGacha>& row) { return row->Enabled; });
}

void ShopRuneGachaBox::OnGachaSingle() {
  DrawOnGachaPage(*this, user, GetSelectedInfo(), FindByID(Tables().RuneGacha, RuneGacha::FREE_GACHA_ID),
                  GachaType::Single);
}

void ShopRuneGachaBox::OnGachaMulti() {
  DrawOnGachaPage(*this, user, GetSelectedInfo(), FindByID(Tables().RuneGacha, RuneGacha::FREE_GACHA_ID),
                  GachaType::Multi);
}

// The index may match no row, for instance when the list is empty, so callers here test the result
// or pass it to DrawOnGachaPage, which tests it.
Ref<RuneGacha> ShopRuneGachaBox::GetSelectedInfo() const { return shopInfos.GetOr(levelSelector->selectedIndex); }

void ShopRuneGachaBox::UpdateUI() {
  if (const Ref<RuneGacha> selected = GetSelectedInfo()) ShowGachaPrices(user, selected, btnSingle, btnMulti);
}

void ShopRuneGachaBox::OnSelectRuneGacha(int) { UpdateUI(); }

void ShopRuneGachaBox::ShowGachableRuneList() {
  const Ref<RuneGacha> row = GetSelectedInfo();
  if (!row) return;
  const Ref<UserInfo> player = user;
  ClientUtil::LoadScene<RuneBook>(
      "RuneBook",
      [row, player](Handle<RuneBook> book) {
        book->Apply(RowsWhere(Tables().MasterRune, [&](const MasterRune& rune) {
          // Both ends of the level range are included, and artificial runes are left out.
          return !rune.IsArtificialRune() && rune.ReqLv >= row->MinLevel && rune.ReqLv <= row->MaxLevel;
        }));
        const auto& decks = player->BattleSetting;
        const int deck = Preferences::GetInt("CACHED_BATTLE_SETTING_INDEX", 0);
        // The decks are tested for being empty first because First() is evaluated even when the
        // cached index is valid. An index outside the list falls back to the first deck.
        if (!decks.Empty()) book->ApplyUISkin(decks.GetOr(deck, decks.First())->UISkinID);
        if (book->title) book->title->SetText(Format("{0} (Lv.{1}~{2})", row->GetName(), row->MinLevel, row->MaxLevel));
      },
      gachaMenu ? gachaMenu.As<ScenePopupController>() : GetInParents<ScenePopupController>());
}

// ---- The equipment boxes

void ShopEquipGachaBoxBase::Init(const Ref<UserInfo>& player) {
  user = player;
  // A box without a shop ID keeps the player but looks up no row, so the subclasses must cope with
  // a null info.
  if (shopID == -1) return;
  info = Tables().EquipGacha.GetOr(shopID);
  OnLocalize();
}

void ShopEquipGachaBoxBase::OnLocalize() {
  if (info && title) title->SetText(info->GetName());
}

void ShopEquipGachaBox::Init(const Ref<UserInfo>& player) {
  ShopEquipGachaBoxBase::Init(player);
  labelSingle->SetText(FormatLocal("CODE_SUMMON_EQUIPMENT_COUNT", 1));
  labelMulti->SetText(FormatLocal("CODE_SUMMON_EQUIPMENT_COUNT", 9));
  if (!info) return;
  UpdateBtns();
  tooltip->desc = EquipOddsText(*info);
}

void ShopEquipGachaBox::UpdateBtns() {
  if (info) ShowGachaPrices(user, info, btnSingle, btnMulti);
}

void ShopEquipGachaBox::OnGachaSingle() {
  DrawOnGachaPage(*this, user, info, FindByID(Tables().EquipGacha, EquipGacha::FREE_GACHA_ID), GachaType::Single);
}

void ShopEquipGachaBox::OnGachaMulti() {
  DrawOnGachaPage(*this, user, info, FindByID(Tables().EquipGacha, EquipGacha::FREE_GACHA_ID), GachaType::Multi);
}

// Takes the odds by position: the row at index 0 is shown as tier 0, index 1 as tier 1, and so on.
// The table order of this chance type must therefore follow the tiers, unlike in RuneOddsText,
// which reads the tier from the row. A tier past the last row shows 0.00%.
std::string ShopEquipGachaBox::EquipOddsText(const EquipGacha& row) {
  const Odds odds = OddsOf(row.ChanceType);
  List<std::string> lines = {row.GetName()};
  for (int tier = 0; tier < 5; ++tier) {
    const float chance = tier < odds.rows.Count() ? static_cast<float>(odds.rows[tier]->Chance) : 0;
    const std::string colour = MasterEquipment::GetTierColorHTML(tier);
    lines.Add(Format("[{0}]{1}[-] [{2}]{3:0.00%}[-]", colour, FormatLocal("TierName_Equipment_{0}", tier), colour,
                     Share(chance, odds.sum)));
  }
  return Text::Join(lines, "\n");
}

void ShopEquipGachaBoxFree::Init(const Ref<UserInfo>& player) {
  ShopEquipGachaBoxBase::Init(player);
  // An active box restarts its countdown so that the new player is shown without waiting out the
  // current second. For an inactive one OnEnable starts it.
  if (IsActiveInScene()) RestartRoutine(UpdateCooltime(), "UpdateCooltime");
}

void ShopEquipGachaBoxFree::OnEnable() { StartRoutine(UpdateCooltime(), "UpdateCooltime"); }

// Needs both user and info, which UpdateCooltime has checked before it calls this. With draws left
// the button works and the count is shown; with none the button is disabled and the time to the
// renewal takes the count's place.
void ShopEquipGachaBoxFree::Refresh() {
  const int remaining = info->GetRemainFreeGachaCount(user);
  const bool left = remaining > 0;
  ShowIfBound(cooltimeRoot, !left);
  button->SetInteractable(left);
  ShowIfBound(notiIcon, left && user->CheckOpen("EquipmentGacha"));
  if (left) {
    remainCount->SetText(Format("({0}/{1})", std::max(remaining, 0), info->GetTotalFreeGachaCount(user)));
  } else {
    cooltime->SetText(ClientUtil::GetRemainTimeStr(CooltimeLeft(), false, false));
    remainCount->SetText("");
  }
  membershipIcon->SetSprite(user->GetMembershipBonusIcon("button_icon_13"));
  const bool doubleMember = user->IsDoubleMember();
  ShowIfBound(adIcon, !doubleMember);
  ShowIfBound(doubleMemberIcon, doubleMember);
}

TimeSpan ShopEquipGachaBoxFree::CooltimeLeft() const {
  const DateTime renewal = UserInfo::GetNextFreeGachaTime(user->EquipFreeGachaDate);  // asks the clock: first
  return renewal - Util::GetServerTime();
}

Routine ShopEquipGachaBoxFree::UpdateCooltime() {
  while (!user) co_await NextFrame();
  while (true) {
    if (info) Refresh();
    co_await Seconds(1);
  }
}

// The free draw is made on the gacha's page, which shows the advert where one is due (or tells a member of two
// memberships that it is skipped) and draws when it has been watched; the server counts the day's free draws.
void ShopEquipGachaBoxFree::OnGachaSingle() {
  if (!info) return;
  // This box's own row goes in as the free gacha and the row of pricedID as the priced one. The
  // empty type makes the page call GachaFree.
  DrawOnGachaPage(*this, user, FindByID(Tables().EquipGacha, pricedID), info, std::nullopt);
}

// ---- The shop's page of summons

void ShopPage_Gacha::Init(const Ref<UserInfo>& player, const Handle<ScenePopupController>& screen) {
  ShopPageBase::Init(player, screen);
  if (equipBox) equipBox->Init(player);
  if (freeEquipBox) freeEquipBox->Init(player);
  if (runeBox) runeBox->Init(player);
}

void ShopPage_Gacha::UpdateUserInfo(const Ref<UserInfo>& player) {
  ShopPageBase::UpdateUserInfo(player);
  // Just the player is replaced, without a new Init, so the rune box keeps its chosen level range.
  // The free box shows the new data at its next pass, within about a second.
  for (const Handle<ShopEquipGachaBoxBase>& box :
       {equipBox.As<ShopEquipGachaBoxBase>(), freeEquipBox.As<ShopEquipGachaBoxBase>()}) {
    if (box) box->user = player;
  }
  if (runeBox) runeBox->user = player;
  UpdatePrice();
}

// Tickets held change what a draw costs.
void ShopPage_Gacha::UpdatePrice() {
  ShopPageBase::UpdatePrice();
  if (equipBox) equipBox->UpdateBtns();
  if (runeBox) runeBox->UpdateUI();
}

// ---- The level ranges

void UIListItemSelectRuneGacha::Apply(const Ref<RuneGacha>& row) {
  UIListItem::Apply(row);
  title->SetText(Format("{0} ~ {1}", row->MinLevel, row->MaxLevel));
}

// Marks the starting row without raising onSelect; that signal comes from Select alone.
void RuneGachaSelector::Apply(const List<Ref<RuneGacha>>& rows, int selected) {
  list->Apply(rows);
  selectedIndex = selected;
  const List<Handle<UIListItemSelectRuneGacha>> shown = list->GetAllItems<UIListItemSelectRuneGacha>();
  for (int i = 0; i < shown.Count(); ++i) ShowIfBound(shown[i]->checkObj, i == selectedIndex);
}

void RuneGachaSelector::Select(const Handle<UIListItemSelectRuneGacha>& row) {
  const List<Handle<UIListItemSelectRuneGacha>> shown = list->GetAllItems<UIListItemSelectRuneGacha>();
  selectedIndex = shown.IndexOf(row);
  for (int i = 0; i < shown.Count(); ++i) ShowIfBound(shown[i]->checkObj, i == selectedIndex);
  if (row) onSelect(row->data);
}

Ref<RuneGacha> RuneGachaSelector::Selected() const { return list->GetDataList<Ref<RuneGacha>>().GetOr(selectedIndex); }
