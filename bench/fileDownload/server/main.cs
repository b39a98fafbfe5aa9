// The serving side of the file download benchmark: one ghost-always object names the file each
// client lacks, so the client downloads it before the object registers. Arguments: <port>.
$Pref::Net::BindAddress = "127.0.0.1";
$pref::Net::PacketRateToServer = 32;
$pref::Net::PacketRateToClient = 32;
$pref::Net::PacketSize = 450;

function GameConnection::onConnectRequest(%this, %address) { return ""; }
function GameConnection::onConnect(%this) { %this.activateGhosting(); }
function GameConnection::onGhostAlwaysObjectsReceived(%this)
{
   commandToClient(%this, 'Done');
   schedule(500, 0, "quit");
}

new NetFileTestObject() { fileName = "data/bench.bin"; };
if (!setNetPort($Game::argv[$Game::argc - 1]))
   echo("BENCH server: no port");
allowConnections(true);
echo("BENCH listening");
