/*
 * Turns a reward given as keys and values into one row: an icon, card or texture with a name, an
 * amount and a tooltip. Apply walks the entries in the dictionary's order and its branches write
 * to the same widgets, so a later entry can replace or build on what an earlier one wrote. The
 * value label's node name records the kind of amount, which ApplyMultiplier reads when it rolls
 * the amount up afterwards. A row may also be covered by a treasure box and uncovered later, and a
 * card in `ci` then leads on to the full-screen reveal.
 */
#include "ui/widgets/results/reward_bar.h"

#include "base/localization.h"
#include "battle/model/card_info.h"
#include "core/record_copy.h"
#include "data/master/general_reward.h"
#include "data/master/master_card.h"
#include "data/master/master_equipment.h"
#include "data/master/master_rune.h"
#include "data/master/master_table.h"
#include "data/master/master_token_shop.h"
#include "data/master/tier_color.h"
#include "data/player/owned_items.h"
#include "data/player/shop_records.h"
#include "data/player/user_info.h"
#include "ui/framework/counters/count.h"
#include "ui/framework/rewards/tooltip.h"
#include "ui/framework/screen.h"
#include "ui/widgets/results/card_reveal.h"

using ClientUtil::GetLocalStr;

namespace {

template <class T>
void Show(const Handle<T>& widget, bool shown) {
  if (widget) widget->SetActive(shown);
}

int WholeNumber(const Value& value) { return value.To<int>(); }

// Searching backwards from position 0 can match only at the start, so the rest of the text is not
// scanned.
bool StartsWith(const std::string& text, std::string_view prefix) { return text.rfind(prefix, 0) == 0; }

// "Key" is localised; "Format,Argument" fills the first key's text with the second's.
std::string RowName(const std::string& value) {
  // Parts after the second are ignored; without a comma the whole value is one key.
  const List<std::string> parts = Text::Split(value, ',');
  if (parts.Count() >= 2) return Format(GetLocalStr(parts[0]), GetLocalStr(parts[1]));
  return GetLocalStr(value);
}

std::string OneLine(std::string text) {
  // The pair goes first, so that a Windows line break becomes one space and leaves no carriage
  // return behind. The last replacement is for a backslash and an n written out as two characters.
  text = Text::Replace(text, "\r\n", " ");
  text = Text::Replace(text, "\n", " ");
  return Text::Replace(text, "\\n", " ");
}

// The token's picture comes from the current event's shop; with no user, no shop or no master row
// for it, a fixed sprite stands in.
std::string EventTokenSprite() {
  const Ref<UserInfo> user = AppServices::CurrentUser();
  if (user && user->CurEventShop) {
    if (const auto shop = user->CurEventShop->GetMasterEventShop()) return shop->TokenImg;
  }
  return "Candy";
}

}  // namespace

