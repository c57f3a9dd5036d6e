#include "battle/model/card_info.h"
#include "core/math_util.h"
#include "core/server_clock.h"
#include "core/services/cdn.h"
#include "core/text_util.h"
#include "data/client/game_server_client.h"
#include "data/client/outside/ad_manager.h"
#include "data/master/const_value.h"
#include "data/master/enchant_event.h"
#include "data/master/gacha_table.h"
#include "data/master/general_reward.h"
#include "data/master/master_card.h"
#include "data/master/master_dungeon_event.h"
#include "data/master/master_equipment.h"
#include "data/master/master_rune.h"
#include "data/master/record_helpers.h"
#include "data/master/reward_text.h"
#include "data/master/rules_host.h"
#include "data/player/battle_setting.h"
#include "data/player/noti_data.h"
#include "data/player/refusal_text.h"
#include "data/player/user_info.h"
#include "features/cards/book/card_book.h"
#include "features/cards/card_menu/card_menu.h"
#include "features/cards/myth/myth_card_menu.h"
#include "features/equipment/equipment_screens.h"
#include "features/gacha/gacha_event.h"
#include "features/gacha/gacha_screens.h"
#include "features/runes/rune_screens.h"
#include "platform/device/preferences.h"
#include "platform/widgets/label.h"
#include "platform/widgets/layouts.h"
#include "platform/widgets/sprite.h"
#include "ui/framework/rewards/tooltip.h"
#include "ui/framework/screen.h"
#include "ui/framework/stacking_request.h"
#include "ui/widgets/optional_widgets.h"

using ClientUtil::GetLocalStr;

namespace {

constexpr Color kWhite{1, 1, 1, 1};
constexpr Color kGreen{0, 1, 0, 1};
constexpr float kReadyCardGap = 0.33f;
constexpr float kHighlightDepth = 5;
constexpr float kWideButton = 150;
constexpr float kNarrowButton = 120;
constexpr float kButtonGap = 4;

bool IsSold(const std::string& currency) { return !Util::IsNullOrEmptyOrNone(currency); }

// The odds figure of one tier: the tier's name and its chance, each in their colour.
std::string TierLine(const std::string& nameColor, const std::string& name, const std::string& chanceColor,
                     double chance) {
  return Format("[{0}]{1}[-] [{2}]{3:0.00%}[-]", nameColor, name, chanceColor, chance);
}

// The largest raise that running events give to a tier of the diamond odds.
double CashBonus(int tier) {
  double best = 0;
  for (const Ref<EnchantEvent>& event : RulesHost::Get().GetCurrEvent()) {
    if (event->Action == Format("CashGacha{0}", tier) && event->Param1 == "Chance")
      best = std::max(best, event->Param2);
  }
  return best;
}

// The cards that the table shows around itself while a card gacha's page is open, and how it shows them.
std::pair<int, List<Ref<MasterCard>>> ReadyCards(const CardGachaShop& shop) {
  const auto ofTier = [](int tier) {
    return RowsWhere(Tables().MasterCard,
                     [tier](const MasterCard& card) { return card.isEnabled && card.Gachable && card.Tier == tier; });
  };
  const std::string& type = shop.ChanceType;
  int level = -1;
  List<Ref<MasterCard>> cards;
  if (type == "Myth") {
    level = 2, cards = ofTier(4);
  } else if (type == "Cash" || type == "LegendOnly" || type == "EventGacha" || type == "SelectionGacha") {
    level = 1, cards = ofTier(3);
  } else if (type == "Pickup") {
    level = 1;
    cards =
        RowsWhere(Tables().MasterCard, [&](const MasterCard& card) { return shop.PickupCardIDs.Contains(card.ID); });
  } else if (type == "Gold") {
    level = 0, cards = ofTier(2);
  } else if (type == "FriendPoint") {
    level = 0, cards = ofTier(1);
  }
  cards = Util::Randomize(cards).Where([&](const Ref<MasterCard>& card) {
    return (Util::IsNullOrEmptyOrNone(shop.Element) || card->Element == shop.Element) &&
           (Util::IsNullOrEmptyOrNone(shop.Category) || MasterCard::GetJobCategory(card->Job) == shop.Category);
  });
  return {level, cards};
}

}  // namespace

// ---- PricedButton

void PricedButton::Apply(const std::string& currencyType, int currencyAmount, bool discount) {
  amount->SetText(Format("{0:#,##0}", currencyAmount));
  amount->color = discount ? kGreen : kWhite;
  icon->SetSprite(currencyType);
}

// ---- Texts of the odds

List<float> GachaDetailMenu::GetChances(const std::string& chanceType, bool removeZeroChance) {
  return GachaShopPrice::GetChances(chanceType, removeZeroChance).Select([](double chance) {
    return static_cast<float>(chance);
  });
}

