#pragma once
// The process-wide tally of datagrams thrown away unread (and of stream lines cut short, and of
// stream sends refused for want of room). Malformed, stale and stray datagrams are dropped without
// a console line (a peer, or anyone who can reach the port, could flood the console otherwise);
// this tally is where they show. Its total is the script variable $Stats::netPacketsDropped.

#include "platform/types.h"

namespace NetPacketDrops
{
   enum Reason : U32
   {
      TooShort,              ///< the header or its ack mask runs past the end of the datagram
      WrongConnectSequence,  ///< from an earlier connection attempt on the same address and port
      ReservedPacketType,    ///< packet type 3, which no sender writes
      TooManyAckBytes,       ///< an ack mask of more than 4 bytes
      SequenceTooFarAhead,   ///< more than 31 beyond the last sequence received (or stale)
      AckBeyondSent,         ///< acknowledges a packet this side never sent
      NoConnection,          ///< a connection packet from an address without an open connection
      UnknownPacketType,     ///< an unconnected packet of a type nothing here answers
      HandshakeTooShort,     ///< a handshake packet that ends before its fields do
      HandshakeUnmatched,    ///< matches no pending attempt or open connection (or an older one)
      WrongCookie,           ///< a connect request whose cookie this process did not hand out
      ConnectionsRefused,    ///< a request while connections are refused
      ClassNotCreatable,     ///< a connect request naming a class peers may not have made
      QueryTooShort,         ///< a server-query packet whose fields run past its end
      QueryUnmatched,        ///< a server-query answer of an older query or with a wrong key
      QueryUnexpectedSender, ///< a server-query answer from an address that was not asked
      StreamLineTooLong,     ///< a TCP object's line cut at the partial-line bound
      StreamSendOverLimit,   ///< a TCP object's send refused: its socket's queue of unsent bytes was full
      EventWrongDirection,   ///< a one-way net event sent by the wrong side
      FileNameRefused,       ///< a file name asked for or named by the server that may not move
      FileTransferOutOfTurn, ///< a file size, chunk, message 4 or request the download did not expect
      FileChunkOverrun,      ///< a file chunk past the size the server announced
      ReasonCount
   };

   /// Counts one dropped packet.
   void count(Reason reason);
   U32 get(Reason reason);
   U32 total();
   /// A short name of the reason, for test messages and logs.
   const char* name(Reason reason);
   /// Zeroes every count (tests).
   void reset();
   /// The total as the bound script variable reads it.
   S32* totalVariable();
}
