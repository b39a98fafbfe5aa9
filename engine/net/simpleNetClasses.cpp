// Two small classes that exercise the event and ghosting machinery from script: SimpleMessageEvent
// carries a text to a connection's peer, which prints it; SimpleNetObject is a ghost-always object
// whose text every ghosting client prints.

#include "console/console.h"
#include "core/bitStream.h"
#include "net/netConnection.h"
#include "net/netEvent.h"
#include "net/netObject.h"
#include "sim/simManager.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace
{
   /// The longest text the bit stream's string writer carries (its buffer holds one more).
   constexpr S32 MaxMessageLength = 255;
}

// Owns a heap copy of its text. The pointer stays null until a text is given or unpacked, so pack
// and process put an empty string in its place.
class SimpleMessageEvent : public NetEvent
{
   typedef NetEvent Parent;

public:
   SimpleMessageEvent() = default;
   explicit SimpleMessageEvent(const char* message)
   {
      if (message)
      {
         // A text of 300 characters keeps its first 255 and takes a 256-byte array, so pack's own
         // limit has nothing left to cut.
         const size_t length = std::min<size_t>(std::strlen(message), MaxMessageLength);
         mMessage = new char[length + 1];
         std::memcpy(mMessage, message, length);
         mMessage[length] = '\0';
      }
   }
   ~SimpleMessageEvent() override { delete[] mMessage; }
   // A copy would share the array, and both destructors would delete it.
   SimpleMessageEvent(const SimpleMessageEvent&) = delete;
   SimpleMessageEvent& operator=(const SimpleMessageEvent&) = delete;
   DECLARE_CONOBJECT(SimpleMessageEvent);

   void pack(NetConnection*, BitStream* stream) override { stream->writeString(mMessage ? mMessage : "", MaxMessageLength); }
   void unpack(NetConnection*, BitStream* stream) override
   {
      char buffer[256];
      stream->readString(buffer);
      // Checked before the old text is freed, so a packet that ends early leaves the event as it
      // was.
      if (!stream->isValid())
         return;
      delete[] mMessage;
      const size_t length = std::strlen(buffer);
      mMessage = new char[length + 1];
      std::memcpy(mMessage, buffer, length + 1);
   }
   void process(NetConnection*) override { Con::print("RMSG %d  %s", S32(getSourceConnection()), mMessage ? mMessage : ""); }

private:
   char* mMessage = nullptr;
};
IMPLEMENT_CO_NETEVENT_V1(SimpleMessageEvent);

class SimpleNetObject : public NetObject
{
   typedef NetObject Parent;

public:
   SimpleNetObject()
   {
      // ScopeAlways is what makes the object ghost-always; Ghostable lets it be ghosted at all.
      mNetFlags = Ghostable | ScopeAlways;
      std::snprintf(mMessage, sizeof(mMessage), "%s", "Hello World!");
   }
   DECLARE_CONOBJECT(SimpleNetObject);

   // Marks the object dirty so that the new text goes out through packUpdate; a text past 255
   // characters is cut.
   void setMessage(const char* message)
   {
      markDirty(1);
      std::snprintf(mMessage, sizeof(mMessage), "%s", message);
   }

   // Ignores the mask and writes the whole text each time, so which bit setMessage marks makes no
   // difference here. Returning 0 leaves no state pending for a later update.
   U32 packUpdate(NetConnection*, U32, BitStream* stream) override
   {
      stream->writeString(mMessage, MaxMessageLength);
      return 0;
   }
   void unpackUpdate(NetConnection*, BitStream* stream) override
   {
      char buffer[256];
      stream->readString(buffer);
      if (!stream->isValid())
         return;
      std::snprintf(mMessage, sizeof(mMessage), "%s", buffer);
      Con::print("Got message: %s", mMessage);
   }

private:
   char mMessage[MaxMessageLength + 1];
};
IMPLEMENT_CO_NETOBJECT_V1(SimpleNetObject);

CONSOLE_METHOD(SimpleNetObject, setMessage, void, 3, 3, "(string msg) Sets the object message to the provide string")
{
   object->setMessage(argv[2]);
}

CONSOLE_FUNCTION(msg, void, 3, 3,
                 "(NetConnection id, string message)Send a SimpleNetObject message to the specified connection.")
{
   NetConnection* connection = nullptr;
   // An unknown id ends the call silently, before an event is allocated.
   if (!Sim::findObject(argv[1], connection) || !connection)
      return;
   // The constructor copies the text, so the event does not depend on argv after this call.
   connection->postNetEvent(new SimpleMessageEvent(argv[2]));
}
