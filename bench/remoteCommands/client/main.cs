// The sending side of the remote command benchmark: once joined it queues every command at once,
// either "text" (one 32-byte text) or "five" (two tagged strings, two integers, one text), and
// leaves when the server says all arrived. Arguments: <own port> <server port> <commands> <kind>.
$Pref::Net::BindAddress = "127.0.0.1";
$pref::Net::PacketRateToServer = 32;
$pref::Net::PacketRateToClient = 32;
$pref::Net::PacketSize = 450;
$count = $Game::argv[$Game::argc - 2];
$kind = $Game::argv[$Game::argc - 1];

function benchText(%i)
{
   return getSubStr(%i @ "_abcdefghijklmnopqrstuvwxyz0123456789", 0, 32);
}

function GameConnection::onConnectionAccepted(%this)
{
   if ($kind $= "five")
      for (%i = 0; %i < $count; %i++)
         commandToServer('Five', 'Alpha', 'Beta', 12, 40000, benchText(%i));
   else
      for (%i = 0; %i < $count; %i++)
         commandToServer('Text', benchText(%i));
}
function GameConnection::onConnectRequestTimedOut(%this) { echo("BENCH client: connect timed out"); quit(); }
function clientCmdFinished() { quit(); }

if (!setNetPort($Game::argv[$Game::argc - 4]))
   echo("BENCH client: no port");
$connection = new GameConnection();
$connection.connect("IP:127.0.0.1:" @ $Game::argv[$Game::argc - 3]);
