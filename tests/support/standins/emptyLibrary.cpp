// A library with nothing of its own: it stands for a GLU library by depending on the system's,
// whose names a look-up through its handle finds.
extern "C" __attribute__((visibility("default"))) int standinEmptyLibrary()
{
   return 0;
}