std::string GachaDetailMenu::GetTooltip(const std::string& chanceType) {
  const List<float> chances = GetChances(chanceType, false);
  float sum = 0;
  for (const float chance : chances) sum += chance;
  List<std::string> lines;
  for (int tier = 0; tier < chances.Count(); ++tier) {
    if (chances.Count() >= 5) {
      const bool noMyth = chances[4] <= 0;
      if ((noMyth && tier >= 4) || (!noMyth && chances[tier] <= 0)) continue;
    }
    const std::string color = GetTierColorHTML(tier).substr(0, 6);
    const bool raised = chanceType == "Cash" && CashBonus(tier) != 0;
    lines.Add(TierLine(color, GetLocalStr(Format("SCNDT_Tier{0}", tier)), raised ? "00FF00" : color,
                       sum > 0 ? chances[tier] / sum : 0));
  }
  return Text::Join(lines, ", ");
}

std::string GachaDetailMenu::GetPickupTooltipDesc(const CardGachaShop& shop) {
  if (shop.PickupCardIDs.Empty()) return "";
  std::string names;
  std::string grades;
  List<int> tiers;
  for (int i = 0; i < shop.PickupCardIDs.Count(); ++i) {
    const Ref<MasterCard> card = FindByID(Tables().MasterCard, shop.PickupCardIDs[i]);
    if (!card) continue;
    names += GetLocalStr(card->Name);
    if (i + 1 < shop.PickupCardIDs.Count()) names += "[" + GetTierColorHTML(card->Tier) + "],[-] ";
    tiers.Add(card->Tier);
  }
  for (int tier = 0; tier <= 2; ++tier) {
    if (tiers.Contains(tier)) grades += "\n" + GetLocalStr(Format("TOOLTIP_PICKUP_GACHA_GRADE{0}", tier)) + "\n";
  }
  return "\n\n" + FormatLocal("TOOLTIP_PICKUP_GACHA", names, grades);
}

std::string GachaDetailMenu::GetEquipGuaranteeTooltip() {
  double sum = 0;
  double top = 0;
  bool found = false;
  for (const auto& entry : MasterTable::Const()->EquipLegendGuaranteeTierChance) {
    const double chance = entry.GetOr("Chance");
    sum += chance;
    if (!found && static_cast<int>(entry.GetOr("Tier")) == 5) top = chance, found = true;
  }
  return FormatLocal("LEGEND_EQUIP_GUARANTEE_DESC", MasterTable::Const()->EquipLegendGuaranteeStandard,
                     sum > 0 ? top / sum : 0.0);
}

std::string GachaDetailMenu::NewDrawId() {
  return Format("{0:x8}{1:x8}", static_cast<unsigned>(Util::RandomInt()),
                static_cast<unsigned>(Util::GetServerTime().ticks & 0xffffffff));
}

void GachaDetailMenu::SetTooltip() {
  ShowIfBound(matchingBonusTooltip, false);
  std::string text = info->GetName() + "\n" + GetLocalStr("LABEL_CHANCE_BY_GRADE") + "\n";
  if (const auto shop = info.As<CardGachaShop>()) {
    text += GetTooltip(shop->ChanceType) + GetPickupTooltipDesc(*shop);
    if (shop->MatchingBonus && matchingBonusTooltip) {
      List<std::string> lines;
      for (const Ref<GachaBonus>& bonus : Tables().GachaBonus) {
        if (bonus->Tier + bonus->Count > 6 || bonus->Reward.Empty()) continue;
        lines.Add(FormatLocal("LEBEL_MATCHING_BONUS_ELT", GetTierColorHTML(bonus->Tier),
                              GetLocalStr(Format("SCNDT_Tier{0}", bonus->Tier)), bonus->Count,
                              GetLocalStr(bonus->Reward[0]->RewardType), bonus->Reward[0]->RewardValue));
      }
      matchingBonusTooltip->SetActive(true);
      matchingBonusTooltip->desc = FormatLocal("LEBEL_MATCHING_BONUS_DESC", Text::Join(lines, "\n"));
    }
    if (!shop->Tooltip.empty()) text += "\n\n" + shop->GetWords();
    text += "\n\n" + GetLocalStr("TOOLTIP_CARD_GACHA_CHANCE");
  } else if (info.As<RuneGacha>()) {
    text += GetTooltip(info->ChanceType);
  } else if (const auto equip = info.As<EquipGacha>()) {
    const List<float> chances = GetChances(equip->ChanceType, true);
    float sum = 0;
    for (const float chance : chances) sum += chance;
    for (int tier = 0; tier < chances.Count(); ++tier) {
      const std::string color = MasterEquipment::GetTierColorHTML(tier);
      if (tier > 0) text += "\n";
      text += TierLine(color, GetLocalStr(Format("TierName_Equipment_{0}", tier)), color,
                       sum > 0 ? chances[tier] / sum : 0);
    }
    text += "\n\n" + GetLocalStr("LABEL_CHANCE_BY_PARTS") + "\n" + equip->GetPartsChanceString("\n") + "\n\n" +
            GetLocalStr("TOOLTIP_EQUIP_GACHA_CHANCE");
  }
  tooltipBtn->desc = text;
}

// ---- Set-up

bool GachaDetailMenu::IsCard() const { return info.As<CardGachaShop>() != nullptr; }

