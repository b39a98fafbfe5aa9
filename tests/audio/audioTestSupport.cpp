#include "audioTestSupport.h"

#include <unistd.h>

#include <cstdio>

void AudioTreeTest::SetUp()
{
   GameTreeTest::SetUp();
   // A fresh manager per test: every test's files have names of their own.
   ResourceManager::destroy();
   ResourceManager::create();
   AudioBuffer::registerResourceTypes();
}

void AudioTreeTest::TearDown()
{
   ResourceManager::destroy();
   ResourceManager::create();
   GameTreeTest::TearDown();
}
