#pragma once
// StreamObject: a script-visible wrapper of an engine Stream that native code hands to scripts
// (the zip object's entry streams). It exposes the stream's status, position and typed string
// reads and writes. It never owns the stream, and scripts cannot create a bare one.

#include "sim/simBase.h"

class Stream;

class StreamObject : public SimObject
{
   typedef SimObject Parent;

public:
   StreamObject() = default;
   explicit StreamObject(Stream* stream) : mStream(stream) {}
   ~StreamObject() override = default;
   DECLARE_CONOBJECT(StreamObject);

   /// Refused without a stream: only native code makes useful ones.
   bool onAdd() override;

   Stream* getStream() const { return mStream; }
   void setStream(Stream* stream) { mStream = stream; }

   /// Copies the other object's stream from its position to its end; false without streams.
   bool copyFrom(StreamObject* other);

protected:
   Stream* mStream = nullptr;
};
