/*
 * Opens the screens reached from a gacha's detail page: its odds, the list of what it can give,
 * and the choice of a myth hero. The concrete type behind info decides which popup is loaded and
 * how it is filled. Lists are built from the master tables first and then captured by value, so
 * the load callbacks do not lean on locals of the method that made them. Claiming a myth hero is
 * the one path here that asks the server for something: selector, confirmation, cloud call, then
 * rewards and a message that the player's data changed.
 */
#include "battle/model/card_info.h"
#include "core/services/cdn.h"
#include "data/client/game_server_client.h"
#include "data/master/enchant_event.h"
#include "data/master/gacha_table.h"
#include "data/master/master_card.h"
#include "data/master/master_dungeon_event.h"
#include "data/master/master_equipment.h"
#include "data/master/master_rune.h"
#include "data/master/master_skill.h"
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
#include "features/gacha/gacha_detail.h"
#include "features/gacha/gacha_event.h"
#include "features/gacha/gacha_screens.h"
#include "features/runes/rune_screens.h"
#include "platform/device/preferences.h"
#include "ui/framework/rewards/tooltip.h"
#include "ui/framework/screen.h"

using ClientUtil::GetLocalStr;

namespace {

constexpr float kReadyCardGap = 0.33f;

// A book opened from a summon wears the look of the deck last chosen on the home screen.
void ApplyCachedDeckSkin(ScenePopupController& book, const UserInfo& player) {
  const auto& decks = player.BattleSetting;
  // With no saved choice the index is 0, and an index that no longer matches a deck falls back to
  // the first deck.
  const int deck = Preferences::GetInt("CACHED_BATTLE_SETTING_INDEX", 0);
  // First() is evaluated before GetOr runs, even for a valid index, so the emptiness test has to
  // come before it.
  if (!decks.Empty()) book.ApplyUISkin(decks.GetOr(deck, decks.First())->UISkinID);
}

}  // namespace

// ---- Other controls

void GachaDetailMenu::ShowChancePopup() {
  // Card and equipment gachas share one popup class but load different scenes and fill it through
  // different methods; runes have a class of their own. An info of another type opens nothing.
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
    // Both level bounds are inclusive: with MinLevel 10 and MaxLevel 20, runes requiring level 10
    // or 20 are listed and one requiring 21 is not.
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
          ApplyCachedDeckSkin(*book, *player);
        },
        this);
  } else if (const auto equip = info.As<EquipGacha>()) {
    List<int> tiers;
    // Tiers with a chance of 0 are left out, so the book shows just what can be drawn: chances 50,
    // 0 and 5 for tiers 1, 2 and 3 give tiers 1 and 3. A tier added twice does no harm, as the
    // list is only asked whether it contains a tier.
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
          ApplyCachedDeckSkin(*book, *player);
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
  // The node handed to the card screens as their starting point: the layout's own position if
  // bound, else the list button, else this page's node.
  const Handle<Node> from = cardPopPos ? cardPopPos : showGachaListBtn ? showGachaListBtn->GetNode() : GetNode();
  // Tested before the featured heroes, so a myth gacha opens the myth screen even if it also lists
  // pickup IDs.
  if (shop->ChanceType == "Myth") {
    List<Ref<CardInfo>> cards;
    for (const Ref<MasterCard>& master : Tables().MasterCard) {
      if (!master || !master->Gachable || master->Tier != MYTH_TIER) continue;
      // Mock cards are numbered -1, -2, -3 and so on from the count of cards already added, so
      // skipped rows leave no gaps and no two cards in the list share a number.
      const Ref<CardInfo> card =
          CardInfo::CreateMockCardInfo(-1 - cards.Count(), master->ID, -1, -1, true, true, 0, -1, true);
      // A myth hero is shown with every skill at its own highest level.
      const auto skillMax = [](int id) {
        // An ID of 0 or less, or one without a row in the table, yields level 0 instead of a null
        // access.
        const Ref<MasterSkill> skill = id > 0 ? Tables().MasterSkill.GetOr(id) : nullptr;
        return skill ? skill->MaxLv : 0;
      };
      card->SkillLevel1 = skillMax(master->Skill1);
      card->SkillLevel2 = skillMax(master->Skill2);
      card->SkillLevel3 = skillMax(master->Skill3);
      card->SetSkills(0);
      cards.Add(card);
    }
    // The menu is opened on cards[0], so an empty list must end here.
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
      // The featured order is kept, and an ID listed twice gives two cards that still differ in
      // their mock number.
      cards.Add(CardInfo::CreateMockCardInfo(-1 - cards.Count(), id, -1, -1, true, false, 0, -1, true));
    }
    ClientUtil::LoadScene<CardMenu>(
        "CardMenu",
        [player, cards, from](Handle<CardMenu> menu) {
          menu->showHaveUI = true;
          menu->Open(player, cards, from, std::make_shared<Dict>(), {}, 0.01f);
          menu->SetShowTRPreviewBtn(true);
        },
        this);
  } else {
    ClientUtil::LoadScene<CardBook>(
        "CardBook", [player, shop](Handle<CardBook> book) { book->Init(player, shop, {}); }, this);
  }
}

