#pragma once
// TCPObject: a TCP socket for scripts. It connects to "host:port" (names resolved in the
// background by the socket layer), listens on a port and adopts the sockets its connection
// requests offer, sends text, and hands what arrives to script line by line through "onLine".
//
//   new TCPObject(Client);
//   function Client::onConnected(%this) { %this.send("hello\r\n"); }
//   function Client::onLine(%this, %line) { echo(%line); }
//   Client.connect("localhost:8000");
//
// The socket layer posts connected-socket events for the sockets of Net::openConnectTo and
// Net::openListenPort; the game's event dispatch hands them to onReceiveEvent, onAcceptEvent and
// onNotifyEvent, which find the object by its socket tag.

#include "platform/event.h"
#include "platform/platformNet.h"
#include "sim/simObject.h"

#include <string>

class TCPObject : public SimObject
{
   typedef SimObject Parent;

public:
   enum State : U32
   {
      Disconnected = 0,
      DNSResolved = 1,  ///< the name is known, the connect is under way
      Connected = 2,
      Listening = 3,
   };

   /// A partial line that reaches this length is handed on as it stands and a new line begins,
   /// so a peer that never ends a line cannot make the object hold more. A mebibyte keeps each
   /// cut piece cheap for the script that receives it: a game hands every line to script within
   /// one pass, and a piece of many megabytes held that pass up for a second and more.
   static constexpr U32 MaxPartialLineLength = 1u << 20;

   TCPObject() = default;
   ~TCPObject() override;
   /// The connection or listening port goes when the object is removed, so another object may
   /// take the port in the same pass.
   void onRemove() override;
   DECLARE_CONOBJECT(TCPObject);

   /// No argument, or the tag of an accepted socket to adopt (one offered by "onConnectRequest").
   bool processArguments(S32 argc, const char** argv) override;
   /// Joins "TCPGroup" (a named object's namespace is linked below the class's by SimObject).
   bool onAdd() override;

   // ---- what the socket does ------------------------------------------------------------------
   /// Consumes bytes from the start of what arrived: one line, or everything when no line ends
   /// in them. Never consumes nothing when given something.
   virtual U32 onReceive(U8* bytes, U32 count);
   virtual void onLine(const char* line);
   virtual void onDNSResolved();
   virtual void onDNSFailed();
   virtual void onConnected();
   virtual void onConnectFailed();
   virtual void onConnectRequest(const NetAddress* address, S32 tag);
   virtual void onDisconnect();

   // ---- what scripts ask ----------------------------------------------------------------------
   void listen(U16 port);
   void connect(const char* addressText);
   /// Closes the socket without a callback; the state is left as it was. The object lets go of
   /// the socket at once (its tag is free, no event reaches it any more); the socket layer then
   /// finishes the close on its own: bytes still queued go to the peer, then an orderly end, and
   /// what the peer still sends is read and dropped until it ends too (Net::closeSocket). The
   /// one close path for scripts, removal and destruction; calling it again does nothing.
   void disconnect();
   /// Sends the bytes whole, at once or from the socket's queue as the peer reads, and never
   /// waits for the peer. A send that would leave more queued than the socket's bound is refused
   /// whole, with a console error and a count in $Stats::netPacketsDropped; answers false then.
   bool send(const U8* bytes, size_t count);
   /// Sends the pieces as one message, on the same terms (a script's send of several texts).
   bool send(const Net::SendPiece* pieces, U32 pieceCount);

   S32 getTag() const { return mTag; }
   U32 getState() const { return mState; }
   /// Bytes of the line received so far without its end.
   U32 getPartialLineLength() const { return U32(mPartialLine.size()); }

   // ---- the socket layer's events -------------------------------------------------------------
   static void onReceiveEvent(ConnectedReceiveEvent* event);
   /// One receive event's bytes: onReceive again and again until everything is consumed, or
   /// until a callback deletes the object or closes its socket. The bytes may be rewritten.
   void receiveBytes(U8* bytes, U32 count);
   static void onAcceptEvent(ConnectedAcceptEvent* event);
   static void onNotifyEvent(ConnectedNotifyEvent* event);
   /// The object that owns the socket, or null.
   static TCPObject* find(S32 tag);

protected:
   /// The line splitter: from the start of bytes, one line to onLine (joined with the partial
   /// line when there is one) or the bytes kept as the partial line. Answers what it consumed.
   /// Nothing of the object is touched after onLine, which may delete it.
   U32 splitLine(U8* bytes, U32 count);
   /// The partial line, for a subclass that keeps it aside for a while (chunked HTTP bodies).
   std::string& partialLine() { return mPartialLine; }

private:
   void setTag(S32 tag);
   void leaveTable();

   S32 mTag = InvalidSocket;
   /// Next object in the tag's bucket of the process-wide table.
   TCPObject* mNextInBucket = nullptr;
   U32 mState = Disconnected;
   std::string mPartialLine;
};
