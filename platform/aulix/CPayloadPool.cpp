/*
 * Keeps posted payloads alive in a mutex-guarded map keyed by the address that travels in the
 * window message. Adopt files a payload, Release and Clear take it out again.
 */
#include "CPayloadPool.h"

CPayloadPool& CPayloadPool::Instance() {
  static CPayloadPool pool;
  return pool;
}

MsgPayload* CPayloadPool::Adopt(std::unique_ptr<CEventPayload> payload) {
  MsgPayload* address = &payload->payload;
  std::lock_guard lock(m_mutex);
  m_payloads.emplace(address, std::move(payload));
  return address;
}

bool CPayloadPool::Release(const MsgPayload* payload) {
  // Declared before the lock, so the payload is destroyed after the mutex is released.
  std::unique_ptr<CEventPayload> released;
  std::lock_guard lock(m_mutex);
  auto it = m_payloads.find(payload);
  if (it == m_payloads.end())
    return false;
  released = std::move(it->second);
  m_payloads.erase(it);
  return true;
}

void CPayloadPool::Clear() {
  std::unordered_map<const MsgPayload*, std::unique_ptr<CEventPayload>> released;
  std::lock_guard lock(m_mutex);
  released.swap(m_payloads);
}

size_t CPayloadPool::Outstanding() {
  std::lock_guard lock(m_mutex);
  return m_payloads.size();
}
