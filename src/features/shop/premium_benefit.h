#pragma once

#include "features/gacha/summon_screen.h"

class Button;
class Label;
class Widget;
struct PremiumBenefitInfo;
struct UserInfo;

// The tile of one bundle's free summons: how many are left.
class PremiumBenefitItem : public Component {
 public:
  std::string bundleID;
  Handle<Label> remainCount;
  Handle<Widget> maskPanel;  // [optional] drawn over the tile

  void Init(const Ref<UserInfo>& player, const Handle<ScenePopupController>& screen = {});
  void ShowLeft(int left);
};

// The free summons that bundles bring, one at a time and a server day apart: a tile for each bundle with summons left,
// the time to the next one and the summon's button. The scene "PremiumBenefitMenu".
class PremiumBenefitMenu : public SummonScreen {
 public:
  List<Handle<PremiumBenefitItem>> items;
  List<Handle<Widget>> itemPos;  // the places of the tiles, in order
  Handle<Label> timer;
  Handle<Node> noti;
  Handle<Button> button;

  void Init(const Ref<UserInfo>& player);
  void Gacha();
  void OnMessage(const Ref<IPopup>& sender, EPopupMsg msg, const List<Value>& param) override;

  static int LeftOf(const PremiumBenefitInfo& info);

 protected:
  Routine UpdateTimer() override;
  void OnSummoned(const Dict& reply) override;

 private:
  std::string summonedBundle;
};
