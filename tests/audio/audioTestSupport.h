#pragma once
// Shared footing of the audio tests: a game tree with a fresh resource manager that knows the
// sound extensions, and a way to run one disabled test of this program in a child process with
// its own environment (OpenAL reads its library search path and configuration once per process).

#include "audio/audioBuffer.h"
#include "support/childTestRun.h"
#include "support/gameTreeSupport.h"

#include <string>

class AudioTreeTest : public GameTreeTest
{
protected:
   void SetUp() override;
   void TearDown() override;
};
