#pragma once
// Starts the console and the simulation once per test program, and runs script text in tests.

#include "sim/simBase.h"
#include "support/consoleTestSupport.h"

#include <string>

/// Con::init and Sim::init, once per process.
void startSimForTests();

/// Runs script text (as a file, in a fresh frame) and answers its result.
std::string runScript(const std::string& text);

/// The object a script expression names (by id text or name), or null.
SimObject* scriptObject(const std::string& expression);
