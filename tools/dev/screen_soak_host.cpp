#include "dev/screen_soak_host.h"

#include "data/client/game_server_client.h"
#include "data/player/user_info.h"
#include "platform/net/http_client.h"
#include "platform/render/camera.h"
#include "platform/widgets/label.h"
#include "ui/framework/boxes/popup_boxes.h"

SoakHost::SoakHost() {
  AppServices::Install(this);
  RulesHost::Install(this);
  ServerClientHost::Install(this);
}

SoakHost::~SoakHost() {
  ServerClientHost::Install(nullptr);
  RulesHost::Install(nullptr);
  AppServices::Install(nullptr);
}

Handle<Camera> SoakHost::WorldCamera() { return Camera::All().First(); }

void SoakHost::WaitFor(Engine& engine, const std::function<bool()>& condition, const std::string& what) {
  const double deadline = Clock::MonotonicSeconds() + 30;
  while (!condition()) {
    if (Clock::MonotonicSeconds() > deadline) throw Error("the local server did not answer " + what);
    engine.Step();
  }
}

// The way a new player comes in: a guest login, a player made for it, and the player's state from the boot.
void SoakHost::Connect(Engine& engine) {
  Http::SetLockstep(true);  // each stepped frame first waits for the calls under way
  GameServerClient& client = GameServerClient::Instance();
  client.InitServerClient();
  client.Register([](bool, const std::string&) {});
  WaitFor(engine, [&] { return client.GetCurrentUser() != nullptr; }, "the login");

  const auto call = [&](const std::string& function) {
    // Held apart from this frame, for an answer that comes after the wait has given up.
    const auto answer = New<std::optional<BackendAnswer>>();
    client.backendClient->CallFunction(function, {}, [answer](const BackendAnswer& received) { *answer = received; });
    WaitFor(engine, [&] { return answer->has_value(); }, function);
    if ((*answer)->failed) throw Error(function + ": " + (*answer)->error);
    return **answer;
  };
  call("CreateUser");
  const Dict boot = call("GameBoot").result.AsMap();
  client.LoadPlayer(
      boot, [this](const Ref<UserInfo>& loaded) { serverPlayer = loaded; },
      [](const std::string& message) { throw Error("the player did not load: " + message); });
  WaitFor(engine, [this] { return serverPlayer != nullptr; }, "the player's state");
}

void SoakHost::ShowMessage(const std::string& text, Callback onOk, const Ref<Object>&) {
  boxesShown.Set(text, boxesShown.GetOr(text) + 1);
  taps_.Add(std::move(onOk));
}

void SoakHost::ShowShortage(const std::string& message, const ShortagePrompt&) { ShowMessage(message, {}, {}); }

void SoakHost::OfferCharging(const Ref<UserInfo>&, const std::string& currency, const std::string&,
                             const ShortagePrompt&) {
  ShowMessage("not enough " + currency, {}, {});
}

int SoakHost::TapAwayBoxes() {
  const List<Callback> taps = std::exchange(taps_, {});
  for (const Callback& tap : taps) {
    if (tap) tap();
  }
  // The boxes that screens open for themselves, such as a result screen's word on a refused claim.
  // One that never closes is tapped once.
  tapped_.RemoveAll([](const Handle<OkPopupBox>& box) { return !box; });
  const List<Handle<OkPopupBox>> boxes =
      Scenes::FindAll<OkPopupBox>().Where([this](const Handle<OkPopupBox>& box) { return !tapped_.Contains(box); });
  for (const Handle<OkPopupBox>& box : boxes) {
    tapped_.Add(box);
    const std::string text = box->label ? box->label->GetText() : "";
    boxesShown.Set(text, boxesShown.GetOr(text) + 1);
    box->OnOkay();
  }
  return taps.Count() + boxes.Count();
}
