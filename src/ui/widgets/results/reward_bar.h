#pragma once

#include "platform/scene/node.h"
#include "ui/framework/popup.h"

class Button;
class Label;
class Picture;
class Sprite;
class Texture;
class TooltipBtn;
struct CardInfo;

// One row of a reward list: a reward's icon (or card, or pictures), its name and its amount, filled from one reward
// entry. Also a closed chest that opens later, and a reward still to be earned. The template "Results/RewardBar".
class RewardBar : public Component {
 public:
  Handle<Label> rewardName;
  Handle<Label> rewardValue;        // its node is named after the reward key, so that later steps know the kind
  Handle<Label> specialRewardText;  // [optional]
  Handle<Sprite> rewardIcon;        // [optional]
  Handle<Sprite> rewardCard;        // [optional]
  Handle<Sprite> rewardBox;         // [optional]
  Handle<Button> cardOpenBtn;       // [optional]
  Handle<Button> boxOpenBtn;        // [optional]
  Handle<Picture> tex1;             // [optional]
  Handle<Picture> tex2;             // [optional]
  Handle<Node> getState;            // [optional]
  Handle<Sprite> background;        // [optional]
  Handle<Node> effect;              // [optional]
  Handle<TooltipBtn> toolTip;       // [optional]
  Ref<CardInfo> ci;
  Ref<IPopupMsgListener> father;
  bool showRewardIcon = true;
  int overlapCnt = 1;

  // Later keys overwrite what earlier ones wrote. An amount shows divided by `multiplier`, for ApplyMultiplier.
  virtual void Apply(const Dict& data, const PopupListener& father, float multiplier);
  // Rolls the amount up by `multiplier`; an amount that Apply divided by the same one ends where it was given.
  void ApplyMultiplier(float multiplier);
  void ApplyReserved(int index, const Dict& data);

  std::string GetName() const;
  void SetName(const std::string& text);
  void HideRewardIcon();
  void SetBackgroundColor(Color color);

  void ShowRewardBox(int tier);
  void OpenRewardBox();
  void OpenRewardBoxImmediately();
  void OnCardOpen();
  void Crack() {}

 private:
  void ShowIcon(const std::string& sprite);
  void ShowCard(bool shown);
  void ClearSpecialText();
  void SetTooltip(const std::string& key, std::optional<std::string> desc, bool overrideText);
  void SetSpecialText(std::string text);
  void AmountRow(const std::string& key, const Value& value, float multiplier);
  void ApplyCard(const Value& record);
  void ApplyQuestItem(const std::string& key, const Value& value);
  void ApplyTicket(const std::string& key, const Value& value, const Dict& data);
  void ApplyEventToken(const Value& value);
  void ApplyPieceCount(const Value& value, const Dict& data);
  void ApplyRandomCard(int tier);
  void ApplyRune(int runeID);
  void ApplyCardPiece(int cardID, const Dict& data);
  void ApplyEquipment(int id);
  void ShowQuestItem(const Ref<Texture>& texture);

  // The amount as given to Apply, and the multiplier that divided it.
  std::optional<double> givenAmount_;
  float givenMultiplier_ = 1;
};
