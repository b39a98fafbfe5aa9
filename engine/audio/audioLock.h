#pragma once
// The sound layer's one lock. The video player's decode thread plays, stops and fills its own
// streaming sound while the main thread updates the layer; every sound-layer operation, the stream
// operations they drive, and the layer's start and shutdown hold this recursive lock, so no thread
// calls OpenAL while another changes the slots or unloads the library.

class AudioLock
{
public:
   AudioLock();
   ~AudioLock();
   AudioLock(const AudioLock&) = delete;
   AudioLock& operator=(const AudioLock&) = delete;
};
