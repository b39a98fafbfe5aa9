function sample(%count)
{
	$total = %count + 1;
	echo("foo x foo");
}
