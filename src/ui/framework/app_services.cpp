/*
 * Keeps the one installed service object behind a plain pointer that it never deletes, and passes
 * the question of the current user on to RulesHost.
 */
#include "ui/framework/app_services.h"

#include "data/master/rules_host.h"

namespace {

AppServices* installed = nullptr;

}  // namespace

AppServices& AppServices::Get() {
  if (!installed) throw Error("No AppServices are installed");
  return *installed;
}

void AppServices::Install(AppServices* services) { installed = services; }

// Goes past the installed object, so it needs no Install first, only a RulesHost.
Ref<UserInfo> AppServices::CurrentUser() { return RulesHost::Get().CurrentUser(); }
