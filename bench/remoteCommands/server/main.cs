// The receiving side of the remote command benchmark: counts the commands, checks that each one
// arrives in order with the text it was sent with, and prints the milliseconds from the client's
// joining to the last command processed. Arguments: <port> <commands>.
$Pref::Net::BindAddress = "127.0.0.1";
// The highest rates the preferences allow, so the link and not the pacing is what is measured.
$pref::Net::PacketRateToServer = 32;
$pref::Net::PacketRateToClient = 32;
$pref::Net::PacketSize = 450;
$count = $Game::argv[$Game::argc - 1];
$received = 0;
$wrong = 0;

function benchText(%i)
{
   return getSubStr(%i @ "_abcdefghijklmnopqrstuvwxyz0123456789", 0, 32);
}

function GameConnection::onConnectRequest(%this, %address) { return ""; }
function GameConnection::onConnect(%this) { $start = getRealTime(); }

function serverCmdText(%client, %text)
{
   if (%text !$= benchText($received))
      $wrong++;
   $received++;
   if ($received == $count)
      finish(%client);
}

function serverCmdFive(%client, %first, %second, %small, %wide, %text)
{
   if (detag(%first) !$= "Alpha" || detag(%second) !$= "Beta" || %small != 12 || %wide != 40000 ||
       %text !$= benchText($received))
      $wrong++;
   $received++;
   if ($received == $count)
      finish(%client);
}

function finish(%client)
{
   echo("BENCH processed " @ $received @ " wrong " @ $wrong @ " ms " @ (getRealTime() - $start));
   commandToClient(%client, 'Finished');
   schedule(300, 0, "quit");
}

if (!setNetPort($Game::argv[$Game::argc - 2]))
   echo("BENCH server: no port");
allowConnections(true);
echo("BENCH listening");
