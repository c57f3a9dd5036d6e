#pragma once

class CloudCall;

// Hands the player the event summon of a running "EventGacha" event: a free summon of the player's own, of the card
// gacha that the event's "GachaShopID" names. It starts on the server day it is handed out and lasts the event's
// "Days" (the number of its days when absent); entry i of the event's "GachaCount" is the pulls that day i + 1 opens
// once the outpost's chapter i + 1 is cleared. A player gets each occurrence of an event once, and never while an
// event summon of theirs still runs: one that starts during another waits for its end.
void HandOutEventGacha(CloudCall& call);