// `owner` is kept for OnCardOpen, which hands it to the loaded scene. Only the name and the
// tooltip are reset here; the other widgets keep their state until an entry touches them.
void RewardBar::Apply(const Dict& data, const PopupListener& owner, float multiplier) {
  father = owner;
  rewardName->SetText("");
  Show(toolTip, false);
  for (const auto& [key, value] : data) {
    // Tested before the exact keys, since the rest of the key varies and names the item's texture.
    if (StartsWith(key, "Quest")) {
      ApplyQuestItem(key, value);
    } else if (key == "EventToken") {
      ApplyEventToken(value);
    } else if (key == "Card" || key == "NewCard" || key == "UpdatedCard") {
      ApplyCard(value);
    } else if (key == "PickupSummonTicket" || key == "DungeonEventToken") {
      ApplyTicket(key, value, data);
    } else if (key == "Name" || key == "ReName") {
      const std::string text = value.ToString();
      // This name is only a fallback: it does not replace a name already written, while one that
      // comes later does replace it.
      if (text == "MonsterDropReward" && !rewardName->GetText().empty()) continue;
      rewardName->SetText(RowName(text));
    } else if (key == "CustomEvent") {
      HideRewardIcon();
      rewardValue->SetText("");
      ShowCard(false);
      SetSpecialText(GetLocalStr("CustomEvent" + value.ToString()));
    } else if (key == "Snowball") {
      HideRewardIcon();
      ShowCard(false);
      Show(getState, false);
      rewardName->SetText(GetLocalStr("CODE_SNOWMAN_GET_SNOWBALL"));
      rewardValue->SetText(Format("{0}kg", value.ToString()));
      break;  // what follows a snowball is not shown
    } else if (key == "CardPiece") {
      ApplyPieceCount(value, data);
    } else if (key == "TrPiece") {
      rewardValue->SetText(value.ToString());
      rewardValue->GetNode()->SetName("TrPiece");
    } else if (key == "TrPieceID") {
      const int id = WholeNumber(value);
      rewardName->SetText(GetLocalStr(Format("TrPiece_{0}", id)));
      ShowIcon(Format("TrPiece_{0}", id));
      ShowCard(false);
      SetTooltip("TOOLTIP_TRPIECE", std::nullopt, false);
    } else if (key == "RandomCard") {
      ApplyRandomCard(WholeNumber(value));
    } else if (key == "Rune") {
      ApplyRune(WholeNumber(value));
    } else if (key == "CardPieceID") {
      ApplyCardPiece(WholeNumber(value), data);
    } else if (key == "OverlapCnt") {
      // Only remembered here; OnCardOpen passes it to the card's reveal.
      overlapCnt = WholeNumber(value);
    } else if (key == "Equipment") {
      ApplyEquipment(WholeNumber(value));
    } else if (key == "Hour" || key == "PvPArenaBoxTier" || key == "RaidBoxTier" || key == "EndDate" ||
               key == "Extra" || key == "DungeonEventID" || key == "Desc") {
      // descriptive only
    } else {
      // Every key not named above counts as an amount, so its value must convert to a number. A
      // new descriptive key has to join the list above, or it would be drawn as an icon with a
      // count.
      AmountRow(key, value, multiplier);
    }
  }
}

void RewardBar::ApplyEventToken(const Value& value) {
  ShowIcon(EventTokenSprite());
  ShowCard(false);
  rewardValue->GetNode()->SetName("EventToken");
  rewardValue->SetText(value.ToString());
}

// Pieces of any card; an arena stage's row shows them without an icon.
void RewardBar::ApplyPieceCount(const Value& value, const Dict& data) {
  if (data.Contains("Name") && StartsWith(data["Name"].ToString(), "ARENA_STAGE_LABEL")) {
    HideRewardIcon();
  } else {
    ShowIcon("CardPiece");
  }
  ShowCard(false);
  rewardValue->SetText(value.ToString());
  rewardValue->GetNode()->SetName("CardPiece");
}

void RewardBar::ApplyRandomCard(int tier) {
  HideRewardIcon();
  ShowCard(true);
  rewardValue->SetText(GetLocalStr("CARD_TIER_" + ToText(tier)));
  rewardName->SetText(GetLocalStr("CARD_TIRE_" + ToText(tier)));
  ClearSpecialText();
}

void RewardBar::ApplyQuestItem(const std::string& key, const Value& value) {
  HideRewardIcon();
  ShowCard(false);
  if (tex1) {
    tex1->SetActive(true);
    // The texture arrives later through ShowQuestItem. The weak binding keeps the pending load
    // from holding on to the row.
    StartRoutine(ClientUtil::LoadTexture("DropItem/" + key, BindWeak(&RewardBar::ShowQuestItem), FilterMode::Point));
    tex1->GetNode()->SetLocalY(tex1->GetNode()->LocalPosition().y + 5);
  }
  rewardValue->SetText(value.ToString());
}

// A summon ticket names its summon in "Extra", a dungeon event's token its event in "DungeonEventID"; without that
// the row shows nothing of it.
void RewardBar::ApplyTicket(const std::string& key, const Value& value, const Dict& data) {
  const bool ticket = key == "PickupSummonTicket";
  const std::string sub = ticket ? "Extra" : "DungeonEventID";
  if (!data.Contains(sub)) return;
  const std::string name = key + data[sub].ToString();
  ShowIcon(name);
  ShowCard(false);
  // Only a ticket writes its own name; for a token the name label is left as it is.
  if (ticket) rewardName->SetText(GetLocalStr(name));
  rewardValue->GetNode()->SetName(name);
  rewardValue->SetText(value.ToString());
  SetTooltip(Format(ticket ? "TOOLTIP_PICKUPSUMMONTICKET{0}" : "TOOLTIP_DUNGEONEVENTTOKEN{0}", data[sub].ToString()),
             std::nullopt, false);
}

