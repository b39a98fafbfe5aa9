#pragma once
// ZipCryptRStream decrypts a zip entry under the traditional PKWARE encryption while it is read.
// The opener sets the password and the inner position where the entry's encrypted bytes end,
// then attaches it at the 12-byte encryption header. A wrong password is not detected here: it
// yields wrong bytes, which the inflater or a CRC check notices.

#include "core/resizeStream.h"
#include "platform/types.h"

class ZipCryptRStream : public FilterStream
{
public:
   ZipCryptRStream();
   ~ZipCryptRStream() override;

   /// Sets the keys from the password. The text itself is not kept: restarts use the keys saved
   /// after the encryption header.
   void setPassword(const char* password);
   /// The inner position where the encrypted bytes end.
   void setStreamEnd(U32 end) { mStreamEnd = end; }

   /// Reads and decrypts the encryption header at the inner stream's position.
   bool attachStream(Stream* stream) override;
   void detachStream() override;
   Stream* getStream() override { return mStream; }

   bool hasCapability(Capability capability) const override;
   /// Positions are the inner stream's own.
   U32 getPosition() const override { return mPosition; }
   /// Forward moves decrypt and discard; backward moves start again at the data, except that
   /// returning to the furthest point reached before the last backward move resumes there.
   bool setPosition(U32 position) override;
   U32 getStreamSize() override;

   bool readBytes(U32 size, void* destination) override;
   bool writeBytes(U32 size, const void* source) override;

private:
   struct Keys
   {
      U32 k0, k1, k2;
   };
   static void initKeys(Keys& keys, const char* password);
   static void updateKeys(Keys& keys, U8 plain);
   static U8 streamByte(const Keys& keys);
   void decrypt(U8* bytes, U32 count);
   bool readAndDecrypt(U32 count, U8* destination);

   Stream* mStream = nullptr;
   U32 mHeaderStart = 0;
   U32 mDataStart = 0;
   U32 mStreamEnd = 0;
   U32 mPosition = 0;
   Keys mKeys = {0, 0, 0};
   /// The keys just after the header, so a return to the data start costs nothing.
   Keys mDataStartKeys = {0, 0, 0};
   /// The furthest place reached before the last backward move, with its keys.
   U32 mResumePosition = 0;
   Keys mResumeKeys = {0, 0, 0};
};
