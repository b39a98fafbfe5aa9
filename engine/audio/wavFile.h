#pragma once
// The RIFF WAV layout shared by the whole-file loader and the WAV stream: chunks are walked in
// file order ("fmt ", "LIST", "fact", "smpl", "data" in any order, odd sizes padded to even), and a
// "data" chunk counts only after a PCM "fmt " chunk (the classic PCM tag, or the extensible layout
// with the PCM sub-format). Data sizes are capped by the bytes the file
// really has, so a header claiming gigabytes allocates nothing large.

#include "audio/alTypes.h"
#include "platform/types.h"

class Stream;

struct WavFormat
{
   ALenum alFormat = AL_FORMAT_MONO16;
   U32 frequency = 22050;
   U16 channels = 1;
   U16 bitsPerSample = 16;
   /// A PCM "fmt " chunk was read.
   bool pcm = false;
   /// What the last "fmt " chunk said, PCM or not: named when such a file is refused.
   bool formatSeen = false;
   U16 storedTag = 0;
   U16 storedChannels = 0;
   U16 storedBits = 0;
   /// The extensible layout's sub-format, when its identifier is one of the standard ones.
   bool subFormatKnown = false;
   U16 storedSubFormat = 0;

   /// OpenAL plays 8- and 16-bit PCM in one or two channels and nothing else.
   bool isPlayable() const { return (bitsPerSample == 8 || bitsPerSample == 16) && (channels == 1 || channels == 2); }
   /// Bytes of one sample frame (all channels).
   U32 frameSize() const { return U32(channels) * (bitsPerSample == 8 ? 1u : 2u); }
};

class WavFile
{
public:
   /// Told of the first "data" chunk after a PCM "fmt " chunk, with the stream at its first byte
   /// and the chunk's size capped by the bytes left in the stream. Answers the bytes it consumed;
   /// the walk reads the rest of the chunk away.
   class DataHandler
   {
   public:
      virtual ~DataHandler() = default;
      virtual U32 onData(Stream& stream, const WavFormat& format, U32 size) = 0;
      /// False ends the walk right after onData, leaving the stream where the handler left it.
      virtual bool continueAfterData() const { return true; }
   };

   /// Prints why a file whose format cannot play is refused ("<who>: '<file>' ..."), and answers
   /// true, when the walk found no playable format: a PCM layout OpenAL has no format for, or a
   /// sample encoding other than integer PCM (floating point, compressed). Silent
   /// and false otherwise, also when there was no "fmt " chunk at all (nothing to name).
   static bool reportUnplayable(const char* who, const char* fileName, const WavFormat& format);

   /// Walks every chunk of the stream from its position; the format ends as the last "fmt " chunk
   /// left it. False when the stream has no RIFF header.
   static bool walk(Stream& stream, WavFormat& format, DataHandler& handler);
};