void RewardBar::ApplyRune(int runeID) {
  // A temporary record, made only to reach the rune's master row through its ID.
  const Ref<RuneInfo> rune = New<RuneInfo>();
  rune->MasterID = runeID;
  const Ref<MasterRune> master = rune->GetMasterRune();
  if (tex1) {
    tex1->SetActive(true);
    ClientUtil::SetTexture(tex1, "MasteryAtlas", master->StoneImg());
  }
  if (tex2) {
    tex2->SetActive(true);
    ClientUtil::SetTexture(tex2, "MasteryAtlas", master->Img);
  }
  rewardName->SetText(GetLocalStr("LABEL_RUNE"));
  rewardValue->SetText(master->GetName());
  HideRewardIcon();
  ShowCard(false);
  ClearSpecialText();
  SetTooltip("-", master->GetTooltip(), true);
}

void RewardBar::ApplyCardPiece(int cardID, const Dict& data) {
  const Ref<MasterCard> card = MasterTable::Instance().MasterCard[cardID];
  const std::string piece = GetLocalStr("CODE_RAID_BOSS_PIECE", false, card->GetName());
  const std::string colour = GetTierColorHTML(card->Tier);
  if (data.Contains("Name") && StartsWith(data["Name"].ToString(), "ARENA_STAGE_LABEL")) {
    rewardValue->SetWidth(130);
    // The count is read back from the value label, where ApplyPieceCount wrote it, so "CardPiece"
    // has to come before "CardPieceID". A count of 3 ends the text in "x3".
    rewardValue->SetText(Format("[{0}]{1}x{2}[-]", colour, piece, rewardValue->GetText()));
  } else {
    rewardName->SetText("[" + colour + "]" + piece + "[-]");
  }
  SetTooltip("-", card->GetCardPieceTooltip(), true);
}

void RewardBar::ApplyEquipment(int id) {
  const auto equipment = MasterTable::Instance().MasterEquipment.Find([id](const auto& row) { return row->ID == id; });
  // Thrown before any widget is touched, so an unknown ID leaves the row as it was.
  if (!equipment) throw FormatError(Format("No equipment {0}", id));
  if (tex1) {
    tex1->SetActive(true);
    ClientUtil::SetTexture(tex1, "MasteryAtlas", equipment->Img);
  }
  rewardValue->SetText("[" + equipment->GetTierColorHTML() + "]" +
                       GetLocalStr(Format("TierName_Equipment_{0}", equipment->Tier)) + "[-]");
  HideRewardIcon();
  ShowCard(false);
  ClearSpecialText();
}

void RewardBar::ApplyCard(const Value& record) {
  HideRewardIcon();
  ShowCard(true);
  // Kept beyond this call: OpenRewardBox and OnCardOpen take a set `ci` as the sign that this row
  // holds a card.
  ci = New<CardInfo>();
  Util::CopySameNameValues2(record, *ci);
  ci->UpdateBasicInfo(0, false);
  if (cardOpenBtn) {
    cardOpenBtn->SetActive(true);
    // With a button to open the card, the name stays hidden until OnCardOpen or one of the box
    // methods shows it; the text is written below all the same.
    rewardValue->SetActive(false);
  }
  const Ref<MasterCard> master = ci->GetMasterCard();
  // The qualified call takes MasterData's own GetName, even if MasterCard has another.
  rewardValue->SetText("[" + GetTierColorHTML(ci->tier()) + "]" + master->MasterData::GetName() + "[-]");
  ClearSpecialText();
}

