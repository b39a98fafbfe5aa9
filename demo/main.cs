// The demo game. Run it with the README's run command.
echo("Zemora demo");
quit();
