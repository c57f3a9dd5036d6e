#include "server/calls/cloud_call.h"
#include "server/calls/mail_box.h"

// The game asks every hundred seconds, so this is also when the player was last seen.
CLOUD_FUNCTION(FetchUserMail) {
  call.notes().Set("TimeZoneOffset", call.params.Number("TimeZoneOffset"));
  call.user()->LastMailFetch = call.now;
  call.reply.Set("Mails", MailBox(call.service, call.user()->objectId).FromGame());
}
