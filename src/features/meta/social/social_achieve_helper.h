#pragma once

#include "base/base.h"

// The bridge to the phone's own list of achievements. This game is not published with an account on such a service,
// so nobody is ever signed in: the layer says so when asked, keeps on the device what it was asked to report (the
// furthest progress of each id, so that a later sign-in could send it), and sends nothing anywhere.
namespace SocialAchieveHelper {

bool IsSignedIn();
bool CheckGameLitePermission();
// Answers false: there is no service to sign in to.
void SignIn(const std::function<void(bool)>& done);
void ReportProgress(const std::string& serviceId, double progress, bool trySignIn);
inline void Unlock(const std::string& serviceId, bool trySignIn) { ReportProgress(serviceId, 100, trySignIn); }
inline void Reveal(const std::string& serviceId, bool trySignIn) { ReportProgress(serviceId, 0, trySignIn); }
// The service's screen: without a sign-in, `notSignedIn` tells the player why nothing opens.
void ShowAchieveUI(const std::function<void()>& notSignedIn);
// The player's achievements as the service has them. Without a sign-in it answers with no list.
struct Entry {
  std::string id;
  bool completed = false;
};
void LoadAchievements(const std::function<void(const List<Entry>* entries)>& done);
// What was kept for an id: -1 when nothing was reported.
double RecordedProgress(const std::string& serviceId);

}  // namespace SocialAchieveHelper
