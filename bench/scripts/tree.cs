// A binary tree of script objects: built by a recursive function, summed by recursive method
// calls, deleted by a recursive method.
function makeTree(%depth)
{
   %node = new ScriptObject() { class = BenchTreeNode; };
   %node.value = %depth;
   if (%depth > 0)
   {
      %node.left = makeTree(%depth - 1);
      %node.right = makeTree(%depth - 1);
   }
   else
   {
      %node.left = 0;
      %node.right = 0;
   }
   return %node;
}

function BenchTreeNode::sum(%this)
{
   if (%this.left == 0)
      return %this.value;
   return %this.value + %this.left.sum() + %this.right.sum();
}

function BenchTreeNode::free(%this)
{
   if (%this.left != 0)
   {
      %this.left.free();
      %this.right.free();
   }
   %this.delete();
}

function tree()
{
   %total = 0;
   for (%round = 0; %round < 4; %round++)
   {
      %root = makeTree(12);
      %total = %total + %root.sum();
      %root.free();
   }
   return %total;
}

function benchRun()
{
   return tree();
}
