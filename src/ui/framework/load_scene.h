#pragma once

#include "platform/scene/scene.h"
#include "ui/framework/scene_popup_controller.h"

// The one road by which screens are opened.
namespace ClientUtil {

template <class T>
using ScreenCallback = std::function<void(Handle<T>)>;

// LoadScene without its type.
struct ScreenRequest {  // [no-reflect]
  std::string sceneName;
  Handle<ScenePopupController> (*find)(const Scene&) = nullptr;
  ScreenCallback<ScenePopupController> fill;
  PopupListener listener;
  Callback closeCallback;
  Callback failCallback;  // the screen did not open: dropped, missing or without its controller
  bool multiOpen = true;
  LoadSceneMode mode = LoadSceneMode::Additive;

  template <class T>
  static ScreenRequest For(std::string name, ScreenCallback<T> callback, PopupListener listener) {
    ScreenRequest request{.sceneName = std::move(name), .listener = std::move(listener)};
    request.find = [](const Scene& scene) { return scene.Find<T>().template As<ScenePopupController>(); };
    if (callback) {
      request.fill = [callback = std::move(callback)](Handle<ScenePopupController> screen) {
        callback(screen.As<T>());
      };
    }
    return request;
  }
};
void OpenScreen(ScreenRequest request);
Routine OpenScreenAndWait(ScreenRequest request, Callback onFinish = {});

// Loads the scene and, on a later frame, opens its T with `listener` as father and hands it to `callback` to be filled.
// T may be a base class or an interface of the screen. Without `multiOpen` the request is dropped while another is
// pending, which guards against a double tap. A screen whose scene file does not exist is reported through NotYet.
template <class T = ScenePopupController>
void LoadScene(std::string strName, std::type_identity_t<ScreenCallback<T>> callback, PopupListener listener,
               Callback closeCallback = {}, bool multiOpen = true, LoadSceneMode mode = LoadSceneMode::Additive) {
  ScreenRequest request = ScreenRequest::For<T>(std::move(strName), std::move(callback), std::move(listener));
  request.closeCallback = std::move(closeCallback);
  request.multiOpen = multiOpen;
  request.mode = mode;
  OpenScreen(std::move(request));
}

// The same as a routine that ends when the screen is gone, or could not be opened.
template <class T = ScenePopupController>
Routine LoadSceneAndWait(std::string strName, std::type_identity_t<ScreenCallback<T>> callback,
                         PopupListener listener) {
  return OpenScreenAndWait(ScreenRequest::For<T>(std::move(strName), std::move(callback), std::move(listener)));
}

// Scenes loaded by any other road than LoadScene are logged as errors from the first call to the second.
void OnSceneLoaded(const Ref<Scene>& scene, LoadSceneMode mode);
void InitSceneLoadedFunc();
void ClearSceneLoadedFunc();

// From a request until the next screen has been filled.
bool IsSceneLoading();
// While any screen asked for has not yet been filled, however many were asked for at once. IsSceneLoading's flag is
// cleared by the first of them to come, while the others are still on their way.
bool IsAnySceneLoading();

}  // namespace ClientUtil
