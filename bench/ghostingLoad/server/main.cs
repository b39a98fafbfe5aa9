// The load run's server: 1,024 sprites, a tenth of them moved every 32 ms tick, each followed by a
// NetSpriteTestObject that every client ghosts. Arguments: port, seconds.
$Pref::Net::BindAddress = "127.0.0.1";
$pref::Net::PacketRateToClient = 32;
$pref::Net::PacketSize = 450;
$port = $Game::argv[$Game::argc - 2];
$seconds = $Game::argv[$Game::argc - 1];
function GameConnection::onConnectRequest(%this, %address) { return ""; }
function GameConnection::onConnect(%this) { %this.activateGhosting(); }
$scene = new z2dSceneGraph();
for (%i = 0; %i < 1024; %i++)
{
   $sprite[%i] = new z2dStaticSprite() { scenegraph = $scene; };
   new NetSpriteTestObject() { sprite = $sprite[%i]; };
}
syncNetSprites();
function move()
{
   for (%n = 0; %n < 102; %n++)
   {
      %i = getRandom(0, 1023);
      $sprite[%i].setPosition(getRandom(-500, 500), getRandom(-500, 500));
      $sprite[%i].setRotation(getRandom(0, 359));
   }
   syncNetSprites();
   if (getSimTime() < $endTime)
      schedule(32, 0, "move");
   else
      quit();
}
function start()
{
   echo("SERVER: moving");
   $endTime = getSimTime() + $seconds * 1000;
   move();
}
setNetPort($port);
allowConnections(true);
echo("SERVER: listening");
schedule(3000, 0, "start");
