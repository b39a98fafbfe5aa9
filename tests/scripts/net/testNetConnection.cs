// What a game's scripts see of connections before any is made: the rate preferences and the
// connection statistics bound at start-up with their defaults, and a NetConnection's methods.
exec("../lib/check.cs");

checkEqual("packets a second to the server", $pref::Net::PacketRateToServer, 32);
checkEqual("packets a second to a client", $Pref::Net::PacketRateToClient, 10);
checkEqual("packet size", $pref::Net::PacketSize, 200);
checkEqual("bytes sent", $Stats::netBitsSent, 0);
checkEqual("bytes received", $Stats::netBitsReceived, 0);
checkEqual("ghost updates", $Stats::netGhostUpdates, 0);
checkEqual("packets dropped", $Stats::netPacketsDropped, 0);

%connection = new NetConnection();
checkTrue("a connection is made", isObject(%connection));
checkEqual("an unconnected connection's address", %connection.getAddress(), "IP:0.0.0.0:0");
checkEqual("no round trip measured yet", %connection.getPing(), 0);
checkEqual("no packet loss", %connection.getPacketLoss(), 0);

// The preferences are clamped to their limits in place.
$pref::Net::PacketSize = 1000;
$pref::Net::PacketRateToClient = 0;
$pref::Net::PacketRateToServer = -3;
%connection.checkMaxRate();
checkEqual("packet size clamped", $pref::Net::PacketSize, 450);
checkEqual("rate to a client clamped", $pref::Net::PacketRateToClient, 1);
checkEqual("a negative rate to the server is the maximum", $pref::Net::PacketRateToServer, 32);

%connection.setSimulatedNetParams(0.5, 100);
DNetSetLogging(true);
DNetSetLogging(false);
%connection.delete();
checkFalse("the connection is gone", isObject(%connection));

checkDone();
