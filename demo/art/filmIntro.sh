#!/usr/bin/env bash
# filmIntro.sh ENGINE: films the title screen's intro from the game itself. The engine plays the
# level under a virtual X server from a copy of the demo (it compiles the scripts it runs beside
# them), walks the hero past the first coins and takes a screenshot every tenth of a second;
# ffmpeg encodes the screenshots at half size into ../video/intro.ogv (Theora, no sound track).
# makeArt.py runs it once the pictures are drawn.
set -euo pipefail
engine=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")
demo=$(cd "$(dirname "$0")/.." && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

mkdir -p "$work/game" "$work/frames"
(cd "$demo" && find . -type f ! -name '*.dso' ! -path './video/*' -exec cp --parents {} "$work/game" \;)
mkdir -p "$work/game/video"
cat > "$work/game/film.cs" <<SCRIPT
\$Demo::introPlayed = true;
exec("main.cs");
Canvas.hideCursor();
Demo::play();
LevelMessage.setText("");
\$Film::frame = 0;
function Film::shoot()
{
   if (\$Film::frame >= 50)
   {
      quit();
      return;
   }
   screenShot("$work/frames/" @ (\$Film::frame < 10 ? "0" : "") @ \$Film::frame @ ".png", "PNG");
   \$Film::frame++;
   schedule(100, 0, "Film::shoot");
}
// The route: down to the first coin's row and right to it, back, down past the second coin and
// through the gap in the wall below.
function Film::key(%direction, %held) { Hero.steer(%direction, %held); }
schedule(300, 0, "Film::shoot");
schedule(400, 0, "Film::key", "down", 1);
schedule(600, 0, "Film::key", "down", 0);
schedule(600, 0, "Film::key", "right", 1);
schedule(1200, 0, "Film::key", "right", 0);
schedule(1200, 0, "Film::key", "down", 1);
schedule(2000, 0, "Film::key", "down", 0);
schedule(2000, 0, "Film::key", "right", 1);
schedule(2800, 0, "Film::key", "right", 0);
schedule(2800, 0, "Film::key", "down", 1);
schedule(3700, 0, "Film::key", "down", 0);
schedule(3700, 0, "Film::key", "left", 1);
SCRIPT
ALSOFT_DRIVERS=null ZEMORA_AUTO_ANSWER=1 XDG_DATA_HOME="$work/home" \
  xvfb-run -a -s "-screen 0 800x600x24" "$engine" -project "$work/game" film.cs > "$work/film.log" 2>&1 ||
  { cat "$work/film.log"; exit 1; }
count=$(find "$work/frames" -name '*.png' | wc -l)
[ "$count" -ge 40 ] || { echo "filmIntro.sh: only $count frames were taken" >&2; cat "$work/film.log"; exit 1; }
ffmpeg -hide_banner -loglevel error -y -framerate 10 -i "$work/frames/%02d.png" -vf scale=320:240 \
  -pix_fmt yuv420p -c:v libtheora -q:v 5 -an "$demo/video/intro.ogv"
echo "Filmed $count frames into $demo/video/intro.ogv"
