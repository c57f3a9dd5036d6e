#include "ui/screen_fixture.h"

#include "app/startup/application.h"
#include "data/player/player_fixture.h"
#include "platform/device/preferences.h"
#include "platform/net/http_client.h"
#include "platform/render/camera.h"
#include "platform/render/screen.h"
#include "ui/game_data_fixture.h"

void StandInHub::OnMessage(const Ref<IPopup>& sender, EPopupMsg msg, const List<Value>& param) {
  ScenePopupController::OnMessage(sender, msg, param);
  // One line per message: its name, its sender or "-" for none, then the parameters. GoNext from
  // PopupBox with {7} gives "GoNext PopupBox 7".
  List<std::string> words{EnumName(msg), sender ? sender->GetName() : "-"};
  words.AddRange(param.Select([](const Value& value) { return value.ToString(); }));
  heard.Add(Text::Join(words, " "));
  heardParams.Add(param);
  if (onHeard) onHeard(msg, param);

  AppServices& services = AppServices::Get();
  if (msg == EPopupMsg::WaitBoxOn) services.WaitBoxOn();
  if (msg == EPopupMsg::WaitBoxOff) services.WaitBoxOff();
  if (msg == EPopupMsg::RequireToastMsg) {
    services.Toast(param[0].AsText(), param.GetOr(1, AppServices::kToastHeight).As<float>(),
                   param.GetOr(2, AppServices::kToastSeconds).As<float>());
  }
  if (msg == EPopupMsg::GetIapPriceString) {
    param[1].As<CallbackObject<std::string>>()(storePrices.GetOr(param[0].AsText()));
  }
  if (msg == EPopupMsg::NewUserInfoReceived) {
    // Walks a copy of the list, since a screen may open or close pop-ups while it handles the
    // message.
    for (const Handle<IPopup>& popup : List(GetPopups())) {
      const Handle<ScenePopupController> screen = popup.As<ScenePopupController>();
      if (screen) screen->OnMessage(this, EPopupMsg::UserInfoUpdated, {AppServices::CurrentUser()});
    }
  }
}

void StandInHub::OnFrame() {
  // A screen with nothing over it is its own GetTop, so without the check for an empty list the
  // back key would ask the hub itself to close.
  if (Input::BackPressed() && !GetPopups().Empty() && GetTop()->CanClose()) GetTop()->ReqClose();
}

Handle<Camera> StandInServices::WorldCamera() { return Camera::All().First(); }

void StandInServices::Toast(const std::string& text, float posY, float showTime) {
  hub->toasts.Add(text);
  hub->toast->ShowToast(text, posY, showTime);
}

void StandInServices::ShowMessage(const std::string& text, Callback onOk, const Ref<Object>& listener) {
  ClientUtil::ShowPopupBox(text, listener ? PopupListener(listener.Cast<IPopupMsgListener>()) : hub, onOk);
}

ScreenTest::ScreenTest() : offline(std::make_unique<TestPlayerHost>()) {
  LoadGameData();
  GameSettings::Load();
  services.user = user = MakeNewPlayer(offline->login);

  engine.emplace(EngineOptions{.extra_asset_roots = {Paths::SourceDir() + "/tests/ui/assets"}});
  frontEnd = OpenFrontEnd(*engine, {.title = "Test", .headless = true});
  driver.emplace(*engine, *frontEnd);
  Http::SetLockstep(true);
  services.hub = hub = Scenes::LoadNow("StandInHub")->Find<StandInHub>();
  hub->Open(nullptr);
  // Drops what the setup itself asked for, so that a test which takes the requests finds only its
  // own.
  TakeNotYetRequests();
}

ScreenTest::~ScreenTest() {
  // What the hub heard may hold the screens that spoke to it, and they hold the hub.
  if (hub) hub->heardParams.Clear();
  // The driver was built on the engine and the front end, so it goes first. Left to the members'
  // own destruction, all three would outlive UnloadGameData.
  driver.reset();
  frontEnd.reset();
  engine.reset();
  UnloadGameData(log);
}

void ScreenTest::Connect() {
  offline.reset();
  GameServerClient& client = GameServerClient::Instance();
  // A screen's test plays alone: the server seats no other players, whose day would only slow its first answer.
  client.InitServerClient({.localBots = 0});
  client.Register([](bool, const std::string&) {});
  WaitFor([&] { return client.GetCurrentUser() != nullptr; });
  CallDirectly("CreateUser");

  // Cleared so that the last wait can tell the server's player from the offline one.
  user = nullptr;
  client.LoadPlayer(
      CallDirectly("GameBoot").result.AsMap(), [this](const Ref<UserInfo>& loaded) { services.user = user = loaded; },
      [](const std::string& message) { throw Error(message); });
  WaitFor([this] { return user != nullptr; });
}

BackendAnswer ScreenTest::CallDirectly(const std::string& function) {
  // Shared with the callback, so a reply that comes after WaitFor has thrown still has a place to
  // be written.
  const auto answer = New<std::optional<BackendAnswer>>();
  const auto keep = [answer](const BackendAnswer& received) { *answer = received; };
  GameServerClient::Instance().backendClient->CallFunction(function, {}, keep);
  WaitFor([&] { return answer->has_value(); });
  if ((*answer)->failed) throw Error(function + ": " + (*answer)->error);
  return **answer;
}

// By the wall clock, since workers do not keep pace with stepped frames.
void ScreenTest::WaitFor(const std::function<bool()>& condition) {
  // The condition is tested before the deadline and before any step: one that already holds steps
  // no frame.
  const double deadline = Clock::MonotonicSeconds() + 30;
  while (!condition()) {
    if (Clock::MonotonicSeconds() > deadline) throw Error("The server did not answer");
    engine->Step();
  }
}

Handle<Node> ScreenTest::ShowText(const std::string& xml) {
  const Ref<Scene> scene =
      Scenes::LoadText(R"(<Scene name="Shown"><UIRoot component="ScenePopupController"><Node name="shown">)" + xml +
                       "</Node></UIRoot></Scene>");
  const Handle<ScenePopupController> screen = scene->Find<ScenePopupController>();
  screen->Open(hub);
  screen->BringToFront();
  engine->StepFrames(3);
  return screen->GetNode()->Find("shown");
}

void ScreenTest::Shot(const std::string& name) {
  const char* folder = std::getenv("VORENDAL_SHOTS");
  // Without the variable no frame is stepped and no size changes.
  if (!folder) return;
  File::MakeFolder(folder);
  engine->Step();  // settles the layout
  driver->Shot(Format("{0}/{1}.png", folder, name));
  Screen::SetSize(1080, 2340);
  engine->StepFrames(3);
  driver->Shot(Format("{0}/{1}-tall.png", folder, name));
  Screen::SetSize(768, 1024);
  engine->StepFrames(3);
  driver->Shot(Format("{0}/{1}-wide.png", folder, name));
  Screen::SetSize(540, 1260);
  engine->StepFrames(3);
  driver->Shot(Format("{0}/{1}-long.png", folder, name));
  // Back to the size that the tests' points count on: {270, 480} is its middle.
  Screen::SetSize(540, 960);
  engine->StepFrames(3);
}

List<std::string> ScreenTest::TakeErrors() {
  // Empties the log as it reads, so a second call gives only the errors logged since.
  return std::exchange(log.entries, {}).Select([](const LogEntry& entry) { return entry.message; });
}
