#pragma once

#include "platform/scene/node.h"

class AudioClip;
class Label;
class MountedRune;
class RuneBoard;
class RuneImg;
class Tweener;
struct MasterRuneCombination;
struct RuneInfo;
struct UserInfo;

// A row of a rune inventory while its rune is being dragged.
class IDraggedRune {
 public:
  virtual Ref<RuneInfo> DraggedRune() = 0;
  virtual Handle<Node> DragTarget() = 0;  // the picture that follows the finger

 protected:
  ~IDraggedRune() = default;
};

// Something that a rune can be dropped on.
class IRuneDrop {
 public:
  virtual bool OnRuneDrop(IDraggedRune& row) = 0;  // whether it took the rune
  virtual void OnRuneHover(IDraggedRune& row) = 0;
  virtual void OnRuneLeave(IDraggedRune& row) = 0;
  virtual bool IsMagnet() = 0;

 protected:
  ~IRuneDrop() = default;
};

// What the slots ask of the rune screen around them.
class IRuneSlotOwner {
 public:
  virtual List<Handle<MountedRune>> Slots() = 0;
  virtual void Preview(const Ref<RuneInfo>& rune, int runePos) = 0;
  virtual void CancelPreview() = 0;
  virtual void CloseRuneInfo() = 0;
  virtual bool Mount(const Ref<RuneInfo>& rune, int runePos) = 0;
  virtual void UnMount(int runePos) = 0;

 protected:
  ~IRuneSlotOwner() = default;
};

// One of the three slots of the rune screen. It shows either its rune's name or its ability.
class MountedRune : public Component, public IRuneDrop {
 public:
  int runePos = 0;
  Handle<Label> runeName;
  Handle<Label> ability;
  Handle<RuneImg> runeImg;  // [optional]
  Ref<RuneInfo> runeInfo;
  Ref<AudioClip> unmountSound;

  void Apply(const Ref<RuneInfo>& rune, const Ref<MasterRuneCombination>& combination);
  void Preview(const Ref<RuneInfo>& oldRune, const Ref<RuneInfo>& newRune);
  void ShowRuneName();
  void ShowAbility();
  void OnClick();
  const Ref<RuneInfo>& GetData() const { return runeInfo; }

  bool OnRuneDrop(IDraggedRune& row) override;
  void OnRuneHover(IDraggedRune& row) override;
  void OnRuneLeave(IDraggedRune& row) override;
  bool IsMagnet() override { return true; }

 private:
  Handle<IRuneSlotOwner> runeMenu() const;
  bool IsBeyondItsUses() const;
};

// The line of the rune screen for the combination that the slots make.
class MountedRuneCombination : public Component {
 public:
  Handle<Label> combinationName;
  Handle<Label> ability;

  void Apply(const Ref<MasterRuneCombination>& combination, const Ref<UserInfo>& user);
  void Preview(const Ref<MasterRuneCombination>& oldOne, const Ref<MasterRuneCombination>& newOne,
               const Ref<UserInfo>& user);
  void ShowRuneName();
  void ShowAbility();
};

// One button for each of the player's decks.
class RuneSlotSelector : public Component {
 public:
  List<Handle<Node>> SlotBtns;
  Handle<Label> slotIndexText;
  Handle<Label> runeDesc;         // [optional]
  Handle<Node> emptyRuneSlotTip;  // [optional]

  void Apply(const Ref<UserInfo>& user);
  void OnSlotBtn(int slot);
};