// A myth hero of the player's choice for a full myth counter: any drawable myth hero, in the table's order.
void GachaDetailMenu::ShowMythCardSelector() {
  // The same filter as the myth branch of ShowCardList; change both together, or the player could
  // choose from other heroes than the list shows.
  const List<Ref<MasterCard>> candidates = Tables().MasterCard.Where(
      [](const Ref<MasterCard>& card) { return card && card->Gachable && card->Tier == MYTH_TIER; });
  ClientUtil::LoadScene<MythCardSelector>(
      "MythCardSelector", BindWeak([this, candidates](Handle<MythCardSelector> selector) {
        // The selector hands its own handle on with the choice, so that it can stay open until the
        // server has accepted the claim.
        selector->Init(candidates, BindWeak([this, selector](int id) { ClaimMythCard(selector, id); }), {}, -1);
      }),
      this);
}

// An ID without a master row ends here, before any question is asked. Nothing is sent to the
// server until the player confirms.
void GachaDetailMenu::ClaimMythCard(const Handle<MythCardSelector>& selector, int id) {
  const Ref<MasterCard> card = Tables().MasterCard.GetOr(id);
  if (!card) return;
  ClientUtil::ShowYesNoPopupBox(
      GetLocalStr("CONFIRM_CLAIM_MYTH_CARD", false, card->GetName()), this, BindWeak([this, selector, id] {
        SendToFather(EPopupMsg::WaitBoxOn);
        user->CallCloudFunction(
            "ClaimMythCard", {{"ID", id}}, BindWeak([this, selector](const CloudResult& result) {
              // The wait box goes off before the result is examined, so success and refusal both
              // release the screen. A refusal leaves the selector open for another choice.
              SendToFather(EPopupMsg::WaitBoxOff);
              if (!result.Succeeded()) {
                return SendToFather(EPopupMsg::RequireToastMsg, {RefusalText(result)});
              }
              // The selector may have gone away while the reply was under way, hence the test.
              if (selector) selector->Close();
              // A reply without a list of rewards is treated as an empty list.
              const Value rewards = result.reply.GetOr("Rewards");
              StartRoutine(ClientUtil::ShowRewardPopup(this, rewards.IsList() ? rewards.AsList() : List<Value>{}));
              // GachaMenu answers this message by redrawing its counters and boxes.
              Send(EPopupMsg::NewUserInfoReceived, {user});
            }));
      }));
}

// Limits how often the next card is asked for: after a request at 10.00 s, one at 10.20 is dropped
// and one at 10.40 passes. The time is stored just for requests that pass, so rapid taps do not
// prolong the wait.
void GachaDetailMenu::ShowNextGachaReadyCard() {
  const float now = FrameClock::RealNow();
  if (now - lastShowNextGachaReadyCard < kReadyCardGap) return;
  lastShowNextGachaReadyCard = now;
  SendToFather(EPopupMsg::ShowNextGachaReadyCard);
}