// `value` is the full amount with the multiplier already in it, and the row first shows the share
// before it. Given 25 with a multiplier of 2, 12.5 rounds half to even and shows 12. The exact 25
// is kept for ApplyMultiplier to end on.
void RewardBar::AmountRow(const std::string& key, const Value& value, float multiplier) {
  const double given = value.To<double>();
  const double shown = RoundHalfEven(given / static_cast<double>(multiplier));
  ShowIcon(key);
  ShowCard(false);
  ClearSpecialText();
  rewardValue->SetText(ToText(static_cast<int64_t>(shown)));
  // ApplyMultiplier looks for "Stamina" in this name, so it must stay the plain key.
  rewardValue->GetNode()->SetName(key);
  givenAmount_ = given;
  givenMultiplier_ = multiplier;
  const std::string nameKey = key == "Gold" ? "CODE_GOLD" : key;
  // Whether a translation exists: in English "Stamina" is its own text.
  if (Localization::Exists(nameKey)) rewardName->SetText(GetLocalStr(nameKey));
  if (!toolTip) return;
  const std::string tooltipKey = "TOOLTIP_" + Text::ToUpper(key);
  const std::string tooltip = GetLocalStr(tooltipKey);
  toolTip->TOOLTIP_STRING = "-";
  toolTip->descTextOverride = true;
  toolTip->desc = tooltip;
  // Shown only if the key has a translation of its own, so a raw key does not appear as a tooltip.
  toolTip->SetActive(!tooltip.empty() && Localization::Exists(tooltipKey));
}

void RewardBar::ApplyMultiplier(float multiplier) {
  // A row whose value is text, such as a card's or a rune's name, does not parse and stays as it
  // is.
  const std::optional<double> parsed = Text::TryParseDouble(rewardValue->GetText());
  if (!parsed) return;
  const double start = static_cast<float>(*parsed);
  // The amount was given already multiplied: rolling the rounded share back up could miss it by up to m - 1.
  const double target =
      givenAmount_ && givenMultiplier_ == multiplier ? *givenAmount_ : start * static_cast<double>(multiplier);
  const Handle<Count> counter = rewardValue->GetNode()->GetOrAdd<Count>();
  counter->text = rewardValue;
  counter->indicateMax = false;
  if (rewardValue->GetNode()->Name() == "Stamina") {
    const Ref<UserInfo> user = AppServices::CurrentUser();
    // A player whose stamina is already at or above the maximum sees that beside the number.
    if (user && user->CurStamina() >= user->CurMaxStamina()) counter->SetSuffix(" " + GetLocalStr("LABEL_RED_MAX"));
  }
  // Puts the counter at the number now shown, so that the roll to the target starts there.
  counter->SetGauge(start, start, true);
  counter->aniType = Count::AniType::Lerp;
  counter->SetTargetValue(target, false);
}

void RewardBar::ApplyReserved(int index, const Dict& data) {
  // Without both fields nothing is written, not even the stage label.
  if (!data.Contains("RewardType") || !data.Contains("RewardValue")) return;
  rewardName->SetText(GetLocalStr("ARENA_STAGE_LABEL", false, index));
  const std::string type = data["RewardType"].ToString();
  if (type == "CustomEvent") {
    ShowCard(false);
    HideRewardIcon();
    rewardValue->SetText("");
    // Makes the same key as the "CustomEvent" entry in Apply: a value of 3 gives "CustomEvent3".
    SetSpecialText(GetLocalStr(type + data["RewardValue"].ToString()));
  } else if (type == "RandomCard") {
    HideRewardIcon();
    ShowCard(true);
    rewardValue->SetText(GetLocalStr("CARD_TIER_" + ToText(WholeNumber(data["RewardValue"]))));
    ClearSpecialText();
  } else {
    ShowIcon(type);
    ShowCard(false);
    rewardValue->SetText(data["RewardValue"].ToString());
    ClearSpecialText();
  }
}

std::string RewardBar::GetName() const { return rewardName->GetText(); }
void RewardBar::SetName(const std::string& text) { rewardName->SetText(text); }

void RewardBar::HideRewardIcon() {
  // Remembered so that opening a box later does not bring back an icon the reward does not use.
  // ShowRewardBox hides the icon without touching this flag.
  showRewardIcon = false;
  Show(rewardIcon, false);
}

void RewardBar::SetBackgroundColor(Color color) {
  if (background) background->SetColor(color);
}

