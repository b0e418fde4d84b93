#pragma once
// Values by picture name in the order of their last use, so that a cache can let the
// least recently used go. A value stays where it is (pointers to it stay valid) until its
// entry is erased.
#include <cstddef>
#include <list>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>

template <class V>
class CRecentMap {
public:
  using Entry = std::pair<const std::wstring, V>;
  using Iterator = typename std::list<Entry>::iterator;

  // Null when absent; otherwise marked as just used.
  V* Use(const std::wstring& key) {
    auto found = m_index.find(key);
    if (found == m_index.end())
      return nullptr;
    m_order.splice(m_order.begin(), m_order, found->second);
    return &found->second->second;
  }
  // Null when absent; its place in the order stays.
  V* Peek(const std::wstring& key) {
    auto found = m_index.find(key);
    return found == m_index.end() ? nullptr : &found->second->second;
  }
  bool Contains(const std::wstring& key) const { return m_index.count(key) > 0; }
  // The entry, made with V's default when absent; marked as just used.
  V& operator[](const std::wstring& key) {
    if (V* value = Use(key))
      return *value;
    m_order.emplace_front(key, V{});
    m_index.emplace(std::wstring_view(m_order.front().first), m_order.begin());
    return m_order.front().second;
  }
  // Sets the value and marks it as just used.
  V& Put(const std::wstring& key, V value) { return (*this)[key] = std::move(value); }
  bool Erase(const std::wstring& key) {
    auto found = m_index.find(key);
    if (found == m_index.end())
      return false;
    Iterator entry = found->second;
    m_index.erase(found);
    m_order.erase(entry);
    return true;
  }
  Iterator Erase(Iterator entry) {
    m_index.erase(std::wstring_view(entry->first));
    return m_order.erase(entry);
  }
  std::size_t Size() const { return m_order.size(); }
  // From the most recently used to the least.
  Iterator begin() { return m_order.begin(); }
  Iterator end() { return m_order.end(); }

private:
  std::list<Entry> m_order;  // most recently used first
  std::unordered_map<std::wstring_view, Iterator> m_index;  // views of the keys in m_order
};
