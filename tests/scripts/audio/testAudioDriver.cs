// The sound driver from script, on OpenAL Soft's null output (ctest sets ALSOFT_DRIVERS=null):
// start, play by profile and by handle, read lengths and attributes, stop, shut down.
exec("../lib/check.cs");

checkTrue("the driver starts", OpenALInitDriver());
checkTrue("the library names its version", alGetString("AL_VERSION") !$= "");

datablock AudioDescription(ScriptOneShot) { volume = 1; };
datablock AudioDescription(ScriptLoop) { volume = 1; isLooping = true; };
datablock AudioProfile(ScriptClick) { filename = "data/click.wav"; description = ScriptOneShot; preload = true; };
datablock AudioProfile(ScriptHum) { filename = "data/click.wav"; description = ScriptLoop; };

checkEqual("the length of 800 samples at 8 kHz", alxGetWaveLen("data/click.wav"), 100);

%click = alxPlay(ScriptClick);
checkTrue("a profile plays", %click != 0);
checkTrue("and is playing", alxIsPlaying(%click));

%hum = alxCreateSource(ScriptHum);
checkTrue("a looping handle is negative", %hum < 0);
checkFalse("created, not played", alxIsPlaying(%hum));
checkEqual("playing by handle answers the handle", alxPlay(%hum), %hum);
checkTrue("now it plays", alxIsPlaying(%hum));
checkEqual("a looping sound reads as looping", alxGetSourcei(%hum, "AL_LOOPING"), 1);

alxSource3f(%hum, "AL_POSITION", "1 2 3");
checkEqual("its position", alxGetSource3f(%hum, "AL_POSITION"), "  1.000   2.000   3.000");
checkTrue("channel 3 takes a volume", alxSetChannelVolume(3, 0.5));
checkEqual("and keeps it", alxGetChannelVolume(3), 0.5);

alxStopAll();
checkFalse("stopped", alxIsPlaying(%hum));
OpenALShutdownDriver();
checkEqual("nothing plays without the driver", alxPlay(ScriptClick), 0);
checkEqual("the CD front end has no device", redbookGetDeviceCount(), 0);

checkDone();
