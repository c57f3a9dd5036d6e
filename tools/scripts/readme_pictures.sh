#!/usr/bin/env bash
# Remakes the pictures of the README in docs/screenshots/ from the shots that the campaign road takes at 540 x 960,
# as a newcomer plays it by touch against a real server.
set -euo pipefail
root=$(readlink -f "$(dirname "$0")/../..")
source "$root/tools/scripts/setup.sh"
build release game_tests vorendal-server

shots=$(mktemp -d)
trap 'rm -rf "$shots"' EXIT
SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy VORENDAL_SHOTS=$shots \
  "$root/build/release/game_tests" --gtest_filter='CampaignRoad.*' --gtest_brief=1

# picture in the README, shot of the road
for pair in title:title map:road-to-chapter-2 battle:battle result:result; do
  cp "$shots/road-${pair#*:}-540.png" "$root/docs/screenshots/${pair%%:*}.png"
done
ls -l "$root/docs/screenshots"
