// The fetching side of the file download benchmark: it joins, downloads the file the server's
// ghost-always object names, and prints the milliseconds from joining to the object registered.
// Arguments: <own port> <server port>.
$Pref::Net::BindAddress = "127.0.0.1";
$pref::Net::PacketRateToServer = 32;
$pref::Net::PacketRateToClient = 32;
$pref::Net::PacketSize = 450;

function GameConnection::onConnectionAccepted(%this) { $joined = getRealTime(); }
function GameConnection::onConnectRequestTimedOut(%this) { echo("BENCH client: connect timed out"); quit(); }
function GameConnection::onConnectionError(%this, %text) { echo("BENCH client: failed " @ %text); quit(); }
function checkLoaded()
{
   if ($connection.getGhostsActive() >= 1)
      $loaded = getRealTime();
   else
      schedule(10, 0, "checkLoaded");
}
// The server hears of the object registered before the client leaves.
function clientCmdDone()
{
   if ($loaded $= "")
      $loaded = getRealTime();
   echo("BENCH loaded ms " @ $loaded - $joined);
   quit();
}

if (!setNetPort($Game::argv[$Game::argc - 2]))
   echo("BENCH client: no port");
$connection = new GameConnection();
$connection.connect("IP:127.0.0.1:" @ $Game::argv[$Game::argc - 1]);
checkLoaded();
