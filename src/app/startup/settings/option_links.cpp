#include "app/startup/my_version.h"
#include "app/startup/settings/ask_review_popup.h"
#include "app/startup/settings/option_panel.h"
#include "core/services/cdn.h"
#include "core/text_util.h"
#include "data/master/const_value.h"
#include "data/master/master_table.h"
#include "data/player/user_info.h"
#include "features/meta/social/profile/user_action_log.h"
#include "platform/device/desktop.h"
#include "platform/device/device_info.h"
#include "ui/framework/screen.h"

using ClientUtil::GetLocalStr;

namespace {

constexpr std::string_view kRule = "------------------------------";

// For a part of a "mailto:" link. It may hold a nickname, which must not be able to add fields of its own.
std::string EscapeMailField(std::string_view text) {
  std::string escaped = OptionPanel::MyEscapeURL(Text::Replace(text, "%", "%25"));
  for (const auto& [letter, code] : {std::pair{"&", "%26"}, {"=", "%3D"}, {"?", "%3F"}}) {
    escaped = Text::Replace(escaped, letter, code);
  }
  return escaped;
}

// `tail` is the game's own marker (such as "BannedUser"), written after the escaped body as it stands.
void OpenMail(const std::string& subject, const std::string& body, const std::string& tail = {}) {
  Links::Open(Format("mailto:{0}?subject={1}&body={2}{3}", MasterTable::Const()->HelpdeskEmail,
                     EscapeMailField(subject), EscapeMailField(body), tail));
}

}  // namespace

// An address that the server leaves empty is no page: nothing opens.
bool OptionPanel::OpenPage(const std::string& page) { return !page.empty() && Links::Open(page); }

std::string OptionPanel::MyEscapeURL(std::string_view text) {
  return Text::Replace(Text::Replace(ClientUtil::EscapeUrl(text), "+", "%20"), "#", "%23");
}

void OptionPanel::OpenURL(const std::string& url) { OpenPage(MyEscapeURL(url)); }

void OptionPanel::AppendParam(std::string& query, std::string_view name, std::string_view value) {
  if (!query.empty()) query += '&';
  query.append(name).append("=");
  for (const unsigned char byte : value) {
    if (byte == ' ') {
      query += '+';
    } else if (byte < 0x80 && (std::isalnum(byte) || Text::Contains("-_.*", std::string(1, byte)))) {
      query += byte;
    } else {
      query += Format("%{0:X2}", static_cast<int>(byte));
    }
  }
}

void OptionPanel::OpenCommunity() {
  const Ref<UrlInfo> link = MasterTable::Instance().CommunityInfo();
  if (!link) return;
  StartRoutine(OpenCommunityLink(link));
}

Routine OptionPanel::OpenCommunityLink(Ref<UrlInfo> link) {
  if (!Util::IsNullOrEmptyOrNone(link->UrlScheme)) {
    const DateTime asked = DateTime::UtcNow();
    OpenURL(link->UrlScheme);
    co_await RealSeconds(0.2f);
    // An app that takes over pauses the game, so the short wait becomes a long one.
    if ((DateTime::UtcNow() - asked).TotalSeconds() >= 1) co_return;
  }
  OpenURL(link->Url);
}

void OptionPanel::OpenDiscord() { OpenURL(MasterTable::Const()->DiscordUrl); }

void OptionPanel::ShowFAQ() {
  const Ref<UrlInfo> link = MasterTable::CurrentCommunityInfo(MasterTable::Const()->FAQUrl);
  if (!link) return;
  OpenPage(link->Url);
}

void OptionPanel::Credit() { ClientUtil::LoadScene("Credit", {}, this); }

// The record of summons is the player's action log, which lists the draws among the other actions.
void OptionPanel::OnGachaRecord() {
  ClientUtil::LoadScene<UserActionRecordViewer>(
      "UserActionLog", [player = user](Handle<UserActionRecordViewer> log) { log->Init(player); }, this);
}

void OptionPanel::Rating() {
  ClientUtil::LoadScene<AskReviewPopup>("AskReview", [user = user](auto ask) { ask->Init(user, "warrior_36"); }, this);
}

void OptionPanel::ShowHelpdesk() {
  const std::string& type = MasterTable::Const()->HelpdeskType;
  const std::string partnerPage = GetLocalStr("HELPDESK_PARTNER_URL", true);
  if (type == "Email") {
    OpenSendMailWithParam(user, "");
  } else if (type == "Tessivar" && !partnerPage.empty()) {
    Links::Open(partnerPage);
  }
}

void OptionPanel::OpenSendMailWithParam(const Ref<UserInfo>& user, const std::string& extra) {
  const std::string system = Format("{0} ({1})", Device::kPlatform, Device::OperatingSystem());
  // A banned player writes before there is a user.
  const std::string body = GetLocalStr("HELPDESC_MAIL_BODY", false, user ? user->Nickname : "",
                                       Localization::Language(), Device::Model(), system, MyVersion::version());
  OpenMail(Format("[{0}] {1}", GetLocalStr("GAME_TITLE"), GetLocalStr("LABEL_1ON1_QUESTION")), body, extra);
}

void OptionPanel::MailToHelpdesk() {
  std::string layout = GetLocalStr("EMAIL_AUTO_BODY", true);
  const bool translated = !layout.empty();
  if (!translated) {
    layout = Text::Replace("\n\n\n~\n{0}\n~\n{1}\n\nGameUser ID : {2} ({3})\nApp Ver. : {4}\nModel : {5}\nOS : {6}\n~",
                           "~", kRule);
  }
  // The misspelt key is the one that the translated layouts were written for.
  const std::string info = GetLocalStr(translated ? "EMAIL_INFO_MASSAGE" : "EMAIL_INFO_MESSAGE");
  OpenMail(GetLocalStr("EMAIL_AUTO_SUBJECT", false, user->Nickname),
           Format(layout, GetLocalStr("EMAIL_ABOUT_PAYMENT_ERROR"), info, user->Nickname, user->objectId,
                  MyVersion::version(), Device::Model(), Device::OperatingSystem()));
}

void OptionPanel::OpenURLWithParam(const Ref<UrlInfo>& link) {
  const List<std::string> pieces = Text::Split(Text::Replace(link->Url, "?", "&"), '&');
  std::string query;
  for (int i = 1; i < pieces.Count(); ++i) {
    const List<std::string> pair = Text::Split(pieces[i], '=');
    if (pair.Count() == 2) AppendParam(query, pair[0], pair[1]);
  }
  AppendParam(query, "consultCn", user->objectId);
  AppendParam(query, "consultUserPinId", user->Nickname);
  AppendParam(query, "device", Device::Model());
  AppendParam(query, "osType", Device::kPlatform);
  AppendParam(query, "osVersion", Device::OperatingSystem());
  AppendParam(query, "gameVersion", MyVersion::version());
  Links::Open(pieces[0] + "?" + query);
}
