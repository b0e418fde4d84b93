/*
 * Keeps the process's host pointer in an atomic, without owning it.
 */
#include "IAppHost.h"

#include <atomic>

namespace {
std::atomic<IAppHost*> g_host{nullptr};
}

IAppHost* GetAppHost() { return g_host.load(); }

void SetAppHost(IAppHost* host) { g_host.store(host); }