void GachaDetailMenu::Init(const Ref<UserInfo>& player, const Ref<GachaShopPrice>& priced,
                           const Ref<GachaShopPrice>& free) {
  user = player;
  info = priced;
  freeInfo = free;
  title->SetText(info->GetName());
  const Ref<CardGachaShop> shop = info.As<CardGachaShop>();
  const bool runes = info.As<RuneGacha>() != nullptr;
  ShowIfBound(cardRoot, shop != nullptr);
  ShowIfBound(equipRoot, !shop && !runes);
  ShowIfBound(runeRoot, runes);
  if (bannerDesc) bannerDesc->SetText(shop && !shop->Tooltip.empty() ? shop->GetWords() : "");
  if (banner && !info->Img.empty()) ClientUtil::LoadTexture(ClientUtil::ReplaceCDN(info->Img), banner);

  ShowIfBound(dungenEventLabel, false);
  if (info->CurrencyType1 == "Cash") {
    const DateTime now = Util::GetServerTime();
    const Ref<MasterDungeonEvent> event = FindRow(Tables().MasterDungeonEvent, [&](const MasterDungeonEvent& row) {
      return row.BeginDate.ToServerTime() <= now && now < row.EndDate.ToServerTime();
    });
    if (event && event->TokenPerGachaCash > 0 && dungenEventLabel) {
      dungenEventLabel->SetActive(true);
      dungenEventLabel->SetText(FormatLocal("FORM_GET_BY_EVENT", GetLocalStr(event->GetTokenNameKey())));
    }
  }
  const char* prefix = shop ? "CARD_GACHA_" : "RUNE_GACHA_";
  singleBtnName->SetText(GetLocalStr(std::string(prefix) + "SINGLE_NAME"));
  multiBtnName->SetText(GetLocalStr(std::string(prefix) + "MULTI_NAME"));
  multi100BtnName->SetText(GetLocalStr(std::string(prefix) + "MULTI100_NAME"));
  singleBtn->SetActive(IsSold(info->CurrencyType1));
  multiBtn->SetActive(IsSold(info->CurrencyType10));
  multi100Btn->SetActive(IsSold(info->CurrencyType100));
  freeBtn->SetActive(freeInfo != nullptr);
  for (const auto& group :
       {avoidOverlapGroup, guaranteeGroup, mythGuaranteeGroup, equipGuaranteeGroup, runeGuaranteeGroup}) {
    ShowIfBound(group, false);
  }

  if (shop) {
    Request(New<CameraBlurRequest>(false));
    Request(New<HighlightCameraRequest>(true, "MainCardTableHighlight", kHighlightDepth));
    if (shop->ChanceType == "Myth") {
      ShowIfBound(mythGuaranteeGroup, true);
    } else if (shop->LegendGuarentee || !shop->PickupCardIDs.Empty()) {
      ShowIfBound(avoidOverlapGroup, true);
      ShowIfBound(guaranteeGroup, true);
      guaranteeTooltip->TOOLTIP_STRING =
          shop->LegendGuarentee ? "LEGEND_GUARANTEE_DESC" : "LEGEND_GUARANTEE_PICKUP_DESC";
      avoidOverlapTooltip->TOOLTIP_STRING =
          shop->LegendGuarentee ? "NEW_LEGEND_GUARANTEE_DESC_2" : "PICKUP_LEGEND_GUARANTEE_DESC";
    }
    if (!shop->ShowDefault) {
      showEvent = RulesHost::Get().GetCurrEvent().Find([&](const Ref<EnchantEvent>& event) {
        return event->Action == "ShowGacha" && static_cast<int>(event->Param2) == shop->ID;
      });
    }
    const auto [level, cards] = ReadyCards(*shop);
    if (level < 0) {
      SendToFather(EPopupMsg::ShowGachaReadyEff, {-1});
    } else {
      SendToFather(EPopupMsg::ShowGachaReadyEff, {level, Value(cards)});
    }
  } else if (const auto equip = info.As<EquipGacha>(); equip && equip->LegendGuarantee) {
    ShowIfBound(equipGuaranteeGroup, true);
    if (equipGuaranteeTooltip) equipGuaranteeTooltip->desc = GetEquipGuaranteeTooltip();
  } else if (const auto rune = info.As<RuneGacha>(); rune && rune->LegendGuarantee) {
    ShowIfBound(runeGuaranteeGroup, true);
    if (runeGuaranteeTooltip) {
      runeGuaranteeTooltip->desc =
          FormatLocal("LEGEND_RUNE_GUARANTEE_DESC", MasterTable::Const()->RuneLegendGuaranteeStandard);
    }
  }
  UpdateUserInfo();
  UpdateButton();
  SetTooltip();
  LayOutButtons();
}

void GachaDetailMenu::LayOutButtons() {
  // Two buttons stand wide; more share the row at a narrower width.
  const int shown = gachaButtons.Count([](const Handle<Widget>& button) { return button->GetNode()->IsActive(); });
  const float width = shown <= 2 ? kWideButton : kNarrowButton;
  for (const Handle<Widget>& button : gachaButtons) button->SetWidth(width);
  if (btnGrid) {
    if (const auto grid = btnGrid.As<Grid>()) grid->cellWidth = width + kButtonGap;
  }
  if (guaranteeRoot) guaranteeRoot->SetWidth(std::max(shown, 2) * width + kButtonGap * shown - kButtonGap);
  if (btnGrid) btnGrid->Reposition();
}

