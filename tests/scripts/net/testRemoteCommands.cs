// Remote commands over a local game connection: a command reaches the server's function with the
// client and its arguments, the server's answer reaches the client's function, a tagged argument
// arrives expanded, a command with as many arguments as commandToServer and commandToClient take
// arrives with every one of them, and the calls that have nowhere to go do nothing.
exec("../lib/check.cs");

function GameConnection::onConnectRequest(%this, %address)
{
   return "";
}

function serverCmdAdd(%client, %a, %b)
{
   $addClient = %client;
   commandToClient(%client, 'Sum', %a + %b);
}

function serverCmdGreet(%client, %greeting)
{
   $greeting = detag(%greeting);
}

// The most a command carries: 19 arguments after its name (commandToClient's 22 and
// commandToServer's 21, counted with the function, the client and the command).
function serverCmdWide(%client, %a1, %a2, %a3, %a4, %a5, %a6, %a7, %a8, %a9, %a10, %a11, %a12, %a13, %a14, %a15,
                       %a16, %a17, %a18, %a19)
{
   $wideOnServer = %a1 SPC %a2 SPC %a3 SPC %a4 SPC %a5 SPC %a6 SPC %a7 SPC %a8 SPC %a9 SPC %a10 SPC %a11 SPC %a12
                   SPC %a13 SPC %a14 SPC %a15 SPC %a16 SPC %a17 SPC %a18 SPC %a19;
   commandToClient(%client, 'Wide', %a19, %a18, %a17, %a16, %a15, %a14, %a13, %a12, %a11, %a10, %a9, %a8, %a7, %a6,
                   %a5, %a4, %a3, %a2, %a1);
}

function clientCmdWide(%a1, %a2, %a3, %a4, %a5, %a6, %a7, %a8, %a9, %a10, %a11, %a12, %a13, %a14, %a15, %a16, %a17,
                       %a18, %a19)
{
   $wideOnClient = %a1 SPC %a2 SPC %a3 SPC %a4 SPC %a5 SPC %a6 SPC %a7 SPC %a8 SPC %a9 SPC %a10 SPC %a11 SPC %a12
                   SPC %a13 SPC %a14 SPC %a15 SPC %a16 SPC %a17 SPC %a18 SPC %a19;
}

function clientCmdSum(%sum)
{
   checkEqual("every argument reached the server", $wideOnServer, "one 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16 17 18 last");
   checkEqual("every argument came back", $wideOnClient, "last 18 17 16 15 14 13 12 11 10 9 8 7 6 5 4 3 2 one");
   checkEqual("the sum came back", %sum, 42);
   checkEqual("the server function got the client", $addClient, LocalClientConnection.getId());
   checkEqual("the greeting was expanded", $greeting, "Hello Bob");
   $client.delete();
   checkDone();
}

// Nowhere to go: no server connection yet, and a client that is no connection.
commandToServer('Add', 1, 1);
commandToClient(RootGroup, 'Sum', 1);
checkEqual("nothing was called", $addClient, "");

$client = new GameConnection();
checkEqual("a local connection opens", $client.connectLocal(), "");
commandToServer('Greet', 'Hello %1', "Bob");
commandToServer('Wide', "one", 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, "last");
commandToServer('Add', 2, 40);
