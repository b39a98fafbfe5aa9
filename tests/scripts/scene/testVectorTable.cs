// The vector and number functions on a table of values. The expected texts were computed with
// Python's math module (float inputs, results rounded to float, "%f %f" for vectors and "%g" for
// numbers); the Z2D unit test "VectorTable.MatchesPython" computes every row again and compares.
exec("../lib/check.cs");

function row1(%function, %a, %expected)
{
   checkEqual(%function @ "(" @ %a @ ")", call(%function, %a), %expected);
}

function row2(%function, %a, %b, %expected)
{
   checkEqual(%function @ "(" @ %a @ ", " @ %b @ ")", call(%function, %a, %b), %expected);
}

// table begin
row2("z2dGetMin", "1.5", "-2.25", "-2.25");
row2("z2dGetMin", "3", "3", "3");
row2("z2dGetMin", "-0.5", "0.75", "-0.5");
row2("z2dGetMax", "1.5", "-2.25", "1.5");
row2("z2dGetMax", "1e10", "1e-10", "1e+10");
row2("z2dGetMax", "-7", "-8", "-7");
row2("z2dVectorAdd", "1 2", "3 4", "4.000000 6.000000");
row2("z2dVectorAdd", "-1.5 0.25", "0.125 -8", "-1.375000 -7.750000");
row2("z2dVectorSub", "1 2", "3 5", "-2.000000 -3.000000");
row2("z2dVectorSub", "0.1 0.2", "0.3 0.4", "-0.200000 -0.200000");
row2("z2dVectorSub", "1000000 -2", "0.5 1e6", "999999.500000 -1000002.000000");
row2("z2dVectorMult", "2 -3", "4 0.5", "8.000000 -1.500000");
row2("z2dVectorMult", "1e20 2", "1e20 3", "inf 6.000000");
row2("z2dVectorMult", "0.1 0.7", "0.3 0.9", "0.030000 0.630000");
row2("z2dVectorScale", "1 -2", "2.5", "2.500000 -5.000000");
row2("z2dVectorScale", "0.3 0.6", "-3", "-0.900000 -1.800000");
row1("z2dVectorNormalise", "3 4", "0.600000 0.800000");
row1("z2dVectorNormalise", "-1 1", "-0.707107 0.707107");
row1("z2dVectorNormalise", "0 0", "0.000000 0.000000");
row1("z2dVectorNormalise", "1e-30 0", "1.000000 0.000000");
row1("z2dVectorNormalise", "3e38 3e38", "0.707107 0.707107");
row2("z2dVectorDot", "1 2", "3 4", "11");
row2("z2dVectorDot", "0.1 0.2", "0.3 -0.4", "-0.05");
row2("z2dVectorDot", "-2.5 8", "4 0.125", "-9");
row2("z2dVectorDistance", "0 0", "3 4", "5");
row2("z2dVectorDistance", "1 1", "2 2", "1.41421");
row2("z2dVectorDistance", "-1.5 2.5", "7.25 -3.75", "10.7529");
row1("z2dVectorLength", "3 4", "5");
row1("z2dVectorLength", "0.1 0.2", "0.223607");
row1("z2dVectorLength", "-6 -8", "10");
row1("z2dVectorLength", "3e38 3e38", "inf");
row2("z2dAngleBetween", "1 0", "0 1", "90");
row2("z2dAngleBetween", "1 0", "1 1", "45");
row2("z2dAngleBetween", "1 2", "-3 1", "98.1301");
row2("z2dAngleToPoint", "0 0", "1 -1", "45");
row2("z2dAngleToPoint", "2 3", "-1 7", "-143.13");
row2("z2dAngleToPoint", "0.5 0.5", "0.5 0.5", "0");
// table end

checkDone();