void GachaDetailMenu::OnEnable() {
  if (user && freeBtn && freeBtn->IsActive()) StartRoutine(UpdateByTime(), "UpdateByTime");
}

// ---- Refreshing

void GachaDetailMenu::UpdateButton() {
  const auto apply = [this](const Handle<PricedButton>& button, GachaType type) {
    const std::string own = info->GetGachaCurrencyType(type);
    button->SetActive(IsSold(own));
    if (!IsSold(own)) return;
    const List<Ref<GeneralReward>> price = user->GetGachaPrice(info, type);
    if (price.Empty()) return;
    button->Apply(price[0]->RewardType, price[0]->RewardValue, price.Count() > 1 || price[0]->RewardType != own);
  };
  apply(singleBtn, GachaType::Single);
  apply(multiBtn, GachaType::Multi);
  apply(multi100Btn, GachaType::Multi100);
}

void GachaDetailMenu::SetGuaranteeUI(int avoid, int avoidGoal, int count, int goal) {
  ShowIfBound(avoidOverlapGroup, avoidGoal > 0);
  ShowIfBound(avoidOverlapFull, avoid >= avoidGoal);
  avoidOverlapCountLabel->SetText(avoid < avoidGoal ? Format("{0}/{1}", avoid, avoidGoal) : "MAX");
  guaranteeCountLabel->SetText(Format("{0} / {1}", count, goal));
  guaranteeGauge->SetValue(goal > 0 ? static_cast<float>(count) / goal : 0, false);
}

void GachaDetailMenu::RefreshGuarantees() {
  ShowIfBound(pickupGuarantee, false);
  const ConstValue& rules = *MasterTable::Const();
  if (const auto equip = info.As<EquipGacha>()) {
    if (!equip->LegendGuarantee) return;
    equipGuaranteeLabel->SetText(
        Format("{0} / {1}", user->EquipLegendGuaranteeCount, rules.EquipLegendGuaranteeStandard));
    equipGuaranteeGauge->SetValue(
        static_cast<float>(user->EquipLegendGuaranteeCount) / std::max(rules.EquipLegendGuaranteeStandard, 1), false);
    return;
  }
  if (const auto rune = info.As<RuneGacha>()) {
    if (!rune->LegendGuarantee) return;
    runeGuaranteeLabel->SetText(Format("{0} / {1}", user->RuneLegendGuaranteeCount, rules.RuneLegendGuaranteeStandard));
    runeGuaranteeGauge->SetValue(
        static_cast<float>(user->RuneLegendGuaranteeCount) / std::max(rules.RuneLegendGuaranteeStandard, 1), false);
    return;
  }
  const Ref<CardGachaShop> shop = info.As<CardGachaShop>();
  if (mythGuaranteeGroup && mythGuaranteeGroup->IsActive()) {
    const int counter = user->MythGachaCounter;
    const int goal = std::max(rules.MaxMythGachaCounter, 1);
    const float share = std::min(static_cast<float>(counter) / goal, 1.0f);
    mythCounter->SetText(Format("{0} / {1}", counter, goal));
    mythCounterGauge->SetValue(share, false);
    mythSelectorBtn->SetInteractable(share >= 1);
    ShowIfBound(mythSummonNoti, counter >= goal);
    mythSummonNotiNum->SetText(ToText(std::min(counter / goal, 99)));
  } else if (shop->LegendGuarentee) {
    SetGuaranteeUI(user->LegendAvoidOverlapCount, user->TargetLegendAvoidOverlapCount, user->LegendGuaranteeCount,
                   shop->LegendGuaranteeGoal());
  } else if (!shop->PickupCardIDs.Empty()) {
    ShowIfBound(pickupGuarantee,
                rules.PickupGuarenteeStandard > 0 && user->PickupGuaranteeCount >= rules.PickupGuarenteeStandard);
    SetGuaranteeUI(user->PickupAvoidOverlapCount, rules.MaxPickupAvoidOverlapCount, user->LegendGuaranteeCountForPickup,
                   rules.LegendGuarenteeStandardForPickup);
  }
}

void GachaDetailMenu::UpdateUserInfo() {
  if (IsActiveInScene()) {
    StopRoutine("UpdateByTime");
    if (freeBtn->IsActive()) StartRoutine(UpdateByTime(), "UpdateByTime");
  }
  RefreshGuarantees();
  if (!IsCard()) return;
  // A running event that adds a hero to this gacha's draws.
  const List<Ref<EnchantEvent>> adding = EnchantEvent::GetAddToGachaEvent(info);
  if (addCardEvent) {
    if (adding.Empty()) {
      addCardEvent->SetActive(false);
    } else {
      if (addCardEvent->eventInfo != adding[0]) addCardEvent->Init(user, adding[0]);
      addCardEvent->UserInfoUpdated();
    }
  }
  if (!addToGachaEventTag) return;
  addToGachaEventTag->SetActive(!adding.Empty());
  if (adding.Empty() || !addToGachaEventDesc) return;
  const Ref<MasterCard> card = FindByID(Tables().MasterCard, adding[0]->Param.GetOr("MasterCardID").To<int>());
  addToGachaEventDesc->SetText(card ? FormatLocal("LABEL_GACHABLE_CARD", GetLocalStr(card->Name)) : "");
}

