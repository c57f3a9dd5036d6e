#!/usr/bin/env bash
# Remakes the pictures of the README in docs/screenshots/ from the shots that the road tests take at 540 x 960, as a
# player plays the game by touch against a real server. With pngquant installed they are made small. The roads run
# three at a time; a road that fails leaves its pictures as they were, and the script names them and fails at the end.
set -uo pipefail
root=$(readlink -f "$(dirname "$0")/../..")
source "$root/tools/scripts/setup.sh"
build release -j3 game_tests vorendal-server || exit 1

shots=$(mktemp -d)
trap 'rm -rf "$shots"' EXIT
roads=(CampaignRoad.ANewcomer* ArenaRoad.* MastersLabRoad.ALevel* RaidRoad.* PvPRoad.APlayerAlone*
  GuildRoad.AGuildIsFounded* GuildBattleRoad.ATimeIsChosen* GachaRoad.* GrowthRoad.* ShopRoad.*)
printf '%s\n' "${roads[@]}" | SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy VORENDAL_SHOTS=$shots \
  xargs -P 3 -I ROAD sh -c '"$1" --gtest_brief=1 --gtest_filter="$2" >"$3/$2.log" 2>&1 || echo "road failed: $2"' \
  sh "$root/build/release/game_tests" ROAD "$shots"

# picture in the README, shot of the road
missing=0
for pair in title:road-title map:road-hub battle:road-battle result:road-result arena-draft:arena-draft \
  masters-lab:lab-artifacts raid:raid-page duel:pvp-match guild:guild-home guild-battle:guild-battle-map \
  summon:gacha-menu shop:shop-specials deck:growth-editor; do
  picture=$root/docs/screenshots/${pair%%:*}.png
  shot=$shots/${pair#*:}-540.png
  if [[ ! -f $shot ]]; then
    echo "no shot ${pair#*:}: ${pair%%:*}.png is left as it was"
    missing=1
  elif command -v pngquant >/dev/null; then
    pngquant --quality 60-85 --speed 1 --strip --force --output "$picture" "$shot"
  else
    cp "$shot" "$picture"
  fi
done
ls -l "$root/docs/screenshots"
exit $missing
