#pragma once

#include "features/gacha/gacha_screens.h"

class Label;
class ProgressBar;
class Sprite;
class TooltipBtn;
struct UserInfo;

// What the reveals of a hero summon share: how their cards sort, the dimmer and the music's fade, and the draw's
// price and extra rewards.
namespace CardReveal {

inline constexpr float kDimmed = 0.33f;
inline constexpr int kMusicFadeFrames = 33;
inline constexpr int kLegendTier = 3;
inline constexpr float kHighlightDepth = 5;
// The cards sort on their own layer: in the list, shown alone, and shown alone on an illustration.
inline constexpr const char* kCardLayer = "Gacha";
inline constexpr int kCardOrder = 10;
inline constexpr int kHighlightOrder = 200;
inline constexpr int kIllustratedOrder = 100;

// A price in its own currency shows white; a ticket or another stand-in takes part in green.
void ShowPrice(const Handle<Label>& label, const Handle<Sprite>& icon, const Ref<GachaShopPrice>& shop, GachaType type,
               const List<Ref<GeneralReward>>& price);
// The end's offer to draw again: its price, or the summon text where the draw has none, its title, and for the event
// summon the draws left. Gives the price of the next draw.
struct AgainOffer {
  Handle<Label> price;
  Handle<Sprite> priceIcon;
  Handle<Node> summonText;
  Handle<Label> title;
  Handle<Node> eventCount;  // [optional]
  Handle<Label> eventCountNum;
  Handle<Node> button;
};
List<Ref<GeneralReward>> ShowAgainOffer(const AgainOffer& offer, const Ref<UserInfo>& user,
                                        const Ref<CardGachaShop>& shop, GachaType type, int drawn);
// The close button of a reveal's end stands at `besideX` beside a shown again button, and alone in the middle.
void PlaceCloseButton(const Handle<Node>& buttons, float besideX);
// The guarantee counters at the end of a draw, by the kind of summon; the player's counters as the server last sent
// them.
struct GuaranteePanel {
  Handle<Node> root;
  Handle<Label> desc;  // [optional]
  Handle<Node> pickupDue;
  Handle<Label> count;
  Handle<ProgressBar> gauge;
  Handle<TooltipBtn> tooltip;
  Handle<Label> avoid;
  Handle<Node> avoidFull;
  Handle<TooltipBtn> avoidTooltip;  // [optional]
  Handle<Node> againButton;         // [optional] goes to the middle of its group for a summon without a guarantee
};
void ShowGuarantees(const GuaranteePanel& panel, const UserInfo& user, const CardGachaShop& shop);
// The draw's extra rewards that the reveal shows, one pop-up each; the new heroes of a draw of several, named, with
// the card pieces together; the event's pieces.
Routine ShowDrawRewards(PopupListener father, List<Value> rewards, List<Value> pieces,
                        std::optional<List<Value>> eventPieces, List<Ref<CardInfo>> newHeroes = {});
// A hero as a reward of the pop-ups, which names it.
Value HeroReward(const CardInfo& card);
// A drawn copy's "Plus" counts the copies of its hero, for the reveal; the card as the player holds it keeps its own,
// which the draw's answer brought. The drawn card with the held "Plus" and the stats that go with it.
Ref<CardInfo> HeldForm(const UserInfo& player, const Ref<CardInfo>& drawn);
// A reveal takes the screen from its opening: no back button and none of the hub's frame, the table unblurred and
// lit. A free draw that renews by the day offers no draw again.
void TakeScreen(ScenePopupController& reveal);
bool OffersAgain(const Ref<CardGachaShop>& shop);
// The title that a hero brings the first time it comes.
Routine ShowNewTitle(PopupListener father, Ref<MasterCard> card);
bool BringsTitle(const MasterCard& card);

}  // namespace CardReveal