DateTime GachaDetailMenu::LastFreeDate() const {
  if (info.As<EquipGacha>()) return user->EquipFreeGachaDate;
  if (info.As<RuneGacha>()) return user->RuneFreeGachaDate;
  return info->ChanceType == "Myth" ? user->LastFreeMythGachaDate : user->LastFreeGachaDate;
}

Routine GachaDetailMenu::UpdateByTime() {
  if (freeBtn->IsActive()) {
    if (freeBtnIcon) freeBtnIcon->SetSprite(user->GetMembershipBonusIcon("button_icon_8"));
    remainFreeCount = freeInfo->GetRemainFreeGachaCount(user);
    // Free draws beyond the day's own come with a membership, and say so.
    if (freeBtnIcon && IsCard() && info->ChanceType != "Myth" && !user->IsDoubleMember() &&
        remainFreeCount > freeInfo->DayLimit) {
      freeBtnIcon->SetSprite("SummonClub");
    }
    freeBtn->SetInteractable(remainFreeCount > 0);
    freeBtnName->SetText(remainFreeCount < 2 ? singleBtnName->GetText()
                         : IsCard()          ? FormatLocal("CODE_SUMMON_COUNT_MULTI", remainFreeCount)
                                             : FormatLocal("CODE_SUMMON_EQUIPMENT_COUNT", remainFreeCount));
    ShowIfBound(freeNoti, remainFreeCount > 0);
    freeNotiLabel->SetText(ToText(remainFreeCount));
    ShowIfBound(freeTimer, remainFreeCount <= 0);
  }
  ShowIfBound(remainTimer, showEvent != nullptr);
  while (true) {
    const DateTime now = Util::GetServerTime();
    if (freeBtn->IsActive() && !freeBtn->IsInteractable()) {
      const TimeSpan left = UserInfo::GetNextFreeGachaTime(LastFreeDate()) - now;
      ShowIfBound(freeTimer, left.TotalSeconds() > 0);
      freeTimer->SetText(ClientUtil::GetRemainTimeStr(left, false, true));
      if (left.TotalSeconds() <= 0) {
        freeBtn->SetInteractable(true);
        ShowIfBound(freeNoti, true);
      }
    }
    if (showEvent) {
      const TimeSpan left = showEvent->GetRealEndDate(now).ToServerTime() - now;
      if (left.TotalMilliseconds() < 0) ReqClose();
      remainTimer->SetText(ClientUtil::GetRemainTimeStr(left, false, true));
    }
    co_await Seconds(1);
  }
}

// ---- Drawing

bool GachaDetailMenu::IsInvenMax(GachaType type) {
  const int added = type == GachaType::Single ? 1 : 10;
  const int cap = MasterTable::Const()->EquipmentMaxCount;
  if (info.As<RuneGacha>() && user->allRunes.Count() + added > cap) {
    SendToFather(EPopupMsg::RequireToastMsg, {GetLocalStr("MAX_RUNE_COUNT")});
    return true;
  }
  if (info.As<EquipGacha>() && user->allEquipItems.Count() + added > cap) {
    SendToFather(EPopupMsg::RequireToastMsg, {GetLocalStr("MAX_EQUIP_COUNT")});
    return true;
  }
  return false;
}

void GachaDetailMenu::OnGacha(GachaType type, bool skipYesNoPop) {
  if (IsInvenMax(type)) return;
  const List<Ref<GeneralReward>> price = user->GetGachaPrice(info, type);
  if (price.Empty()) return;
  ShortagePrompt prompt{.listener = Handle<GachaDetailMenu>(this).Lock(), .fromGacha = true};
  prompt.sortingOrder = prompt.depth = prompt.layer = kUnchanged;
  if (!user->OnUsing(price[0]->RewardType, price[0]->RewardValue, prompt)) return;
  if (skipYesNoPop || price[0]->RewardType != "Cash" || MasterTable::Const()->SkipConfirmGacha) {
    return Gacha(info, type);
  }
  const Handle<Label>& caption = type == GachaType::Single  ? singleBtnName
                                 : type == GachaType::Multi ? multiBtnName
                                                            : multi100BtnName;
  std::string question = FormatLocal("BUY_CONFIRM", info->GetName() + " (" + caption->GetText() + ")");
  if (price.Count() > 1) {
    question += "\n\n" + FormatLocal("CODE_PRICE", Text::Join(price.Select([](const Ref<GeneralReward>& entry) {
                                       return ClientUtil::GetRewardName(entry, true);
                                     }),
                                                              " + "));
  }
  ClientUtil::ShowYesNoPopupBox(question, this, BindWeak([this, type] { Gacha(info, type); }));
}

void GachaDetailMenu::Gacha(const Ref<GachaShopPrice>& target, GachaType type) {
  if (target.As<RuneGacha>()) return Gacha_Items(target, type, true);
  if (target.As<EquipGacha>()) return Gacha_Items(target, type, false);
  Gacha_Card(target, type);
}

