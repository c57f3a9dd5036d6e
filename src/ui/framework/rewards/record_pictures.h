#pragma once

#include "platform/scene/node.h"

class Picture;
class Sprite;
enum class CardAttribute;
struct MasterRandomBox;
struct MasterTrialTowerReward;
struct TitleCardInfo;

// How master records show themselves in widgets.

void SetBoxImg(const MasterRandomBox& box, const Handle<Sprite>& sprite);
// A name with a "/" is a picture's path, and keeps its proportions; any other is a square of the atlas "ShopIcon".
void SetImg(const std::string& img, const Handle<Picture>& texture);
void SetImg(const TitleCardInfo& card, const Handle<Picture>& texture);
// Either widget may be missing.
void SetRewardIcon(const MasterTrialTowerReward& reward, const Handle<Sprite>& icon_sprite,
                   const Handle<Picture>& icon_tex);

// Gives a card's inner plate the look of its element.
void SetCardInnerColor(const Handle<Sprite>& sprite, CardAttribute attribute);
