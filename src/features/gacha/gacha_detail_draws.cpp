/*
 * Takes a draw from the tapped button to the server and back to a reveal. OnGacha settles room,
 * price and confirmation for a paid draw, GachaFree picks the size of a free one and may put an
 * advert first, and both end in Gacha. Gacha chooses the card or the item path by the run-time
 * type of the record. Each path loads its reveal scene before it sends the purchase, so the reply
 * has a view to fill, and a refusal closes that view again.
 */
#include "core/services/cdn.h"
#include "data/client/outside/ad_manager.h"
#include "data/master/const_value.h"
#include "data/master/enchant_event.h"
#include "data/master/gacha_table.h"
#include "data/master/general_reward.h"
#include "data/master/master_dungeon_event.h"
#include "data/master/master_rune.h"
#include "data/master/record_helpers.h"
#include "data/master/reward_text.h"
#include "data/player/battle_setting.h"
#include "data/player/noti_data.h"
#include "data/player/user_info.h"
#include "features/cards/book/card_book.h"
#include "features/cards/card_menu/card_menu.h"
#include "features/cards/myth/myth_card_menu.h"
#include "features/equipment/equipment_screens.h"
#include "features/gacha/draw_answer.h"
#include "features/gacha/gacha_detail.h"
#include "features/gacha/gacha_event.h"
#include "features/gacha/gacha_screens.h"
#include "features/runes/rune_screens.h"
#include "platform/widgets/label.h"
#include "ui/widgets/optional_widgets.h"

using ClientUtil::GetLocalStr;

// ---- Drawing

bool GachaDetailMenu::IsInvenMax(GachaType type) {
  // The whole draw must fit, not just its first item. With a cap of 300, a draw of 10 passes at
  // 290 held (exactly 300) and is refused at 291.
  const int added = DrawsOf(type);
  // One cap serves both kinds, but runes and equipment are each counted against it on their own.
  const int cap = MasterTable::Const()->EquipmentMaxCount;
  if (info.As<RuneGacha>() && user->allRunes.Count() + added > cap) {
    SendToFather(EPopupMsg::RequireToastMsg, {GetLocalStr("MAX_RUNE_COUNT")});
    return true;
  }
  if (info.As<EquipGacha>() && user->allEquipItems.Count() + added > cap) {
    SendToFather(EPopupMsg::RequireToastMsg, {GetLocalStr("MAX_EQUIP_COUNT")});
    return true;
  }
  // A card gacha matches neither cast, so it is never refused for room.
  return false;
}

void GachaDetailMenu::OnGacha(GachaType type, bool skipYesNoPop) {
  if (IsInvenMax(type)) return;
  const List<Ref<GeneralReward>> price = user->GetGachaPrice(info, type);
  // The lines below read price[0], so an empty price ends the draw here without a message.
  if (price.Empty()) return;
  ShortagePrompt prompt{.listener = Handle<GachaDetailMenu>(this).Lock(), .fromGacha = true};
  prompt.sortingOrder = prompt.depth = prompt.layer = kUnchanged;
  if (!user->OnUsing(price[0]->RewardType, price[0]->RewardValue, prompt)) return;
  // The question is put only when the first price entry is "Cash" and neither the caller nor the
  // game's constants waive it. Any other currency draws at once.
  if (skipYesNoPop || price[0]->RewardType != "Cash" || MasterTable::Const()->SkipConfirmGacha) {
    return Gacha(info, type);
  }
  const Handle<Label>& caption = type == GachaType::Single  ? singleBtnName
                                 : type == GachaType::Multi ? multiBtnName
                                                            : multi100BtnName;
  std::string question = FormatLocal("BUY_CONFIRM", info->GetName() + " (" + caption->GetText() + ")");
  // A price of several parts is spelled out in full below the question, its entries joined by " +
  // ".
  if (price.Count() > 1) {
    question += "\n\n" + FormatLocal("CODE_PRICE", Text::Join(price.Select([](const Ref<GeneralReward>& entry) {
                                       return ClientUtil::GetRewardName(entry, true);
                                     }),
                                                              " + "));
  }
  // Nothing is bought until the player says yes; the draw type travels in the callback until then.
  ClientUtil::ShowYesNoPopupBox(question, this, BindWeak([this, type] { Gacha(info, type); }));
}

// Cards are the fallback: whatever is neither a rune nor an equipment record goes to Gacha_Card,
// which casts it to CardGachaShop.
void GachaDetailMenu::Gacha(const Ref<GachaShopPrice>& target, GachaType type) {
  if (target.As<RuneGacha>()) return Gacha_Rune(target, type);
  if (target.As<EquipGacha>()) return Gacha_Equip(target, type);
  Gacha_Card(target, type);
}

// The key of the ID differs by call, "GachaShopID" for cards and "GachaID" for items, while the
// type is sent by its enum name.
Dict GachaDetailMenu::DrawParams(const char* idKey, const Ref<GachaShopPrice>& target, GachaType type) {
  return {{idKey, target->ID}, {"GachaType", EnumName(type)}};
}