Dict GachaDetailMenu::DrawParams(const char* idKey, const Ref<GachaShopPrice>& target, GachaType type) {
  // Each press is a draw of its own; a repeat of the same press after a lost answer names it again and is answered
  // from the first, neither charged nor drawn twice.
  lastDrawId = NewDrawId();
  return {{idKey, target->ID}, {"GachaType", EnumName(type)}, {"DrawID", lastDrawId}};
}

void GachaDetailMenu::Gacha_Card(const Ref<GachaShopPrice>& target, GachaType type) {
  oldOpenedStoryData = user->NotiData ? user->NotiData->NewOpenedStoryDungeon : List<int>{};
  const Ref<CardGachaShop> shop = target.As<CardGachaShop>();
  const Dict params = DrawParams("GachaShopID", target, type);
  const bool asList = type == GachaType::Multi100;
  const auto fill = [this, shop, type, params, asList](Handle<ScenePopupController> view) {
    const Handle<CardGachaGetView> reveal = view.As<CardGachaGetView>();
    const Handle<CardGachaGetListView> list = view.As<CardGachaGetListView>();
    if (asList) {
      list->Init(user, shop, type);
    } else {
      reveal->Init(user, shop, type);
    }
    user->CallCloudFunction("BuyGacha", params, BindWeak([this, view, reveal, list](const CloudResult& result) {
                              if (!view) return;
                              if (!result.Succeeded()) {
                                if (reveal) ShowIfBound(reveal->closeGroup, true);
                                if (list) ShowIfBound(list->closeGroup, true);
                                view->Close();
                                SendToFather(EPopupMsg::RequireToastMsg, {RefusalText(result)});
                                SendToFather(EPopupMsg::EmersiveOff);
                                return;
                              }
                              const Dict& reply = result.reply;
                              const List<Value> reasons =
                                  reply.GetOr("Reason").IsList() ? reply.GetOr("Reason").AsList() : List<Value>{};
                              List<Ref<GachaCardInfo>> cards;
                              const List<Ref<CardInfo>> drawn = GameServerClient::ConvertObjListToClassList<CardInfo>(
                                  reply.GetOr("Cards").IsList() ? reply.GetOr("Cards").AsList() : List<Value>{});
                              for (int i = 0; i < drawn.Count(); ++i) {
                                drawn[i]->UpdateBasicInfo(0, false);
                                const auto one = New<GachaCardInfo>();
                                one->ci = drawn[i];
                                one->user = user;
                                one->reason = i < reasons.Count() ? reasons[i].ToString() : "";
                                cards.Add(one);
                              }
                              const auto listOf = [&reply](const char* key) {
                                return reply.GetOr(key).IsList() ? reply.GetOr(key).AsList() : List<Value>{};
                              };
                              std::optional<List<Value>> eventPieces;
                              if (reply.GetOr("EventCardPieces").IsList()) eventPieces = listOf("EventCardPieces");
                              if (reveal) {
                                reveal->tellable = reply.GetOr("Tellable").To<bool>();
                                reveal->Apply(cards, reply.GetOr("MatchingBonus").To<bool>(), listOf("CardPieces"),
                                              listOf("Rewards"), eventPieces);
                              } else {
                                list->Apply(cards, listOf("CardPieces"), listOf("Rewards"), eventPieces);
                              }
                            }));
  };
  ClientUtil::LoadScene<ScenePopupController>(asList ? "GachaGetListView" : "GachaGetView", BindWeak(fill), this);
}

void GachaDetailMenu::Gacha_Items(const Ref<GachaShopPrice>& target, GachaType type, bool runes) {
  SendToFather(EPopupMsg::WaitBoxOff);
  const Dict params = DrawParams("GachaID", target, type);
  const auto fill = [this, target, type, params, runes](Handle<ItemGachaGetView> view) {
    view->Init(user, target, type);
    user->CallCloudFunction(runes ? "BuyRuneGacha" : "BuyEquipGacha", params,
                            BindWeak([this, view](const CloudResult& result) {
                              if (!view) return;
                              if (!result.Succeeded()) {
                                ShowIfBound(view->closeGroup, true);
                                view->Close();
                                SendToFather(EPopupMsg::RequireToastMsg, {RefusalText(result)});
                                SendToFather(EPopupMsg::EmersiveOff);
                                return;
                              }
                              const Value rewards = result.reply.GetOr("Rewards");
                              view->SetRewards(rewards.IsList() ? rewards.AsList() : List<Value>{});
                            }));
  };
  ClientUtil::LoadScene<ItemGachaGetView>(runes ? "RuneGachaGetView" : "EquipGachaGetView", BindWeak(fill), this);
}

void GachaDetailMenu::GachaFree() {
  if (!freeInfo) return;
  remainFreeCount = freeInfo->GetRemainFreeGachaCount(user);
  const GachaType type = remainFreeCount > 9 ? GachaType::Multi : GachaType::Single;
  if (IsInvenMax(type)) return;
  // The day's own free draws come with an advert, drawn when it has been watched (at once where the game has no adverts
  // to show); whichever way the draw comes, the server's count of the day holds it.
  const bool dayDraw = remainFreeCount <= freeInfo->DayLimit;
  if (dayDraw && !user->IsDoubleMember()) {
    AdManager::Instance().ShowAd("FreeGacha_" + info->ChanceType, BindWeak([this, type] { Gacha(freeInfo, type); }));
    return;
  }
  Gacha(freeInfo, type);
  if (dayDraw) SendToFather(EPopupMsg::ShowAdRemovedToast, {"FreeGacha_" + info->ChanceType});
}

