// The game's sounds: one audio description for short effects and one for the music, a profile
// for each sound, and the one place that plays the effects, so the options screen's switch
// silences them all. demo/art/makeSounds.sh makes them with sox.

datablock AudioDescription(EffectDescription) { volume = 1.0; isLooping = false; is3D = false; };
datablock AudioProfile(DemoClick) { filename = "sounds/click.wav"; description = EffectDescription; preload = true; };
datablock AudioProfile(CoinSound) { filename = "sounds/coin.wav"; description = EffectDescription; preload = true; };
datablock AudioProfile(BumpSound) { filename = "sounds/bump.wav"; description = EffectDescription; preload = true; };
datablock AudioProfile(WallSound) { filename = "sounds/wall.wav"; description = EffectDescription; preload = true; };

// The music: a short tune that loops while the game runs, on a channel of its own (a video's
// sound track plays on channel 1).
datablock AudioDescription(MusicDescription) { volume = 0.5; isLooping = true; is3D = false; type = 2; };
datablock AudioProfile(MusicLoop) { filename = "sounds/music.ogg"; description = MusicDescription; preload = true; };

// The sound's handle, or 0 when sound is off or there is no device.
function Sounds::play(%profile)
{
   if (!$Demo::soundOn)
      return 0;
   return alxPlay(%profile);
}

// Starts the music once; it follows the sound switch like the effects.
function Sounds::startMusic()
{
   if (!$Demo::soundOn || $Sounds::music)
      return;
   $Sounds::music = alxPlay(MusicLoop);
}

function Sounds::stopMusic()
{
   if ($Sounds::music)
      alxStop($Sounds::music);
   $Sounds::music = 0;
}
