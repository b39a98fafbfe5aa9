// The load run's client: counts the sprite updates it receives and the seconds in which some
// arrived. Arguments: own port, proxy port, seconds.
$Pref::Net::BindAddress = "127.0.0.1";
$seconds = $Game::argv[$Game::argc - 1];
$pref::Net::PacketRateToClient = 32;
$pref::Net::PacketSize = 450;
$NetGame::clientScene = new z2dSceneGraph();
function tickSecond()
{
   %updates = getNetSpriteUpdates();
   if (%updates > $lastUpdates && isObject($connection))
      $liveSeconds++;
   $lastUpdates = %updates;
   $elapsed++;
   if ($elapsed < $seconds + 5)
      schedule(1000, 0, "tickSecond");
   else
   {
      echo("CLIENT: updates " @ %updates @ " live seconds " @ $liveSeconds @ " connected " @ isObject($connection));
      quit();
   }
}
setNetPort($Game::argv[$Game::argc - 3]);
$connection = new GameConnection();
$connection.connect("IP:127.0.0.1:" @ $Game::argv[$Game::argc - 2]);
tickSecond();
