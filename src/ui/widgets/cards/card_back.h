#pragma once

#include "platform/scene/node.h"

class ParticleSystem;
class Picture;
class Texture;
struct BattleSetting;
struct MasterCardBack;

// The row that a deck's card back id stands for at the moment; none for an id outside the table.
Ref<MasterCardBack> FindShownCardBack(int cardBackID);

// The picture of a card back, from which the home table bakes its cards.
class CardBackImg : public Component {
 public:
  Handle<Picture> texture;
  std::string reservedImg;  // waits until it is shown

  void OnCardBackChange(int cardBackID) { OnChanged(cardBackID); }
  void OnSettingChanged(const Ref<BattleSetting>& setting);
  void OnChanged(int cardBackID);
  void LoadTexture(const std::string& imageName);

 protected:
  void OnEnable() override;

 private:
  void Show(const std::string& imageName, const Ref<Texture>& loaded);

  std::string wanted_;
};

// Plays its card back's form of one battle effect: the template "CardBackEffect/<effect>_<baseName>".
class CardBackEffect : public Component {
 public:
  std::string baseName;
  Handle<Node> inst;   // [optional]
  int CardBackID = 0;  // set before its first frame

 protected:
  void OnEnable() override;
  void OnFirstFrame() override;

 private:
  void OnFrame() override;

  enum class Ending { Never, Hides, DestroysItself } ending_ = Ending::Never;
};
