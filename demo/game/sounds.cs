// The game's sounds: one audio description for short effects, a profile for each sound, and the
// one place that plays them, so the options screen's switch silences them all.

datablock AudioDescription(EffectDescription) { volume = 1.0; isLooping = false; is3D = false; };
datablock AudioProfile(DemoClick) { filename = "sounds/click.wav"; description = EffectDescription; preload = true; };
datablock AudioProfile(CoinSound) { filename = "sounds/coin.wav"; description = EffectDescription; preload = true; };
datablock AudioProfile(BumpSound) { filename = "sounds/bump.wav"; description = EffectDescription; preload = true; };

// The sound's handle, or 0 when sound is off or there is no device.
function Sounds::play(%profile)
{
   if (!$Demo::soundOn)
      return 0;
   return alxPlay(%profile);
}
