/*
 * Keeps one counter per drop reason together with a running total that a script variable can read
 * directly. count and reset change both, so the two agree as long as nothing writes through the
 * pointer totalVariable gives out.
 */
#include "net/netPacketDrops.h"

namespace
{
   U32 gCounts[NetPacketDrops::ReasonCount] = {};
   /// Kept beside the counts rather than summed on demand: the script variable is bound to it.
   S32 gTotal = 0;
}

void NetPacketDrops::count(Reason reason)
{
   // ReasonCount and anything above it would index past the end of the array.
   if (reason >= ReasonCount)
      return;
   gCounts[reason]++;
   gTotal++;
}

U32 NetPacketDrops::get(Reason reason)
{
   return reason < ReasonCount ? gCounts[reason] : 0;
}

U32 NetPacketDrops::total()
{
   // Summed from the counters, so the result does not depend on the variable exposed to script.
   U32 sum = 0;
   for (U32 count : gCounts)
      sum += count;
   return sum;
}

const char* NetPacketDrops::name(Reason reason)
{
   // A reason added to the enum needs its own case here, or it reads as "unknown".
   switch (reason)
   {
   case TooShort: return "too short";
   case WrongConnectSequence: return "wrong connect sequence";
   case ReservedPacketType: return "packet type 3";
   case TooManyAckBytes: return "more than 4 ack bytes";
   case SequenceTooFarAhead: return "sequence too far ahead";
   case AckBeyondSent: return "acknowledges an unsent packet";
   case NoConnection: return "no connection";
   case UnknownPacketType: return "unknown packet type";
   case HandshakeTooShort: return "handshake packet too short";
   case HandshakeUnmatched: return "matches no attempt or connection";
   case WrongCookie: return "wrong cookie";
   case ConnectionsRefused: return "connections refused";
   case ClassNotCreatable: return "class not creatable";
   case QueryTooShort: return "server-query packet too short";
   case QueryUnmatched: return "server-query answer of another query";
   case QueryUnexpectedSender: return "server-query answer from an unasked address";
   case StreamLineTooLong: return "stream line too long";
   case StreamSendOverLimit: return "stream send over the queue bound";
   case EventWrongDirection: return "one-way event from the wrong side";
   case FileNameRefused: return "file name refused";
   case FileTransferOutOfTurn: return "file transfer step out of turn";
   case FileChunkOverrun: return "file chunk past the announced size";
   default: return "unknown";
   }
}

void NetPacketDrops::reset()
{
   for (U32& count : gCounts)
      count = 0;
   // Cleared along with the counters, or the script variable would keep the old total.
   gTotal = 0;
}

S32* NetPacketDrops::totalVariable()
{
   // Points at static storage, so the address stays valid while the process runs.
   return &gTotal;
}
