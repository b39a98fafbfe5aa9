#include "audio/wavFile.h"

#include "console/console.h"
#include "core/stream.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

namespace
{
   /// Reads count bytes away in pieces; false when the stream ran dry.
   bool skipBytes(Stream& stream, U32 count)
   {
      U8 scratch[1024];
      while (count > 0)
      {
         const U32 piece = std::min<U32>(count, sizeof(scratch));
         if (!stream.readFully(piece, scratch))
            return false;
         count -= piece;
      }
      return true;
   }

   U32 evenSize(U32 size) { return (size + 1) & ~1u; }

   /// "1 channel", "2 channels": the count with its noun, for messages.
   std::string channelCount(U32 count)
   {
      return std::to_string(count) + (count == 1 ? " channel" : " channels");
   }

   constexpr U16 PcmTag = 1;
   constexpr U16 FloatTag = 3;
   constexpr U16 ExtensibleTag = 0xFFFE;
   /// The bytes of an extensible "fmt " chunk past the basic 16: the size of the extension (22),
   /// the valid bits per sample, the speaker mask and the 16-byte sub-format identifier.
   constexpr U32 ExtensionBytes = 24;
   /// Every sub-format identifier of the extensible layout is a classic format tag followed by
   /// these 14 bytes.
   constexpr U8 SubFormatTail[14] = {0x00, 0x00, 0x00, 0x00, 0x10, 0x00, 0x80,
                                     0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71};
}

bool WavFile::reportUnplayable(const char* who, const char* fileName, const WavFormat& format)
{
   if (format.pcm)
   {
      if (format.isPlayable())
         return false;
      Con::error("%s: '%s' has %s of %u bits; only 8- and 16-bit mono or stereo plays.", who, fileName,
                 channelCount(format.channels).c_str(), format.bitsPerSample);
      return true;
   }
   if (!format.formatSeen)
      return false;
   const U16 encoding = format.storedTag == ExtensibleTag ? format.storedSubFormat : format.storedTag;
   const char* kind = encoding == FloatTag                                          ? "floating-point samples"
                      : format.storedTag == ExtensibleTag && !format.subFormatKnown ? "the extensible format"
                                                                                    : "a compressed or unknown encoding";
   std::string tag;
   char number[64];
   std::snprintf(number, sizeof(number), "format tag 0x%04X", format.storedTag);
   tag = number;
   if (format.storedTag == ExtensibleTag && format.subFormatKnown)
   {
      std::snprintf(number, sizeof(number), ", sub-format 0x%04X", format.storedSubFormat);
      tag += number;
   }
   Con::error("%s: '%s' holds %s (%s, %s of %u bits); only 8- and 16-bit PCM in mono or stereo plays.", who, fileName,
              kind, tag.c_str(), channelCount(format.storedChannels).c_str(), format.storedBits);
   return true;
}

bool WavFile::walk(Stream& stream, WavFormat& format, DataHandler& handler)
{
   char riffId[4], formType[4];
   U32 riffSize = 0;
   if (!stream.readFully(4, riffId) || !stream.read(&riffSize) || !stream.readFully(4, formType))
      return false;

   // Counted like the file's own size field: wrapping arithmetic, and the walk also ends where the
   // stream does, so a wrong RIFF size never reads past the file.
   U32 remaining = evenSize(riffSize) - 4;
   bool dataSeen = false;
   while (remaining != 0 && stream.getStatus() != Stream::EOS)
   {
      char id[4];
      U32 size = 0;
      if (!stream.readFully(4, id) || !stream.read(&size))
         break;
      const U32 skip = size + (size & 1);
      U32 consumed = 0;

      if (std::memcmp(id, "fmt ", 4) == 0)
      {
         U16 formatTag = 0, channels = 0, blockAlign = 0, bitsPerSample = 0;
         U32 samplesPerSecond = 0, averageBytesPerSecond = 0;
         if (!stream.read(&formatTag) || !stream.read(&channels) || !stream.read(&samplesPerSecond) ||
             !stream.read(&averageBytesPerSecond) || !stream.read(&blockAlign) || !stream.read(&bitsPerSample))
            break;
         consumed = 16;
         format.formatSeen = true;
         format.storedTag = formatTag;
         format.storedChannels = channels;
         format.storedBits = bitsPerSample;
         format.subFormatKnown = false;
         format.storedSubFormat = 0;
         // The extensible layout names its encoding in a sub-format identifier; integer PCM there
         // is the same samples as the classic PCM tag (the container size is what is stored).
         U16 encoding = formatTag;
         if (formatTag == ExtensibleTag && size >= consumed + ExtensionBytes)
         {
            U16 extensionSize = 0, validBits = 0;
            U32 speakerMask = 0;
            U8 subFormat[16];
            if (!stream.read(&extensionSize) || !stream.read(&validBits) || !stream.read(&speakerMask) ||
                !stream.readFully(sizeof(subFormat), subFormat))
               break;
            consumed += ExtensionBytes;
            if (extensionSize >= 22 && std::memcmp(subFormat + 2, SubFormatTail, sizeof(SubFormatTail)) == 0)
            {
               format.subFormatKnown = true;
               format.storedSubFormat = U16(subFormat[0] | (subFormat[1] << 8));
               encoding = format.storedSubFormat;
            }
         }
         if (encoding == PcmTag)
         {
            const bool eightBit = bitsPerSample == 8;
            format.alFormat = channels == 1 ? (eightBit ? AL_FORMAT_MONO8 : AL_FORMAT_MONO16)
                                            : (eightBit ? AL_FORMAT_STEREO8 : AL_FORMAT_STEREO16);
            format.frequency = samplesPerSecond;
            format.channels = channels;
            format.bitsPerSample = bitsPerSample;
            format.pcm = true;
         }
      }
      else if (std::memcmp(id, "data", 4) == 0)
      {
         if (format.pcm && !dataSeen)
         {
            dataSeen = true;
            const U32 position = stream.getPosition();
            const U32 streamSize = stream.getStreamSize();
            const U32 available = streamSize > position ? streamSize - position : 0;
            consumed = handler.onData(stream, format, std::min(size, available));
            if (!handler.continueAfterData())
               return true;
         }
      }
      else if (std::memcmp(id, "smpl", 4) == 0)
      {
         // The sampler header and one loop record; nothing uses them.
         U8 sampler[60];
         if (!stream.readFully(sizeof(sampler), sampler))
            break;
         consumed = sizeof(sampler);
      }

      if (skip > consumed && !skipBytes(stream, skip - consumed))
         break;
      remaining -= evenSize(size) + 8;
   }
   return true;
}
