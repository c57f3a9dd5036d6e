#pragma once

class CloudCall;

// Gives the caller the running raid pass when theirs has ended or is none: its points and taken rewards start again.
// Everyone plays the running pass; an upgrade, sold in the shop, opens its paid rewards.
void JoinRunningRaidPass(CloudCall& call);
