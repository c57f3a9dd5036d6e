/*
 * Fetches the action log as JSON, makes a row out of each record and words the gains of a row for
 * its popup. Init starts the Fetch routine, which instantiates the rows and passes each node to
 * Apply; Apply stores the cards and rewards, has ApplyKindTexts write the kind's own texts and
 * decides whether the gain fits in the row itself. DetailText later reads the stored lists and the
 * filled labels, so it needs a row that Apply has finished. GetRewardStr words single reward
 * entries for both the row and the popup. The viewer keeps its rows in items and destroys them
 * when it is disabled.
 */
#include "features/meta/social/profile/user_action_log.h"

#include "battle/model/card_info.h"
#include "core/social_queries.h"
#include "data/master/gacha_shop_price.h"
#include "data/master/general_reward.h"
#include "data/master/master_achievement.h"
#include "data/master/master_arena.h"
#include "data/master/master_card.h"
#include "data/master/master_card_skin.h"
#include "data/master/master_equipment.h"
#include "data/master/master_iap_item.h"
#include "data/master/master_iap_package.h"
#include "data/master/master_level_up_pack.h"
#include "data/master/master_masters_lab.h"
#include "data/master/master_mine.h"
#include "data/master/master_monster.h"
#include "data/master/master_monster_dungeon.h"
#include "data/master/master_outpost.h"
#include "data/master/master_quest.h"
#include "data/master/master_rank.h"
#include "data/master/master_rune.h"
#include "data/master/master_table.h"
#include "data/master/master_token_shop.h"
#include "data/master/master_ui_skin.h"
#include "data/master/tier_color.h"
#include "data/player/player_host.h"
#include "data/player/shop_records.h"
#include "data/player/user_info.h"
#include "data/player/user_mail.h"
#include "platform/widgets/controls.h"
#include "platform/widgets/label.h"
#include "platform/widgets/layouts.h"
#include "platform/widgets/scroll_view.h"
#include "ui/framework/boxes/popup_boxes.h"
#include "ui/framework/load_scene.h"
#include "ui/framework/screen.h"

using enum EPopupMsg;
using namespace ClientUtil;

namespace {

// Counted in line breaks, not in wrapped lines: a text with 18 breaks opens in the plain box, one
// with 19 in the scrolling box.
constexpr int kLinesOfSmallBox = 19;

// A row at the index, which throws when there is none.
template <class Row>
const Ref<Row>& At(const List<Ref<Row>>& table, int index) {
  const Ref<Row>& row = table[index];
  // While a row is being filled, this throw ends in Fetch's catch, so an unknown id costs one row
  // and not the whole list.
  if (!row) throw KeyError(Format("no row {0}", index));
  return row;
}

bool HasKey(const Value& entry, std::string_view key) { return entry.IsMap() && entry.AsMap().Contains(key); }

}  // namespace

// The result serves both as the text key of the category and as the kind given to ApplyKindTexts:
// "DailyShop" becomes "PurchaseDailyIAP". An unlisted shop gives an empty name, which Apply shows
// as a blank category.
std::string UserActionRecordViewer::ConvertBuyWithCurrencyFuncName(const std::string& shopName) {
  static const Map<std::string, std::string> kNames{{"TimeLimitShop", "PurchaseTimeLimitIAP"},
                                                    {"OneTimeShop", "PurchaseOneTimeIAP"},
                                                    {"MonthlyShop", "PurchaseMonthlyIAP"},
                                                    {"WeeklyShop", "PurchaseWeeklyIAP"},
                                                    {"DailyShop", "PurchaseDailyIAP"}};
  return kNames.GetOr(shopName, "");
}

void UserActionRecordViewer::Init(const Ref<UserInfo>& player) {
  // Has to be set before the routine starts, because Fetch copies it into each row.
  user = player;
  empty->SetActive(false);
  StartRoutine(Fetch());
}

void UserActionRecordViewer::OnDisable() {
  for (const Handle<UserActionRecordViewElement>& row : items) {
    if (row) Destroy(row->GetNode());
  }
  // Fetch appends to this list and takes its emptiness as the sign for the empty notice, so
  // destroyed rows must not stay in it.
  items.Clear();
}

