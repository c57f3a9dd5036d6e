#pragma once

#include "platform/audio/audio_clip.h"
#include "platform/physics/physics.h"

class HomingMissile;
class Picture;
class RigidBody2D;
struct GeneralReward;

// Plays the bounce sound of one kind of drop, each time its body hits something.
class DropItemSound : public Component, public ContactListener {
 public:
  struct DropItemSoundInfo {
    std::string assetName;
    Ref<AudioClip> clip;
  };

  List<DropItemSoundInfo> dropItemSounds;     // [no-reflect] dropItemSounds="Gold:Sound/coin Cash:Sound/gem"
  std::optional<DropItemSoundInfo> curSound;  // [no-reflect]

  void Apply(const std::string& assetName);
  void OnContactBegin(const Collision& collision) override;
  bool SetAttribute(const SceneAttribute& attribute) override;
  void CopyFrom(const Component& original, const CopyMap& map) override;
};

// A reward that a fallen monster drops: flung up, it bounces until the board sweeps it into the reward bag.
class DropItem : public Component {
 public:
  // The last three are its own node's unless set.
  Handle<HomingMissile> missile;  // [optional]
  Handle<Picture> icon;
  Handle<RigidBody2D> r;            // [optional]
  Handle<DropItemSound> dropSound;  // [optional]
  List<std::string> useExtraDropItemType{"DungeonEventToken", "PickupSummonTicket"};

  void Drop(const Ref<GeneralReward>& reward);
  void Gather(const Handle<Node>& target, float delay);
  void StartHomming();
  // The picture's name under "DropItem/".
  std::string ImageName(const GeneralReward& reward) const;

 protected:
  void OnCreate() override;

 private:
  void OnFrame() override;
};
