#pragma once

#include "ui/framework/lists/centered_lists.h"

class Label;
class Picture;
class WaveText;
struct MasterCardBack;
struct MasterUISkin;

// What the rows of the skin and the card back carousels share. A row's data is its record's id.
class CosmeticRow : public UIPopupListItem<int> {
 public:
  Handle<Panel> panel;
  Handle<Picture> texture;
  Handle<Picture> textureGrayscale;  // over it while it is not owned
  Handle<Node> usingMark;            // [optional]
  Handle<Node> timerObj;             // [optional]
  Handle<Node> grayFrame;            // while it is neither owned nor for sale
  Handle<Label> timer;               // [optional]
  Handle<Label> discount;
  Handle<WaveText> waveText;  // [optional]
  Handle<Node> newNoti;       // [optional]

  virtual void UpdateUserInfo(const Ref<UserInfo>& user, int settingIndex) = 0;
  void ShowBanner(bool show, const std::string& textKey);

 protected:
  // How the row's record stands with the player.
  struct Standing {  // [no-reflect]
    bool ownedForGood = false;
    bool granted = false;  // for a time
    bool sellable = false;
    bool inUse = false;
    bool unseen = false;
    bool onSale = false;
    float discountRatio = 0;
    DateTime end;  // of its discount or its grant, whichever is later
  };

  CosmeticRow() = default;
  void ShowImage(const std::string& image);
  void ShowStanding(const Standing& standing);

 private:
  Routine UpdateTimer(DateTime end);
};

class UIListItemUISkin : public CosmeticRow {
 public:
  Handle<Label> skinItemCount;      // [optional]
  Handle<Label> addSkinItemPrice;   // [optional]
  Handle<Picture> skinItemIcon;     // [optional]
  Handle<Picture> addSkinItemIcon;  // [optional]
  Handle<Node> addSkinItem;         // [optional] the button that buys the next item
  Handle<Node> selectedObj;         // [optional]

  using CosmeticRow::Apply;
  void Apply(const int& id) override;
  void UpdateUserInfo(const Ref<UserInfo>& user, int settingIndex) override;
  void UpdateSelected(bool selected);
  void SetSortingOrder(int order) override;
  // The event's default skin, which the standard skin's row shows instead.
  Ref<MasterUISkin> GetOverrideInfo() const { return overrideInfo; }

  // For the row's own buttons; they reach the UISkinSelector around it.
  void OnTap();
  void OnAddItem();

 protected:
  void OnCreate() override;

 private:
  void ShowItems(const UserInfo& user);

  Ref<MasterUISkin> info;
  Ref<MasterUISkin> overrideInfo;
};

class UIListItemCardBack : public CosmeticRow {
 public:
  using CosmeticRow::Apply;
  void Apply(const int& id) override;
  void UpdateUserInfo(const Ref<UserInfo>& user, int settingIndex) override;
  void SetSortingOrder(int order) override;
  Ref<MasterCardBack> GetOverrideInfo() const { return overrideInfo; }

  // The row's tap; it reaches the CardBackSelector around it.
  void OnTap();

 private:
  Ref<MasterCardBack> info;
  Ref<MasterCardBack> overrideInfo;
};