Routine UserActionRecordViewer::Fetch() {
  SendToFather(WaitBoxOn);
  // Shared with the callback, so the answer has a place to land whatever becomes of the routine's
  // own frame. The optional tells "no answer yet" from an answer with an empty body.
  auto answer = std::make_shared<std::optional<std::string>>();
  PlayerHost::Get().QuerySocialGraph(std::string(SocialQueries::kActionLogQuery),
                                     [answer](const std::string& body) { *answer = body; });
  co_await Until([answer] { return answer->has_value(); });
  // Stays without a list when the body is empty, is not valid JSON or lacks one of the keys; all
  // these cases then lead to the same network message.
  Value edges;
  try {
    if (!(*answer)->empty()) edges = ParseJson(**answer).Get("data").Get("userActionLogs").Get("edges");
  } catch (const Error& error) {
    Log::Exception(error);
  }
  if (!edges.IsList()) {
    LoadScene<OkPopupBox>(
        "PopupBox", [](Handle<OkPopupBox> box) { box->SetText(GetLocalStr("UNABLE_TO_CONNECT_CHECK_NETWORK")); }, this);
  } else {
    for (const Value& edge : edges.AsList()) {
      const Handle<UserActionRecordViewElement> row = Instantiate(grveInst, grid);
      // Set ahead of Apply, since GetRewardStr reads the player's current event shop when it words
      // an event token.
      row->user = user;
      // Caught row by row, so that one record that cannot be read does not stop the ones after it.
      try {
        row->Apply(edge.Get("node").AsMap(), this);
      } catch (const Error& error) {
        Log::Warning("An action of the log is not shown: {0}", error.what());
      }
      row->GetNode()->ResetLocalPose();
      // A row whose Apply threw is kept as well, so that OnDisable destroys its node with the
      // others.
      items.Add(row);
    }
    // The layout is worked out once, after the last row is in, and only then is the scroll
    // position reset to match it.
    grid->Reposition();
    scrollView->ResetPosition();
  }
  empty->SetActive(items.Empty());
  // Both branches come through here, so the wait box is also taken down after a failed fetch.
  SendToFather(WaitBoxOff);
}

// A row

void UserActionRecordViewElement::Apply(const Dict& record, const Handle<UserActionRecordViewer>& screen) {
  mom = screen;
  simpleText->SetText("");
  const Value paramValue = record.GetOr("Param");
  // An absent Param and an empty one both end up as an empty dictionary; this flag keeps them
  // apart for ApplyKindTexts.
  const bool paramGiven = paramValue.IsMap();
  const Dict param = paramGiven ? paramValue.AsMap() : Dict();
  const Value created = record.GetOr("createdAt");
  if (created.IsText()) time->SetText(DateTime::ParseUtc(created.AsText()).ToLocalTime().ToString("MM/dd/yyyy HH:mm"));
  // Both keys must be present, but a Param that is null or no map passes here and fails only the
  // kinds that need its content.
  if (!record.Contains("Func") || !record.Contains("Param")) throw KeyError("the record has no function");
  std::string function = record["Func"].ToString();
  if (function == "BuyShopItemWithCurrency") {
    if (!paramGiven) throw KeyError("the record has no Param");
    // Replaced before the category is written, so the label and ApplyKindTexts both work with the
    // purchase's own name.
    function = UserActionRecordViewer::ConvertBuyWithCurrencyFuncName(param.GetOr("ShopName").ToString());
  }
  categoryName->SetText(function.empty() ? "" : GetLocalStr(function));
  if (const Value given = record.GetOr("ExtraReward"); !given.IsNone()) {
    if (!given.IsList()) throw FormatError("the rewards are no list");
    // Ticket entries are dropped before anything is counted: of one GachaTicket entry and one
    // other, a single reward remains. The throw on anything but a map lets ShowInline and
    // DetailText call AsMap without checking again.
    rewards = given.AsList().Where([](const Value& entry) {
      if (!entry.IsMap()) throw FormatError("a reward is no entry");
      return !HasKey(entry, "GachaTicket");
    });
  }
  if (const Value cards = record.GetOr("AcquiredCardMIDs"); cards.IsList()) cardMasterIDs = cards.AsList();
  // Returning here skips SetActive, which is how a kind that is not to be shown stays out of
  // sight.
  if (!ApplyKindTexts(function, param, paramGiven)) return;
  GetNode()->SetActive(true);
  // One card and no reward make 1 and are written into the row; one card and one reward make 2, so
  // ShowInline is skipped and the button is left for the details.
  const int count = cardMasterIDs.Count() + (rewards ? rewards->Count() : 0);
  if (count < 2) ShowInline();
  const Value validated = param.GetOr("ValidateResult");
  // Comes after ShowInline because it has to replace whatever text that wrote.
  if (validated.IsText() && validated.AsText() == "ERROR") simpleText->SetText(GetLocalStr("INVALID_BATTLE_RESULT"));
}

