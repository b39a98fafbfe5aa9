// A priority queue: a binary min-heap kept in global array elements, filled with pseudo-random
// numbers and emptied in order.
function heapPush(%value)
{
   %i = $Heap::size;
   $Heap::size = %i + 1;
   while (%i > 0)
   {
      %parent = (%i - 1) >> 1;
      if ($Heap::item[%parent] <= %value)
         break;
      $Heap::item[%i] = $Heap::item[%parent];
      %i = %parent;
   }
   $Heap::item[%i] = %value;
}

function heapPop()
{
   %top = $Heap::item[0];
   %size = $Heap::size - 1;
   $Heap::size = %size;
   %last = $Heap::item[%size];
   %i = 0;
   while (1)
   {
      %child = %i * 2 + 1;
      if (%child >= %size)
         break;
      if (%child + 1 < %size && $Heap::item[%child + 1] < $Heap::item[%child])
         %child++;
      if (%last <= $Heap::item[%child])
         break;
      $Heap::item[%i] = $Heap::item[%child];
      %i = %child;
   }
   $Heap::item[%i] = %last;
   return %top;
}

function pqueue()
{
   $Heap::size = 0;
   %seed = 12345;
   for (%i = 0; %i < 20000; %i++)
   {
      %seed = (%seed * 1103 + 12345) % 65536;
      heapPush(%seed);
   }
   %total = 0;
   %previous = -1;
   %ordered = 1;
   for (%i = 0; %i < 20000; %i++)
   {
      %value = heapPop();
      if (%value < %previous)
         %ordered = 0;
      %previous = %value;
      %total = (%total * 31 + %value) % 1000003;
   }
   return %total * %ordered;
}

function benchRun()
{
   return pqueue();
}
