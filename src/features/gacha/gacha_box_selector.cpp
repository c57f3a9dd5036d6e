/*
 * Dresses summon boxes by what is running now, in two separate kinds. GachaBoxSelector looks on
 * each enable for an event of its chanceType, fetches the background, fills in the description and
 * colours, and lets FinishEvent put the normal look back at the end. UIListItemSelectionGachaBox
 * is a list row for one of the player's selection gachas: Apply fills it from the entry,
 * UpdateTimer counts down and hides it, and SelectionGacha opens the menu with its shop and index.
 * Both go by server time, and their picture callbacks first check that the box still exists.
 */
#include "core/colors.h"
#include "core/server_clock.h"
#include "core/services/app_util.h"
#include "core/services/cdn.h"
#include "core/services/textures.h"
#include "core/time_text.h"
#include "data/master/enchant_event.h"
#include "data/master/general_reward.h"
#include "data/master/master_card.h"
#include "data/master/master_dungeon_event.h"
#include "data/master/record_helpers.h"
#include "data/master/reward_text.h"
#include "data/master/rules_host.h"
#include "data/player/event_records.h"
#include "data/player/user_info.h"
#include "features/gacha/gacha_menu.h"
#include "features/gacha/selection_gacha.h"
#include "ui/widgets/optional_widgets.h"

using ClientUtil::GetLocalStr;

// ---- GachaBoxSelector

namespace {

// "#" and the value read as an HTML colour (three, four, six or eight hexadecimal digits), or nothing.
std::optional<Color> HtmlColour(const Value& value) {
  return value.IsNone() ? std::nullopt : Color::TryParse("#" + value.ToString());
}

}  // namespace

// The four values fill the places in the event's own text: names, one reward, the merged rewards
// and the end date. Places that an action does not supply stay empty; the end is set whatever the
// action.
List<std::string> GachaBoxSelector::DescArguments(const EnchantEvent& event, DateTime now) {
  List<std::string> values{"", "", "", ""};
  const Dict& param = event.Param;
  if (event.Action == "NewCardReward" && param.Contains("MasterCardIDs") && param.Contains("RewardType") &&
      param.Contains("RewardValue")) {
    const List<Value> ids = param["MasterCardIDs"].IsList() ? param["MasterCardIDs"].AsList() : List<Value>{};
    List<std::string> names;
    // Walking the card table gives the names in the table's order, not the list's, and passes over
    // IDs that have no card.
    for (const Ref<MasterCard>& card : Tables().MasterCard) {
      if (card && ids.Any([&](const Value& id) { return id.IsNumber() && id.As<int>() == card->ID; }))
        names.Add(GetLocalStr(card->Name));
    }
    values[0] = Text::Join(names, ", ");
    // A value that cannot be read as a whole number becomes a reward of 0.
    const auto reward = New<GeneralReward>(param["RewardType"].ToString(),
                                           Text::TryParseInt(param["RewardValue"].ToString()).value_or(0));
    values[1] = ClientUtil::GetRewardName(reward, true);
    // The same reward goes in once for each listed ID before merging, so three IDs and a value of
    // 100 merge three rewards of 100.
    List<Ref<GeneralReward>> each;
    for (int i = 0; i < ids.Count(); ++i) each.Add(reward);
    values[2] = ClientUtil::GetRewardsInfoStr(GeneralReward::GetMergedRewards(each), false);
  } else if (event.Action == "AddToGachaList" && param.Contains("MasterCardID")) {
    const Value id = param["MasterCardID"];
    const Ref<MasterCard> card = id.IsNumber() ? FindByID(Tables().MasterCard, id.As<int>()) : nullptr;
    values[0] = card ? GetLocalStr(card->Name) : "";
  }
  const DateTime end = event.GetRealEndDate(now).ToServerTime();
  values[3] =
      FormatLocal("Date_String_Format_0", end.Year(), end.Month(), end.Day(), end.Hour(), end.Minute(), end.Second());
  return values;
}

void GachaBoxSelector::ShowEvent(bool shown) {
  normalObj->SetActive(!shown);
  eventObj->SetActive(shown);
}

