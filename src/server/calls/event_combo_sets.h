#pragma once

class CloudCall;

// Opens to the player every combo set whose event runs now, until that occurrence ends: the shop's step-up and
// time-limited packages of such a set are sold while it runs. The set's id is the event's Param2, as the shop's notices
// read it. Every set is judged on the sets as they stood before the call, so a set that opens again does not hide its
// own end from the set that follows it.
void OpenEventComboSets(CloudCall& call);
