#!/usr/bin/env bash
# Remakes the pictures of the README in docs/screenshots/ from the shots that the road tests take at 540 x 960, as a
# player plays the game by touch against a real server. With pngquant installed they are made small.
set -euo pipefail
root=$(readlink -f "$(dirname "$0")/../..")
source "$root/tools/scripts/setup.sh"
build release game_tests vorendal-server

shots=$(mktemp -d)
trap 'rm -rf "$shots"' EXIT
SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy VORENDAL_SHOTS=$shots "$root/build/release/game_tests" --gtest_brief=1 \
  --gtest_filter='CampaignRoad.ANewcomer*:ArenaRoad.*:MastersLabRoad.ALevel*:RaidRoad.*:PvPRoad.APlayerAlone*:GuildRoad.AGuildIsFounded*:GuildBattleRoad.ATimeIsChosen*:GachaRoad.*:GrowthRoad.*:ShopRoad.*'

# picture in the README, shot of the road
for pair in title:road-title map:road-hub battle:road-battle result:road-result arena-draft:arena-draft \
  masters-lab:lab-artifacts raid:raid-page duel:pvp-match guild:guild-home guild-battle:guild-battle-map \
  summon:gacha-menu shop:shop-specials deck:growth-editor; do
  picture=$root/docs/screenshots/${pair%%:*}.png
  if command -v pngquant >/dev/null; then
    pngquant --quality 60-85 --speed 1 --strip --force --output "$picture" "$shots/${pair#*:}-540.png"
  else
    cp "$shots/${pair#*:}-540.png" "$picture"
  fi
done
ls -l "$root/docs/screenshots"
