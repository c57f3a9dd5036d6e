/*
 * Stands in for an achievement service that nobody is signed in to: questions are answered at once
 * with "no", and progress goes to the device preferences under a key made from the service id.
 */
#include "features/meta/social/social_achieve_helper.h"

#include "platform/device/preferences.h"

namespace {

std::string KeyOf(const std::string& serviceId) { return "SocialAchievement_" + serviceId; }

}  // namespace

bool SocialAchieveHelper::IsSignedIn() { return false; }

bool SocialAchieveHelper::CheckGameLitePermission() { return IsSignedIn(); }

void SocialAchieveHelper::SignIn(const std::function<void(bool)>& done) {
  if (done) done(false);
}

// An unknown id reads as -1, so a first report of 0 is stored, while a 0 that follows a 100
// changes nothing.
void SocialAchieveHelper::ReportProgress(const std::string& serviceId, double progress, bool trySignIn) {
  if (serviceId.empty()) return;
  // Kept whether or not anybody is signed in: the furthest progress only.
  if (progress > RecordedProgress(serviceId)) Preferences::SetFloat(KeyOf(serviceId), static_cast<float>(progress));
  if (IsSignedIn() || !trySignIn) return;
  SignIn({});
}

void SocialAchieveHelper::ShowAchieveUI(const std::function<void()>& notSignedIn) {
  // SignIn answers before it returns, so notSignedIn runs inside this call.
  SignIn([notSignedIn](bool signedIn) {
    if (!signedIn && notSignedIn) notSignedIn();
  });
}

void SocialAchieveHelper::LoadAchievements(const std::function<void(const List<Entry>* entries)>& done) {
  // Null says that there is no list at all, which a caller can tell from an empty one.
  if (done) done(nullptr);
}

double SocialAchieveHelper::RecordedProgress(const std::string& serviceId) {
  return Preferences::HasKey(KeyOf(serviceId)) ? Preferences::GetFloat(KeyOf(serviceId)) : -1;
}