// ---- Other controls

void GachaDetailMenu::ShowChancePopup() {
  if (const auto shop = info.As<CardGachaShop>()) {
    ClientUtil::LoadScene<GachaChancePopup>(
        "CardGachaChancePopup", [shop](Handle<GachaChancePopup> popup) { popup->Apply(shop); }, this);
  } else if (const auto equip = info.As<EquipGacha>()) {
    ClientUtil::LoadScene<GachaChancePopup>(
        "EquipGachaChancePopup", [equip](Handle<GachaChancePopup> popup) { popup->ApplyEquip(equip); }, this);
  } else if (const auto rune = info.As<RuneGacha>()) {
    ClientUtil::LoadScene<RuneChancePopup>(
        "RuneChancePopup", [rune](Handle<RuneChancePopup> popup) { popup->ApplyRuneChance(rune); }, this);
  }
}

void GachaDetailMenu::ShowGachaItemList() {
  if (const auto rune = info.As<RuneGacha>()) {
    const List<Ref<MasterRune>> runes = RowsWhere(Tables().MasterRune, [&](const MasterRune& row) {
      return row.Gachable && row.ReqLv >= rune->MinLevel && row.ReqLv <= rune->MaxLevel;
    });
    const std::string name = info->GetName();
    const Ref<UserInfo> player = user;
    ClientUtil::LoadScene<RuneBook>(
        "RuneBook",
        [runes, name, player](Handle<RuneBook> book) {
          book->Apply(runes);
          if (book->title) book->title->SetText(name);
          // In the look of the deck last chosen on the home screen.
          const auto& decks = player->BattleSetting;
          const int deck = Preferences::GetInt("CACHED_BATTLE_SETTING_INDEX", 0);
          if (!decks.Empty()) book->ApplyUISkin(decks.GetOr(deck, decks.First())->UISkinID);
        },
        this);
  } else if (const auto equip = info.As<EquipGacha>()) {
    List<int> tiers;
    for (const Ref<GachaChance>& row : Tables().GachaChance) {
      if (row->Type == equip->ChanceType && row->Chance > 0) tiers.Add(row->Tier);
    }
    const List<Ref<MasterEquipment>> items = RowsWhere(
        Tables().MasterEquipment, [&](const MasterEquipment& row) { return row.Gachable && tiers.Contains(row.Tier); });
    const Ref<UserInfo> player = user;
    const std::string name = info->GetName();
    ClientUtil::LoadScene<EquipBook>(
        "EquipBook",
        [player, items, name](Handle<EquipBook> book) {
          book->Apply(player, items);
          if (book->title) book->title->SetText(name);
        },
        this);
  } else if (const auto shop = info.As<CardGachaShop>()) {
    ShowCardList(shop);
  }
}

// The heroes of a card gacha: a myth gacha's heroes in the myth card screen, the featured heroes in the card screen,
// the others in the codex of that gacha.
void GachaDetailMenu::ShowCardList(const Ref<CardGachaShop>& shop) {
  const Ref<UserInfo> player = user;
  const Handle<Node> from = showGachaListBtn ? showGachaListBtn->GetNode() : GetNode();
  if (shop->ChanceType == "Myth") {
    List<Ref<CardInfo>> cards;
    for (const Ref<MasterCard>& master : Tables().MasterCard) {
      if (!master || !master->Gachable || master->Tier != MYTH_TIER) continue;
      cards.Add(CardInfo::CreateMockCardInfo(-1 - cards.Count(), master->ID, -1, -1, true, true, 0, -1, true));
    }
    if (cards.Empty()) return;
    ClientUtil::LoadScene<MythCardMenu>(
        "MythCardMenu",
        [player, cards, from](Handle<MythCardMenu> menu) {
          menu->user = player;
          menu->Open(cards, cards[0], from, {}, 0.01f);
          menu->ShowBackground();
        },
        this);
  } else if (!shop->PickupCardIDs.Empty()) {
    List<Ref<CardInfo>> cards;
    for (const int id : shop->PickupCardIDs) {
      cards.Add(CardInfo::CreateMockCardInfo(-1 - cards.Count(), id, -1, -1, true, false, 0, -1, true));
    }
    ClientUtil::LoadScene<CardMenu>(
        "CardMenu",
        [player, cards, from](Handle<CardMenu> menu) {
          menu->showHaveUI = true;
          menu->Open(player, cards, from, std::make_shared<Dict>(), {}, 0.01f);
        },
        this);
  } else {
    ClientUtil::LoadScene<CardBook>(
        "CardBook", [player, shop](Handle<CardBook> book) { book->Init(player, shop, {}); }, this);
  }
}

