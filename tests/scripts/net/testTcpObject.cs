// TCP and HTTP objects from script, where no peer is needed: creation arguments, "TCPGroup",
// callbacks in a named object's own namespace, addresses that name no stream peer, and a connect
// to a closed port on this machine ("localhost" is answered without the name service).
exec("../lib/check.cs");

new TCPObject(Probe);
checkTrue("a TCP object joins TCPGroup", TCPGroup.isMember(Probe));
checkFalse("two creation arguments fail the creation", isObject(new TCPObject(TwoArgs, 5, 6)));
checkFalse("a socket no connection request offered is not adopted", isObject(new TCPObject(Stray, 0)));

new HTTPObject(Page);
checkTrue("an HTTP object joins TCPGroup", TCPGroup.isMember(Page));
Page.delete();

function Probe::onDNSResolved(%this) { $log = $log @ "resolved;"; }
function Probe::onDNSFailed(%this) { $log = $log @ "dnsFailed;"; }
function Probe::onConnected(%this) { $log = $log @ "connected;"; }
function Probe::onDisconnect(%this) { $log = $log @ "disconnect;"; }
function Probe::onConnectFailed(%this)
{
   $log = $log @ "failed;";
   // The texts below raised nothing before this connect's outcome.
   checkEqual("callbacks", $log, "resolved;failed;");
   Probe.delete();
   checkDone();
}

$log = "";
Probe.connect("ipx:00000000:FFFFFFFFFFFF:80");
Probe.connect("broadcast:80");
Probe.connect("localhost:1");