// Covers the row's contents with a chest, so it belongs after Apply, whose branches would show
// them again. Tier 1 takes TreasureChest_3, tier 2 TreasureChest_2, and any other number, 0
// included, TreasureChest_4.
void RewardBar::ShowRewardBox(int tier) {
  Show(rewardIcon, false);
  rewardValue->SetActive(false);
  Show(tex1, false);
  Show(tex2, false);
  Show(rewardCard, false);
  Show(cardOpenBtn, false);
  Show(rewardBox, true);
  Show(boxOpenBtn, true);
  if (rewardBox)
    rewardBox->SetSprite(tier == 1 ? "TreasureChest_3" : tier == 2 ? "TreasureChest_2" : "TreasureChest_4");
}

void RewardBar::OpenRewardBox() {
  Show(rewardBox, false);
  Show(boxOpenBtn, false);
  // A card goes on to its full-screen reveal, and the rest of the row's contents are not switched
  // on here.
  if (ci) {
    Show(rewardCard, true);
    OnCardOpen();
    return;
  }
  if (effect) {
    // Switched off first, because activating an effect that is already active would not start it
    // again.
    effect->SetActive(false);
    effect->SetActive(true);
  }
  if (showRewardIcon) Show(rewardIcon, true);
  rewardValue->SetActive(true);
  Show(tex1, true);
  Show(tex2, true);
}

void RewardBar::OpenRewardBoxImmediately() {
  // Either button still showing means something is unopened. Otherwise the call does nothing, so a
  // second call does not replay the effect.
  const bool closed = (cardOpenBtn && cardOpenBtn->IsActive()) || (boxOpenBtn && boxOpenBtn->IsActive());
  if (!closed) return;
  Show(rewardBox, false);
  Show(boxOpenBtn, false);
  Show(cardOpenBtn, false);
  if (effect) {
    effect->SetActive(false);
    effect->SetActive(true);
  }
  // The card is uncovered in place, without the reveal that OpenRewardBox would start.
  Show(rewardCard, static_cast<bool>(ci));
  if (showRewardIcon) Show(rewardIcon, true);
  rewardValue->SetActive(true);
  Show(tex1, true);
  Show(tex2, true);
}

void RewardBar::OnCardOpen() {
  if (!ci) return;
  // The card and the count are copied for the callback, which may run after the row is gone;
  // `self` is tested there before the row is touched.
  const Ref<CardInfo> card = ci;
  const int copies = overlapCnt;
  const Handle<RewardBar> self = this;
  ClientUtil::LoadScene<ICardGetView>(
      ICardGetView::kScene,
      [card, copies, self](Handle<ICardGetView> view) {
        view->Show(card, {}, copies);
        if (self && self->cardOpenBtn) {
          // Only once the reveal is up does the button give way to the card's name.
          self->cardOpenBtn->SetActive(false);
          self->rewardValue->SetActive(true);
        }
      },
      father);
}

void RewardBar::ShowIcon(const std::string& sprite) {
  if (!rewardIcon) return;
  rewardIcon->SetActive(true);
  rewardIcon->SetSprite(sprite);
}

void RewardBar::ShowCard(bool shown) { Show(rewardCard, shown); }

void RewardBar::ClearSpecialText() {
  if (specialRewardText) specialRewardText->SetText("");
}

void RewardBar::SetSpecialText(std::string text) {
  if (!specialRewardText) return;
  // A label limited to one line would cut the text at its first break, so the breaks become
  // spaces.
  if (specialRewardText->maxLines == 1) text = OneLine(text);
  specialRewardText->SetText(text);
  specialRewardText->SetActive(true);
}

void RewardBar::SetTooltip(const std::string& key, std::optional<std::string> desc, bool overrideText) {
  if (!toolTip) return;
  toolTip->TOOLTIP_STRING = key;
  // Without a `desc` the earlier one stays in place, and callers that leave it out also pass false
  // for `overrideText`, so the key supplies the text.
  if (desc) toolTip->desc = *desc;
  toolTip->descTextOverride = overrideText;
  toolTip->SetActive(true);
}

void RewardBar::ShowQuestItem(const Ref<Texture>& texture) {
  // A load that brings no texture leaves the picture as it was.
  if (texture && tex1) tex1->SetTexture(texture);
}
