#pragma once

#include "platform/scene/node.h"

class CardIllustration;
class Label;
class Widget;
struct IllustrationInfo;
struct TitleCardInfo;

// The title screen, which covers the hub while the game starts. Its art is the one that the last login chose.
class TitleScene : public Component {
 public:
  Handle<Label> processText;
  Handle<Label> versionText;
  Handle<Node> mainTitle;
  Handle<Node> subTitle;
  Handle<Widget> blocker;
  Handle<Node> cardRoot;
  List<Handle<Node>> cardImages;
  Handle<Widget> illustrationRoot;
  Handle<CardIllustration> illustration;
  Handle<Widget> illustrationBG;
  List<Handle<Node>> fakeCards;
  Handle<Node> loadingEff;

  // How the cards fly out, in seconds, design units and degrees.
  float moveTime = 0.25f;
  float rotTime = 0.25f;
  float delayGap = 0.2f;
  float rotDelayGap = 0.1f;
  Vec3 movePos{-300, 0, 0};
  Vec3 rot{-30, 0, 0};

  static bool IsOn() { return static_cast<bool>(obj); }

  void SetProgress(const std::string& text, bool doDot);
  void Off();  // fades out, and destroys the screen

 protected:
  void OnCreate() override;
  void OnFirstFrame() override;

 private:
  void UpdateDots();
  void ApplyStoredLayout();
  void ShowCardSet(const List<Ref<TitleCardInfo>>& cards);
  void ShowIllustration(const Ref<IllustrationInfo>& info);

  static inline Handle<TitleScene> obj;

  std::string dots;
  std::string requiredText;
};