// Apply calls this with at most one card or reward entry in total, so the two parts do not compete
// for the label. With neither, it only hides the button.
void UserActionRecordViewElement::ShowInline() {
  const MasterTable& master = MasterTable::Instance();
  if (!cardMasterIDs.Empty()) {
    simpleText->SetText(At(master.MasterCard, cardMasterIDs[0].To<int>())->GetName());
    simpleText->SetColor({1, 1, 1, 1});
  }
  for (const Value& entry : rewards.value_or(List<Value>())) {
    const Dict& items = entry.AsMap();
    const auto text = [&](const char* key, int extra = -1) { return GetRewardStr(key, items[key], extra); };
    // Some rewards are one entry with two keys, one saying what and the other how much. An amount
    // of 30 pieces gives the piece's name followed by "(30)". These pairs are tested before the
    // general loop, which would word each key by itself.
    if (items.Contains("CardPiece") && items.Contains("CardPieceID")) {
      simpleText->SetText(text("CardPieceID") + text("CardPiece"));
    } else if (items.Contains("TrPiece") && items.Contains("TrPieceID")) {
      simpleText->SetText(text("TrPieceID") + text("TrPiece"));
    } else if (items.Contains("CustomEvent") && items.Contains("Hour")) {
      simpleText->SetText(text("CustomEvent") + "\n" + text("Hour"));
      simpleText->SetColor({1, 1, 1, 1});
    } else if (items.Contains("CustomEvent") && items.Contains("EndDate")) {
      simpleText->SetText(text("CustomEvent") + "\n" + text("EndDate"));
      simpleText->SetColor({1, 1, 1, 1});
    } else if (items.Contains("DungeonEventToken") && items.Contains("DungeonEventID")) {
      simpleText->SetText(Format("{0}({1})\n",
                                 GetLocalStr(Format("DungeonEventToken{0}", items["DungeonEventID"].ToString())),
                                 items["DungeonEventToken"].ToString()));
      simpleText->SetColor({1, 1, 1, 1});
    } else {
      // These keys describe a reward or are left without an inline text. The loop sets the whole
      // label for every key it does not skip, so a describing key let through could overwrite the
      // reward's name.
      static const List<std::string> kNotItems{"Name",   "Desc",    "Extra",  "None", "RaidBoxTier", "PvPArenaBoxTier",
                                               "UISkin", "MailBox", "EndDate"};
      const Value extraValue = items.GetOr("Extra");
      // Anything that is no integer becomes -1, which GetRewardStr takes as "no extra".
      const int extra = Text::TryParseInt(extraValue.ToString()).value_or(-1);
      for (const auto& [key, value] : items) {
        if (kNotItems.Contains(key) || Text::Contains(key, "CardPiece") || Text::Contains(key, "TrPiece") ||
            Text::Contains(key, "CustomEvent")) {
          continue;
        }
        simpleText->SetText(GetRewardStr(key, value, extra));
        if (key == "Equipment" || key == "Rune") simpleText->SetColor({1, 1, 1, 1});
      }
    }
  }
  showBtn->GetNode()->SetActive(false);
}

