// A binary tree of objects of one class, built recursively, summed by a recursive method, then
// deleted.
function Branch::weigh(%this)
{
   %weight = %this.value;
   if (%this.left)
      %weight = %weight + %this.left.weigh() + %this.right.weigh();
   return %weight;
}

function growBranch(%depth, %value)
{
   %node = new ScriptObject() { class = Branch; value = %value; };
   if (%depth > 0)
   {
      %node.left = growBranch(%depth - 1, %value * 2 % 100);
      %node.right = growBranch(%depth - 1, (%value * 2 + 1) % 100);
   }
   return %node;
}

function cutBranch(%node)
{
   if (%node.left)
   {
      cutBranch(%node.left);
      cutBranch(%node.right);
   }
   %node.delete();
}

function benchRun()
{
   %total = 0;
   for (%round = 0; %round < 4; %round++)
   {
      %root = growBranch(12, %round + 1);
      %total = %total + %root.weigh();
      cutBranch(%root);
   }
   return %total % 1000003;
}