void GachaDetailMenu::Gacha_Card(const Ref<GachaShopPrice>& target, GachaType type) {
  // Recorded before the purchase is sent; a player without NotiData gets an empty list.
  oldOpenedStoryData = user->NotiData ? user->NotiData->NewOpenedStoryDungeon : List<int>{};
  const Ref<CardGachaShop> shop = target.As<CardGachaShop>();
  const Dict params = DrawParams("GachaShopID", target, type);
  const bool asList = type == GachaType::Multi100;
  // Runs once the scene is loaded. Only one of the two casts is expected to hold: asList picks
  // both the branch here and the scene name below, so the two must change together.
  const auto fill = [this, shop, type, params, asList](Handle<ScenePopupController> view) {
    const Handle<CardGachaGetView> reveal = view.As<CardGachaGetView>();
    const Handle<CardGachaGetListView> list = view.As<CardGachaGetListView>();
    if (asList) {
      list->Init(user, shop, type);
    } else {
      reveal->Init(user, shop, type);
    }
    user->CallCloudFunction(
        "BuyGacha", params, BindWeak([this, view, reveal, list](const CloudResult& result) {
          // The player may have left the reveal while the call was under way, in which case the
          // reply has nowhere to be shown.
          if (!view) return;
          if (!result.Succeeded()) {
            return DrawAnswer::CloseRefused(*this, view, reveal ? reveal->closeGroup : list->closeGroup, result);
          }
          const Dict& reply = result.reply;
          const List<Ref<GachaCardInfo>> cards = DrawAnswer::DrawnCards(user, reply);
          const List<Value> pieces = DrawAnswer::ListAt(reply, "CardPieces");
          const List<Value> rewards = DrawAnswer::ListAt(reply, "Rewards");
          // Stays unset when the reply has no such list, which lets Apply tell "no event pieces
          // sent" from an empty list.
          std::optional<List<Value>> eventPieces;
          if (reply.GetOr("EventCardPieces").IsList()) {
            eventPieces = DrawAnswer::ListAt(reply, "EventCardPieces");
          }
          // The matching bonus is passed to the single reveal only; the list view's Apply takes no
          // such argument.
          if (reveal) {
            reveal->Apply(cards, reply.GetOr("MatchingBonus").To<bool>(), pieces, rewards, eventPieces);
          } else {
            list->Apply(cards, pieces, rewards, eventPieces);
          }
        }));
  };
  ClientUtil::LoadScene<ScenePopupController>(asList ? "GachaGetListView" : "GachaGetView", BindWeak(fill), this);
}

void GachaDetailMenu::Gacha_Equip(const Ref<GachaShopPrice>& target, GachaType type) { DrawItems(target, type, false); }

void GachaDetailMenu::Gacha_Rune(const Ref<GachaShopPrice>& target, GachaType type) { DrawItems(target, type, true); }

// The two item draws differ only in their call and their reveal's scene.
void GachaDetailMenu::DrawItems(const Ref<GachaShopPrice>& target, GachaType type, bool runes) {
  SendToFather(EPopupMsg::WaitBoxOff);
  const Dict params = DrawParams("GachaID", target, type);
  // Both item scenes carry an ItemGachaGetView, so one callback serves them. The runes flag picks
  // the server call here and the scene name below, and must mean the same in both.
  const auto fill = [this, target, type, params, runes](Handle<ItemGachaGetView> view) {
    view->Init(user, target, type);
    user->CallCloudFunction(runes ? "BuyRuneGacha" : "BuyEquipGacha", params,
                            BindWeak([this, view](const CloudResult& result) {
                              if (!view) return;
                              if (!result.Succeeded())
                                return DrawAnswer::CloseRefused(*this, view, view->closeGroup, result);
                              view->SetRewards(DrawAnswer::ListAt(result.reply, "Rewards"));
                            }));
  };
  ClientUtil::LoadScene<ItemGachaGetView>(runes ? "RuneGachaGetView" : "EquipGachaGetView", BindWeak(fill), this);
}

void GachaDetailMenu::GachaFree() {
  if (!freeInfo) return;
  remainFreeCount = freeInfo->GetRemainFreeGachaCount(user);
  // Ten or more free draws left are taken as one Multi, fewer one at a time: 12 left gives Multi,
  // 9 gives Single.
  const GachaType type = remainFreeCount > 9 ? GachaType::Multi : GachaType::Single;
  // Room is checked before the advert, so nobody watches one only to be refused.
  if (IsInvenMax(type)) return;
  // The day's own free draws come with an advert, drawn when it has been watched (at once where the game has no adverts
  // to show); whichever way the draw comes, the server's count of the day holds it.
  const bool dayDraw = remainFreeCount <= freeInfo->DayLimit;
  // Draws beyond the day's limit are used up first and need no advert. With a DayLimit of 1 and 3
  // left, the first two taps draw at once and the third, at 1 left, asks for the advert unless the
  // player is a double member.
  if (dayDraw && !user->IsDoubleMember()) {
    AdManager::Instance().ShowAd("FreeGacha_" + info->ChanceType, BindWeak([this, type] { Gacha(freeInfo, type); }));
    return;
  }
  // Reached by extra draws and by members. Only a member's day draw goes on to the toast, as an
  // extra draw had no advert to spare.
  Gacha(freeInfo, type);
  // The note of the advert a membership spared goes up as no screen's own.
  if (dayDraw && father) father->OnMessage(nullptr, EPopupMsg::ShowAdRemovedToast, {"FreeGacha_" + info->ChanceType});
}