// A myth hero of the player's choice for a full myth counter.
void GachaDetailMenu::ShowMythCardSelector() {
  const List<Ref<MasterCard>> candidates = Tables().MasterCard.Where(
      [](const Ref<MasterCard>& card) { return card && card->Gachable && card->Tier == MYTH_TIER; });
  ClientUtil::LoadScene<MythCardSelector>(
      "MythCardSelector", BindWeak([this, candidates](Handle<MythCardSelector> selector) {
        selector->Init(candidates, BindWeak([this, selector](int id) { ClaimMythCard(selector, id); }), {}, -1);
      }),
      this);
}

void GachaDetailMenu::ClaimMythCard(const Handle<MythCardSelector>& selector, int id) {
  const Ref<MasterCard> card = Tables().MasterCard.GetOr(id);
  if (!card) return;
  ClientUtil::ShowYesNoPopupBox(
      GetLocalStr("CONFIRM_CLAIM_MYTH_CARD", false, card->GetName()), this, BindWeak([this, selector, id] {
        SendToFather(EPopupMsg::WaitBoxOn);
        user->CallCloudFunction(
            "ClaimMythCard", {{"ID", id}}, BindWeak([this, selector](const CloudResult& result) {
              SendToFather(EPopupMsg::WaitBoxOff);
              if (!result.Succeeded()) {
                return SendToFather(EPopupMsg::RequireToastMsg, {RefusalText(result)});
              }
              if (selector) selector->Close();
              const Value rewards = result.reply.GetOr("Rewards");
              StartRoutine(ClientUtil::ShowRewardPopup(this, rewards.IsList() ? rewards.AsList() : List<Value>{}));
              Send(EPopupMsg::NewUserInfoReceived, {user});
            }));
      }));
}

void GachaDetailMenu::ShowNextGachaReadyCard() {
  const float now = FrameClock::RealNow();
  if (now - lastShowNextGachaReadyCard < kReadyCardGap) return;
  lastShowNextGachaReadyCard = now;
  SendToFather(EPopupMsg::ShowNextGachaReadyCard);
}

// ---- Messages

void GachaDetailMenu::Close() {
  ScenePopupController::Close();
  SendToFather(EPopupMsg::HideGachaReadyEff, {true});
}

void GachaDetailMenu::OnMessage(const Ref<IPopup>& sender, EPopupMsg msg, const List<Value>& param) {
  const std::string name = sender ? sender->GetName() : "";
  const bool cardView = name == "GachaGetView" || name == "GachaGetListView";
  const bool covering = cardView || name == "EquipGachaGetView" || name == "RuneGachaGetView" || name == "ShopMenu";
  if (covering && msg == EPopupMsg::Opened) {
    customClose = true;
    GetNode()->SetActive(false);
    if (cardView) SendToFather(EPopupMsg::HideGachaReadyEff);
  } else if (covering && msg == EPopupMsg::Closed && !isGachaAgain) {
    customClose = false;
    const bool othersOpen = name == "ShopMenu" && GetPopups().Any([&](const Handle<IPopup>& popup) {
      const std::string other = popup->GetName();
      return other != "CashChargingStation" && other != "ShopMenu";
    });
    if (!othersOpen) GetNode()->SetActive(true);
    if (cardView) SendToFather(EPopupMsg::ShowGachaReadyEff);
  } else if (covering && msg == EPopupMsg::Closed && name != "ShopMenu") {
    isGachaAgain = false;
  }
  if (name == "MythCardSelector" && father) {
    if (msg == EPopupMsg::Opened) SendToFather(EPopupMsg::EmersiveOn);
    if (msg == EPopupMsg::Closed) SendToFather(EPopupMsg::EmersiveOff);
  }
  if (name == "RuneBook" || name == "CardBook" || name == "EquipBook") {
    if (msg == EPopupMsg::Opened) {
      GetNode()->SetActive(false);
      SendToFather(EPopupMsg::ShowGachaBroadcaster, {false});
    } else if (msg == EPopupMsg::Closed) {
      GetNode()->SetActive(true);
      SendToFather(EPopupMsg::ShowGachaBroadcaster, {true});
    }
  }
  ScenePopupController::OnMessage(sender, msg, param);

  if (name == "GachaGetListView" || (name == "GachaGetView" && msg == EPopupMsg::Closed)) {
    const List<int> opened = user->NotiData ? user->NotiData->NewOpenedStoryDungeon : List<int>{};
    if (opened.Any([&](int id) { return !oldOpenedStoryData.Contains(id); })) {
      SendToFather(EPopupMsg::NewStoryDungeonOpened);
    }
    SendToFather(EPopupMsg::NewUserInfoReceived);
  }
  switch (msg) {
    case EPopupMsg::UserInfoUpdated:
      UpdateUserInfo();
      UpdateButton();
      break;
    case EPopupMsg::GachaAgain:
    case EPopupMsg::EquipGachaAgain:
    case EPopupMsg::RuneGachaAgain:
      OnGacha(param.GetOr(0, 0).As<GachaType>(), true);
      isGachaAgain = true;
      break;
    case EPopupMsg::FreeGachaAgain:
      GachaFree();
      isGachaAgain = true;
      break;
    default: break;
  }
}
