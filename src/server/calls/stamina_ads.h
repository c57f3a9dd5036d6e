#pragma once

class CloudCall;

// The stamina recharges for watched ads are counted by the server day. The count starts afresh at the day's first call
// that looks at it, the game's start among them: the game offers a recharge only while its count shows one left, so a
// count that waited for the recharge itself would keep yesterday's used-up day for good.
void RenewStaminaAdRecharges(CloudCall& call);
