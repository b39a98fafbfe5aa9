// The load run's server: 1,024 sprites, a tenth of them moved every 32 ms tick, each followed by a
// NetSpriteTestObject that every client ghosts (always in scope, so a client gets them all in the
// ghost-always phase first). It moves them from the start until the bound; the run measures a
// window of its own. Arguments: port, bound seconds.
$Pref::Net::BindAddress = "127.0.0.1";
$pref::Net::PacketRateToClient = 32;
$pref::Net::PacketSize = 450;
$port = $Game::argv[$Game::argc - 2];
$bound = $Game::argv[$Game::argc - 1];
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
   schedule(32, 0, "move");
}
if (!setNetPort($port))
   echo("SERVER: no port");
allowConnections(true);
echo("SERVER: listening");
move();
schedule($bound * 1000, 0, "quit");
