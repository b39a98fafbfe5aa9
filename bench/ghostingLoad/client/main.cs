// The load run's client. Once every sprite has come in the ghost-always phase it prints
// "CLIENT: ready", then counts the sprite updates it unpacks for the given seconds and the seconds
// in which some came while connected, prints them with the round trip time, and stays connected (so the server's load does
// not fall while other clients still count) until the bound or until the run stops it.
// Arguments: own port, proxy port, seconds, bound seconds.
$Pref::Net::BindAddress = "127.0.0.1";
$seconds = $Game::argv[$Game::argc - 2];
$bound = $Game::argv[$Game::argc - 1];
$pref::Net::PacketRateToClient = 32;
$pref::Net::PacketSize = 450;
$NetGame::clientScene = new z2dSceneGraph();
function onGhostAlwaysStarted(%count) { $expected = %count; }
function onGhostAlwaysObjectReceived() { $received++; }
function GameConnection::onConnectionError(%this, %error) { $lost = true; echo("CLIENT: error " @ %error); }
function GameConnection::onConnectionDropped(%this, %reason) { $lost = true; echo("CLIENT: dropped " @ %reason); }
function GameConnection::onConnectionTimedOut(%this) { $lost = true; echo("CLIENT: timed out"); }
function connected() { return isObject($connection) && !$lost; }
function waitForSprites()
{
   if ($expected > 0 && $received >= $expected)
   {
      echo("CLIENT: ready");
      $firstUpdates = getNetSpriteUpdates();
      $lastUpdates = $firstUpdates;
      schedule(1000, 0, "countSecond");
   }
   else
      schedule(50, 0, "waitForSprites");
}
function countSecond()
{
   %updates = getNetSpriteUpdates();
   if (%updates > $lastUpdates && connected())
      $liveSeconds++;
   $lastUpdates = %updates;
   $elapsed++;
   if ($elapsed < $seconds)
      schedule(1000, 0, "countSecond");
   else
      echo("CLIENT: updates " @ (%updates - $firstUpdates) @ " live seconds " @ ($liveSeconds + 0) @ " of " @
           $seconds @ " connected " @ connected() @ " ping " @ (connected() ? $connection.getPing() : -1));
}
setNetPort($Game::argv[$Game::argc - 4]);
$connection = new GameConnection();
$connection.connect("IP:127.0.0.1:" @ $Game::argv[$Game::argc - 3]);
waitForSprites();
schedule($bound * 1000, 0, "quit");
