/*
 * Loads a stream library, gives it a callback and keeps a copy of the handles it publishes through
 * that callback. Readers hold the handles lock shared through Use, while publishing and detaching
 * take it exclusively and so wait for them. Attach and Detach are serialized by the library mutex,
 * which is always taken before the handles lock.
 */
#include "CStreamLink.h"

#include <dlfcn.h>

namespace {

// Wide text holds one code point per wchar_t; empty when it is not valid Unicode.
std::string ToUtf8(const std::wstring& text) {
  std::string out;
  for (wchar_t wc : text) {
    auto cp = static_cast<unsigned long>(wc);
    if (cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF) || cp == 0)
      return {};
    if (cp < 0x80) {
      out += static_cast<char>(cp);
    } else if (cp < 0x800) {
      out += static_cast<char>(0xC0 | (cp >> 6));
      out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
      out += static_cast<char>(0xE0 | (cp >> 12));
      out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
      out += static_cast<char>(0xF0 | (cp >> 18));
      out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
      out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (cp & 0x3F));
    }
  }
  return out;
}

}  // namespace

CStreamLink& CStreamLink::Instance() {
  static CStreamLink link;
  return link;
}

bool CStreamLink::Attach(const std::wstring& libraryPath) {
  SetStreamListenFn setListen = nullptr;
  {
    std::lock_guard lock(m_libraryMutex);
    std::string path = ToUtf8(libraryPath);
    // One library at a time: a second Attach fails until Detach has run.
    if (path.empty() || m_library)
      return false;
    m_library = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!m_library)
      return false;
    {
      std::unique_lock handlesLock(m_handlesMutex);
      // Must be set before the library gets the callback, or a publication made during that call
      // would be dropped.
      m_accepting = true;
    }
    setListen = reinterpret_cast<SetStreamListenFn>(dlsym(m_library, "SetStreamListen"));
  }
  if (!setListen)
    return false;
  // Outside the locks: the library may publish from inside this call.
  setListen(&CStreamLink::OnPublish);
  return true;
}

void CStreamLink::Detach() {
  std::lock_guard lock(m_libraryMutex);
  {
    std::unique_lock handlesLock(m_handlesMutex);
    // Done before unloading, so no reader can pick up old handles. The handles lock is free again
    // during dlclose, so a publication made then is ignored rather than blocked.
    m_accepting = false;
    m_handles = StreamHandles{};
  }
  if (m_library) {
    dlclose(m_library);
    m_library = nullptr;
  }
}

// The returned pointer holds until the next call refills the string.
const char* CStreamLink::StoreCurrentMrl(const char* mrl) {
  std::lock_guard lock(m_mrlMutex);
  m_currentMrl = mrl ? mrl : "";
  return m_currentMrl.c_str();
}

void CStreamLink::OnPublish(const StreamHandles* handles) {
  CStreamLink& link = Instance();
  std::unique_lock lock(link.m_handlesMutex);
  if (!link.m_accepting)
    return;
  link.m_handles = handles ? *handles : StreamHandles{};
}