// Words one key and value of a reward entry. The meaning of extra depends on the key: a variant
// number for tickets, a card ID for hero pieces, a number of copies for runes. Keys without a case
// of their own end in the fallback, the localized key with the value in brackets.
std::string UserActionRecordViewElement::GetRewardStr(const std::string& key, const Value& value, int extra) const {
  const MasterTable& master = MasterTable::Instance();
  const std::string shown = value.ToString();
  const auto fallback = [&](const std::string& name) { return Format("{0}({1})", GetLocalStr(name), shown); };
  const int number = Text::TryParseInt(shown).value_or(-1);
  // Without a current event shop, or when its master row is not found, the token falls through to
  // the general wording.
  if (key == "EventToken" && user && user->CurEventShop && user->CurEventShop->MasterEventShopID >= 0) {
    const Ref<MasterEventShop> shop = user->CurEventShop->GetMasterEventShop();
    if (shop) return Format("{0}({1})", shop->GetTokenName(), shown);
  }
  // The variant becomes part of the text key: PickupSummonTicket with extra 3 and value 2 looks up
  // "PickupSummonTicket3" and appends "(2)".
  if ((key == "PickupSummonTicket" || key == "DungeonEventTicket") && extra >= 0) return fallback(key + ToText(extra));
  // The texts of a kind's variants are keyed by its number: "TrPiece_3", "DungeonEventToken1" and the like.
  if (key == "CustomEvent") return GetLocalStr(Format("UserActionLog_CustomEvent{0}", shown));
  if (key == "Hour") return "(" + Format(GetLocalStr("CODE_HOUR"), shown) + ")";
  if (key == "CardPiece" || key == "TrPiece") return Format("({0})", shown);
  if (key == "TrPieceID") return GetLocalStr(Format("TrPiece_{0}", shown));
  if (key == "CardBack") return Format(GetLocalStr("CARD_BACK"), At(master.MasterCardBack, number)->GetName());
  if (key == "EndDate") {
    // The value may be a date already or still be text; text is read as UTC.
    const DateTime date = value.IsDate() ? value.As<DateTime>() : DateTime::ParseUtc(shown);
    return Format(GetLocalStr("UNTILE_DATE_FORM"), date.Year(), date.Month(), date.Day(), date.Hour(), date.Minute(),
                  date.Second());
  }
  if (key == "HeroPiece") {
    // Here the value is the amount and extra the card's ID. An unknown card gets the general piece
    // name instead of an exception.
    const Ref<MasterCard> card = FindByID(master.MasterCard, extra);
    return Format("{0}({1})", card ? card->GetHeroPieceName() : GetLocalStr("HeroPiece"), shown);
  }
  // The value picks the rune and extra is its number of copies, written only from 2 up: 3 gives
  // "(3)" after the name, while 1 or -1 gives the name alone.
  if (key == "Rune") return At(master.MasterRune, number)->GetName() + (extra >= 2 ? Format("({0})", extra) : "");
  if (key == "CardPieceID") {
    return Format(GetLocalStr("CODE_RAID_BOSS_PIECE"), GetLocalStr(At(master.MasterCard, number)->Name));
  }
  if (key == "SkinItem_Nickname") return GetLocalStr("SkinItem_Nickname");
  if (key == "CardSkin") {
    const Ref<MasterCardSkin> skin = FindByID(master.MasterCardSkin, number);
    if (!skin) throw KeyError("no such skin");
    return Format(GetLocalStr("CODE_CARDSKIN_NAME"), skin->GetName(),
                  GetLocalStr(At(master.MasterCard, skin->CardID)->Name));
  }
  if (key == "Equipment") {
    const Ref<MasterEquipment> equipment = FindByID(master.MasterEquipment, number);
    if (!equipment) throw KeyError("no such equipment");
    return equipment->GetNameWithTierColor();
  }
  if (key == "UserTitle") {
    return GetLocalStr("LABEL_USERTITLE") + "(" +
           GetLocalStr(At(master.MasterUserTitle, number)->GetNameWithTierColor()) + ")";
  }
  return fallback(key);
}

