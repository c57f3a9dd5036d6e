#pragma once

#include "features/gacha/gacha_screens.h"

class Label;
class Sprite;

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
// The draw's extra rewards that the reveal shows, one pop-up each; the card pieces together; the event's pieces.
Routine ShowDrawRewards(PopupListener father, List<Value> rewards, List<Value> pieces,
                        std::optional<List<Value>> eventPieces);
// A reveal takes the screen from its opening: no back button and none of the hub's frame, the table unblurred and
// lit. A free draw that renews by the day offers no draw again.
void TakeScreen(ScenePopupController& reveal);
bool OffersAgain(const Ref<CardGachaShop>& shop);
// The title that a hero brings the first time it comes.
Routine ShowNewTitle(PopupListener father, Ref<MasterCard> card);
bool BringsTitle(const MasterCard& card);

}  // namespace CardReveal