void GachaBoxSelector::OnEnable() {
  // The first event that matches wins. Contains demands the key itself, so an event without
  // ChanceType never matches, whatever text its missing value turns into.
  eventInfo = RulesHost::Get().GetCurrEvent().Find([&](const Ref<EnchantEvent>& event) {
    return (event->Action == "AddToGachaList" || event->Action == "NewCardReward") &&
           event->Param.GetOr("ChanceType").ToString() == chanceType && event->Param.Contains("ChanceType");
  });
  if (!eventInfo || !eventInfo->Param.Contains("Background")) return ShowEvent(false);
  const Dict& param = eventInfo->Param;
  const Handle<GachaBoxSelector> self = this;
  StartRoutine(ClientUtil::LoadTexture(
      ClientUtil::ReplaceCDN(param["Background"].ToString()),
      [self](const Ref<Texture>& texture) {
        if (!self) return;
        if (texture) self->eventBackground->SetTexture(texture);
        // The look is chosen when the load answers, and a null texture selects the normal one.
        self->ShowEvent(bool(texture));
      },
      FilterMode::Bilinear));
  const DateTime now = Util::GetServerTime();
  eventDesc->SetActive(param.Contains("Desc"));
  if (param.Contains("Desc")) {
    const List<std::string> values = DescArguments(*eventInfo, now);
    eventDesc->SetText(FormatLocal(param["Desc"].ToString(), values[0], values[1], values[2], values[3]));
  }
  // A missing or unreadable colour leaves the one the widget has.
  if (const auto colour = HtmlColour(param.GetOr("TitleColor"))) title->gradientBottom = *colour;
  if (const auto colour = HtmlColour(param.GetOr("BtnColor1")); colour && btn1) btn1->color = *colour;
  if (const auto colour = HtmlColour(param.GetOr("BtnColor9")); colour && btn9) btn9->color = *colour;
  if (const auto colour = HtmlColour(param.GetOr("BtnColorQ")); colour && btnQ) btnQ->color = *colour;
  StartRoutine(FinishEvent(eventInfo->GetRealEndDate(now).ToServerTime()), "FinishEvent");
}

// Server time is checked every frame; an end already past switches back at once.
Routine GachaBoxSelector::FinishEvent(DateTime end) {
  while (end > Util::GetServerTime()) co_await NextFrame();
  ShowEvent(false);
}

// ---- UIListItemSelectionGachaBox

void UIListItemSelectionGachaBox::Apply(const Ref<SelectionGachaInfo>& entry) {
  UIListItem::Apply(entry);
  gachaExtraInfo = entry->GetMasterData();
  const Ref<MasterSelectionGachaExtraInfo>& extra = gachaExtraInfo;
  // Without extra data there is no shop row, and UpdateTimer goes on waiting while info is null.
  info = extra ? FindByID(Tables().CardGachaShop, extra->CardGachaShopID) : nullptr;
  gachaIdx = _userInfo ? _userInfo->SelectionGachaList.IndexOf(entry) : -1;
  title->SetText(info ? info->GetName() : "");
  notiStr->SetText(extra ? extra->GetNotiTitle() : std::string());
  // The gacha's own picture takes the place of the default character once it has come.
  if (!extra || extra->Img.empty() || !image || !IsActiveInScene()) {
    ShowIfBound(charRoot, true);
  } else {
    const Handle<UIListItemSelectionGachaBox> self = this;
    StartRoutine(ClientUtil::LoadTexture(
        ClientUtil::ReplaceCDN(extra->Img),
        [self](const Ref<Texture>& texture) {
          if (!self || !texture) return;
          self->image->SetTexture(texture);
          ShowIfBound(self->charRoot, false);
        },
        FilterMode::Bilinear));
  }
  // An entry that ends exactly now still counts as open, in line with UpdateTimer, which closes it
  // once the time left is negative.
  button->SetInteractable(entry->EndDate >= Util::GetServerTime());
  ShowIfBound(timer, false);
  // An inactive row gets its countdown from OnEnable instead. Restarting under the same name keeps
  // a row that is given a new entry from running two countdowns.
  if (IsActiveInScene()) RestartRoutine(UpdateTimer(), "UpdateTimer");
}

void UIListItemSelectionGachaBox::OnEnable() { RestartRoutine(UpdateTimer(), "UpdateTimer"); }

Routine UIListItemSelectionGachaBox::UpdateTimer() {
  while (!info || !data) co_await NextFrame();
  ShowIfBound(timer, true);
  GetNode()->SetActive(true);
  while (true) {
    const TimeSpan left = data->EndDate - Util::GetServerTime();
    if (left.TotalMilliseconds() < 0) {
      ShowIfBound(timer, false);
      button->SetInteractable(false);
      // The row is hidden before the owner lays out its grid again, so that its place can close
      // up.
      GetNode()->SetActive(false);
      if (owner) owner->RePositionGrid();
      co_return;
    }
    timer->SetText(ClientUtil::GetRemainTimeStr(left, false, true));
    co_await Seconds(1);
  }
}

void UIListItemSelectionGachaBox::SelectionGacha() {
  // Copies are captured so that the menu gets the values of the moment of the tap, even if the row
  // has since been given another entry.
  const Ref<UserInfo> player = _userInfo;
  const Ref<CardGachaShop> shop = info;
  const int index = gachaIdx;
  ClientUtil::LoadScene<SelectionGachaMenu>(
      "SelectionGachaMenu", [player, shop, index](Handle<SelectionGachaMenu> menu) { menu->Init(player, shop, index); },
      father);
}
