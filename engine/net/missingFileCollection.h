#pragma once
// While a client connection registers the datablocks a server sent, it may collect the files the
// client lacks (to ask the server for them) instead of failing. Datablocks that load files in
// their preload report a missing file as a failure only while this flag is set, which is how the
// file lands on the connection's missing-file list. Off by default; the connection sets it around
// each registration.

namespace MissingFileCollection
{
   bool isActive();
   void setActive(bool active);
}
