// A game connection's script surface in one process: a local connection with its callbacks and
// connect arguments, refusals by the server's script, the server connection, the connect checks
// of addresses, and the ban list.
exec("../lib/check.cs");

function GameConnection::onConnectRequest(%this, %address, %name, %team)
{
   $requestAddress = %address;
   $requestArgs = %name @ "/" @ %team;
   return $refusal;
}
function GameConnection::onConnect(%this, %name, %team)
{
   $connectArgs = %name @ "/" @ %team;
}
function GameConnection::onConnectionAccepted(%this)
{
   $accepted++;
}
function GameConnection::onDrop(%this, %reason)
{
   $dropReason = %reason;
}

// No server connection yet.
%probe = new GameConnection();
checkEqual("no server connection", %probe.getServerConnection(), -1);

// A local connection: the request carries the arguments to the other end.
$refusal = "";
%client = new GameConnection();
%client.setConnectArgs("Ann", "red");
%client.setJoinPassword("secret");
checkEqual("a local connection opens", %client.connectLocal(), "");
checkEqual("the request saw the arguments", $requestArgs, "Ann/red");
checkEqual("a local peer's address", $requestAddress, "local");
checkEqual("onConnect got the arguments", $connectArgs, "Ann/red");
checkTrue("the other end is named", isObject(LocalClientConnection));
checkEqual("the other end is a client", ClientGroup.isMember(LocalClientConnection), 1);
checkEqual("the client is the server connection", %probe.getServerConnection(), %client);
checkEqual("onConnectionAccepted once", $accepted, 1);

// The server deletes its end with a reason.
LocalClientConnection.delete("Kicked");
checkEqual("onDrop got the reason", $dropReason, "Kicked");
%client.delete();
checkEqual("the server connection is gone with it", %probe.getServerConnection(), -1);

// The server's script refuses: the reason comes back and the caller is deleted.
$refusal = "Server full";
%refused = new GameConnection();
checkEqual("a refusal is returned", %refused.connectLocal(), "Server full");
checkFalse("the refused connection is gone", isObject(%refused));

// A class that peers may not have made cannot connect locally either.
%plain = new NetConnection();
checkEqual("no remote creation", %plain.connectLocal(), "Unknown Error");
checkFalse("the plain connection is deleted", isObject(%plain));

// An address that does not parse starts nothing.
%bad = new GameConnection();
%bad.connect("IP:300.1.2.3:28000");
checkTrue("a bad address leaves the object", isObject(%bad));
%bad.delete();

allowConnections(false);
allowConnections(true);
$Pref::Net::LagThreshold = 250;
checkEqual("the lag threshold is bound", $Pref::Net::LagThreshold, 250);

// The ban list.
BanList::add(1, "IP:10.0.0.1:28000", -1);
BanList::add(2, "IP:10.0.0.2:28000", 3600);
BanList::addAbsolute(3, "IP:10.0.0.3:1", 1);
checkTrue("banned for good", BanList::isBanned(1, ""));
checkTrue("banned for an hour", BanList::isBanned(2, ""));
checkFalse("a past ban adds nothing", BanList::isBanned(3, ""));
BanList::add(2, "IP:10.0.0.2:28000", 7200);
BanList::removeBan(1, "");
checkFalse("removed", BanList::isBanned(1, ""));
BanList::add(5, "IP:10.0.0.5:1", 3600);
BanList::removeBan(5, "");
checkFalse("removed again", BanList::isBanned(5, ""));

%probe.delete();
checkDone();
