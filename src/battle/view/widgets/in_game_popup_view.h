#pragma once

#include "battle/view/widgets/battle_board.h"
#include "ui/framework/popup_controller.h"

class AskAdsBox;
class Button;
class Label;
class LayoutContainer;
class Sprite;
struct InGamePopupBox;

// Whatever plays the engine's messages: the battle screen and its pop-ups.
class IGameMessageHandler {  // [no-reflect]
 public:
  virtual Routine HandleMessage(Ref<GameMessage> message) = 0;

 protected:
  ~IGameMessageHandler() = default;
};

// A view of the decision that the battle waits for.
class IinGamePopup : public IGameMessageHandler {  // [no-reflect]
 public:
  virtual void OnOpen(const Ref<GameMaster>& master, const Handle<BattleBoard>& view,
                      const Ref<InGamePopupBox>& info) = 0;
  virtual void Apply(const Ref<InGamePopupBox>& info) = 0;
  virtual void Close() = 0;

 protected:
  ~IinGamePopup() = default;
};

// The base of the pop-ups inside the battle screen, made from "InBattlePopup/" + the box's type. The screen opens one
// for each box, hands it the messages of that box and closes it when the box closes; the back key never does.
//
// A view plays a message of type T with its handler of that name: it lists its handlers in its own `Handlers()`.
class InGamePopupView : public PopupController, public IinGamePopup {
 public:
  using IinGamePopup::Close;

  bool CanClose() override { return false; }
  void Close() override { PopupController::Close(); }

  // Its handler for the message's type, when it has one, then every child in order. Not to be overridden.
  Routine HandleMessage(Ref<GameMessage> message) final;

  void OnOpen(const Ref<GameMaster>& master, const Handle<BattleBoard>& view,
              const Ref<InGamePopupBox>& info) override {}
  void Apply(const Ref<InGamePopupBox>& info) override {}
  virtual void SetTimeLimit(float expire2) {}  // seconds before the server chooses (live matches)
  // The engine has closed this view's box: the view closes and its object goes. A view that leaves with an animation
  // plays it on its own, as the battle screen goes straight on, and is destroyed at its end.
  virtual void OnBoxClosed();

 protected:
  template <class View>
  using HandlerTable = Map<std::string, Routine (View::*)(Ref<GameMessage>)>;

  // The routine of the handler named `type`, or none.
  virtual std::optional<Routine> Handlers(const std::string& type, const Ref<GameMessage>& message) { return {}; }

  template <class View>
  static std::optional<Routine> Run(View& view, const HandlerTable<View>& table, const std::string& type,
                                    const Ref<GameMessage>& message) {
    const auto handler = table.Find(type);
    if (!handler) return {};
    return (view.**handler)(message);
  }
};

// After a defeat: go on for gems, gold or a video, or leave for the map or a retry. The template
// "InBattlePopup/DefeatPopup".
class DefeatPopup : public InGamePopupView {
 public:
  static constexpr int kGoldCharge = 9999;  // shown where a mode has no gold rule

  Handle<LayoutContainer> buttonGrid;
  Handle<LayoutContainer> homeBtnGrid;
  Handle<Button> cashBtn;
  Handle<Button> adBtn;
  Handle<Button> adSkipBtn;
  Handle<Button> homeBtn;
  Handle<Button> stopBtn;
  Handle<Button> retryBtn;
  Handle<Sprite> membershipIcon1;
  Handle<Sprite> membershipIcon2;
  Handle<Node> adLock;  // while one of these is shown its offer does nothing
  Handle<Node> cashLock;
  Handle<Node> adSkipLock;
  Handle<Node> adSkipDisableLock;  // [optional]
  Handle<Node> doubleMembership;   // the hint that a double membership skips the video
  Handle<Node> fixCashPrice;       // while an event fixes the price
  Handle<Label> cashPrice;
  Handle<Label> goldPrice;
  Handle<Label> stopDesc;  // [optional]
  Handle<AskAdsBox> freeContinueBox;
  std::string gameMod;
  int modID = 0;
  bool updateByDoubleMember = false;

  void OnOpen(const Ref<GameMaster>& master, const Handle<BattleBoard>& view, const Ref<InGamePopupBox>& info) override;
  void Init(const Ref<UserInfo>& user, const Ref<GameMaster>& master, const Handle<BattleBoard>& gv);

  void Resurrection();
  void OnGold();
  void OnAdv();
  void OnFreeContinue();
  void OnResurrectionDoubleMember();
  void ShowDoubleMemberMsg();
  void OnResurrection(bool success, Dict& data);
  void GoHome();
  void Retry();
  void OnStop();
  void Close() override;
  static void ShowObjs(bool show, const List<Handle<Button>>& list);
  static void ShowObjs(bool show, const List<Handle<Node>>& list);
  void UpdateAdBtn(bool isDoubleMember);
  void SendBattleEnd(Callback act);

  const Ref<InGamePopupBox>& Info() const { return info; }

 private:
  int CashPrice() const;
  void RefreshEvent();
  void Continue(bool isCash, bool isAd, bool isFree);

  Ref<UserInfo> user;
  Ref<GameMaster> master;
  Handle<BattleBoard> gv;
  Ref<InGamePopupBox> info;
};
