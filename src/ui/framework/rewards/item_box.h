#pragma once

#include "platform/widgets/label.h"
#include "platform/widgets/sprite.h"

class TooltipBtn;
struct GeneralReward;
struct MasterCardBack;

// Shows one reward: its icon, its count or name, and its tooltip. Lists reuse a box, so every SetBox first undoes what
// the previous kind of reward changed. Scenes use the template <RewardIcon>.
class ItemBox : public Component {
 public:
  std::string type;  // of the reward on show
  Handle<Sprite> gemImg;
  Handle<Sprite> shopIconImg;     // [optional] stands in for an icon that the atlas of `gemImg` lacks
  Handle<Label> titleLabel;       // [optional]
  Handle<Label> gemNum;           // the count; without an `itemLabel` also the name
  Handle<Label> itemLabel;        // [optional]
  Handle<Sprite> acquiredImg;     // [optional]
  Handle<Sprite> cardFrame;       // [optional]
  Handle<Sprite> cardFrameInner;  // [optional]
  Handle<Picture> tex1;           // [optional]
  Handle<Picture> tex2;           // [optional] layered with `tex1`
  Handle<Picture> cardShadowTex;  // [optional]
  Handle<TooltipBtn> tooltip;     // [optional]
  bool UseLegendBackTexture = false;
  bool goldUseKFormat = false;
  bool cardPieceShowCount = false;

  void SetBox(const std::string& rewardType, int value, int extra);
  void SetBox(const Ref<GeneralReward>& reward);  // with the reward's own name, picture and size, where it has them
  void SetBox(const std::string& title, const std::string& rewardType, int value, int extra);

  void TextMode(int fontSize);  // what `gemNum` says is a name, not a count
  void SetPackageBox();
  void Acquired(bool acquired);
  void SetTexture(const std::string& atlasName, const std::string& spriteName);
  void SetRandomCardIcon();
  void LoadCardBackImg();

  // Both do nothing without a button.
  static void SetRewardTooltip(const Handle<TooltipBtn>& button, const std::string& rewardType, int value, int extra);
  static void SetRewardTooltip(const Handle<TooltipBtn>& button, const Ref<GeneralReward>& reward);
  static std::string GetMembershipTooltip(const std::string& membershipType);
  static int GetSummonMembershipFreeSummonCount();

 protected:
  void OnEnable() override { LoadCardBackImg(); }

 private:
  friend class RewardPainter;

  void UndoPreviousKind();
  void NarrowIcon(float widthToHeight, bool truncate = false);  // rounds halves to even unless it truncates
  void ResizePicture(Vec2 size);
  void ShowCardBack(const Ref<MasterCardBack>& wanted, const Ref<Texture>& texture);

  // What the next SetBox restores.
  std::optional<float> oriGemImgSize;
  std::optional<Vec2> tex1OriSize;
  std::optional<Vec2> tex2OriSize;
  std::optional<float> oriGemNumFontSize;
  std::optional<Color> oriGemNumColor;

  Ref<MasterCardBack> reservedCardBack;  // until its picture has arrived
  RoutineHandle cardBackLoadRoutine;
};