// Puts together the popup's text: the category and sub name from the labels, then the cards, the
// rewards and the time. An id without a master row throws here too, outside Fetch's catch.
std::string UserActionRecordViewElement::DetailText() const {
  const MasterTable& master = MasterTable::Instance();
  std::string text = categoryName->GetText() + "\n" + subName->GetText() + "\n\n";
  List<int> seen;
  const List<int> cards = cardMasterIDs.Select([](const Value& id) { return id.To<int>(); });
  for (const int id : cards) {
    // Each card is listed once, where it first appears, with its total: ids 5, 8, 5 give card 5
    // with "(2)" and then card 8.
    if (seen.Contains(id)) continue;
    seen.Add(id);
    text += At(master.MasterCard, id)->GetName();
    const int copies = cards.Count([&](int other) { return other == id; });
    if (copies > 1) text += Format("({0})", copies);
    text += "\n";
  }
  List<Ref<GeneralReward>> collected;
  for (const Value& entry : rewards.value_or(List<Value>())) {
    const Dict& items = entry.AsMap();
    // Card entries get no reward line; the card lines above come from cardMasterIDs alone.
    if (items.Contains("RandomCard") || items.Contains("Card")) continue;
    if (items.Contains("CustomEvent") && (items.Contains("EndDate") || items.Contains("Hour"))) {
      // When an entry has both keys, the end date is the one shown.
      const char* second = items.Contains("EndDate") ? "EndDate" : "Hour";
      text += GetRewardStr("CustomEvent", items["CustomEvent"]) + "\n" + GetRewardStr(second, items[second]) + "\n";
      continue;
    }
    const auto reward = New<GeneralReward>(items);
    const Ref<GeneralReward> same = collected.Find(
        [&](const Ref<GeneralReward>& held) { return held->IsAddableType() && held->IsSameReward(reward); });
    if (same) {
      // Equal rewards of an addable type are summed, so 100 and 50 become one line with 150. The
      // sum goes into an object made in this call, which leaves the row's own entries as they were
      // for the next opening.
      same->RewardValue += reward->RewardValue;
    } else {
      collected.Add(reward);
    }
  }
  for (const Ref<GeneralReward>& reward : collected) {
    if (reward->IsAddableType()) {
      // Only addable rewards show their value as an amount. Runes show Extra as the number of
      // copies, and the rest appear by name, once per entry.
      text += Format("{0}({1})\n", reward->GetName(), reward->RewardValue);
    } else if (reward->RewardType == "Rune" && reward->Extra > 1) {
      text += Format("{0}({1})\n", reward->GetName(), reward->Extra);
    } else {
      text += reward->GetName() + "\n";
    }
  }
  return text + "\n\n" + time->GetText();
}

void UserActionRecordViewElement::OnShow() {
  const std::string text = DetailText();
  const auto lines = std::ranges::count(text, '\n');
  if (lines < kLinesOfSmallBox) {
    // The text is captured by value because the callback may run after this method has returned.
    LoadScene<OkPopupBox>("PopupBox", [text](Handle<OkPopupBox> box) { box->SetText(text); }, mom);
  } else {
    LoadScene<OkScrollPopupBox>("ScrollPopupBox", [text](Handle<OkScrollPopupBox> box) { box->SetText(text); }, mom);
  }
}

// Fills a row from a time and a list of cards, without a log record. A single card is named in
// subName and needs no button; an empty list or several cards keep the button. Category, rewards
// and the row's visibility are left untouched.
void UserActionRecordViewElement::Apply(DateTime createdAt, const List<Value>& cards) {
  cardMasterIDs = cards;
  time->SetText(createdAt.ToLocalTime().ToString("MM/dd/yyyy HH:mm"));
  showBtn->GetNode()->SetActive(cards.Count() != 1);
  if (cards.Count() == 1) subName->SetText(At(MasterTable::Instance().MasterCard, cards[0].To<int>())->GetName());
}
