// Remote commands over a local game connection: a command reaches the server's function with the
// client and its arguments, the server's answer reaches the client's function, a tagged argument
// arrives expanded, and the calls that have nowhere to go do nothing.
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

function clientCmdSum(%sum)
{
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
commandToServer('Add', 2, 40);
