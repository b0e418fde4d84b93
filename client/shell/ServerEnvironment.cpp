/*
 * Holds the environment number in an atomic, 2 until it is set.
 */
#include "ServerEnvironment.h"

#include <atomic>

namespace {
std::atomic<int> g_environment{2};
}

int GetServerEnvironment() { return g_environment.load(); }

void SetServerEnvironment(int environment) { g_environment.store(environment); }
