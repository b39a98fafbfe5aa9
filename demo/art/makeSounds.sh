#!/usr/bin/env bash
# makeSounds.sh: makes the sounds the game adds to its clicks, coins and hits with sox (run from
# anywhere): the thud of the hero walking into a wall, and the music, a short tune of plucked notes
# over a soft bass, 12.8 seconds of whole bars, so that it loops on the beat.
set -euo pipefail
sounds=$(cd "$(dirname "$0")/../sounds" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# The wall: a short low thump that falls in pitch and fades fast.
sox -n -r 22050 -c 1 -b 16 "$sounds/wall.wav" synth 0.12 sine 140-60 fade q 0.005 0.12 0.09 gain -4

# The music: eight bars of four beats at 150 beats a minute, a pluck per beat.
beat=0.4 bar=1.6
melody=(E4 G4 A4 G4  E4 D4 C4 D4  E4 G4 A4 C5  B4 A4 G4 G4
        A4 C5 D5 C5  A4 G4 E4 G4  A4 G4 E4 D4  C4 D4 E4 C4)
bass=(C3 C3 A2 A2 F2 F2 G2 G2)
notes=()
for i in "${!melody[@]}"; do
  file="$work/m$(printf %02d "$i").wav"
  sox -n -r 22050 -c 1 -b 16 "$file" synth "$beat" pluck "${melody[$i]}" fade q 0.005 "$beat" 0.05
  notes+=("$file")
done
sox "${notes[@]}" "$work/melody.wav"
bars=()
for i in "${!bass[@]}"; do
  file="$work/b$i.wav"
  sox -n -r 22050 -c 1 -b 16 "$file" synth "$bar" triangle "${bass[$i]}" fade q 0.02 "$bar" 0.2 gain -14
  bars+=("$file")
done
sox "${bars[@]}" "$work/bass.wav"
sox -m "$work/melody.wav" "$work/bass.wav" -C 2 "$sounds/music.ogg" gain -n -3
