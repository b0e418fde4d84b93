/*
 * Builds cache paths and cache-defeating URLs. A cache name hashes the whole URL, query included,
 * so it must be taken before a random suffix is added, or each download would get a new name.
 */
#include "UrlHelpers.h"

#include "AppPaths.h"

#include <openssl/evp.h>

#include <cstdio>
#include <ctime>
#include <filesystem>

std::string Md5Hex(const std::string& text) {
  if (text.empty())
    return {};
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  if (!EVP_Digest(text.data(), text.size(), digest, &length, EVP_md5(), nullptr))
    return {};
  std::string hex;
  // Two hex digits and the terminating zero; a byte of 10 becomes "0a".
  char pair[3];
  for (unsigned int i = 0; i < length; ++i) {
    std::snprintf(pair, sizeof pair, "%02x", digest[i]);
    hex += pair;
  }
  return hex;
}

std::string AppendRandomValue(const std::string& url, unsigned long value) {
  const char* separator = url.find('?') == std::string::npos ? "?random=" : "&random=";
  return url + separator + std::to_string(value);
}

std::wstring AppendRandomParam(const std::wstring& url) {
  const wchar_t* separator = url.find(L'?') == std::wstring::npos ? L"?random=" : L"&random=";
  return url + separator + std::to_wstring(static_cast<long long>(std::time(nullptr)));
}

std::string CacheFileName(const std::string& url) {
  if (url.empty())
    return {};
  std::string extension = ".png";
  // The size test comes first because the subtraction is unsigned and would wrap for a shorter
  // URL.
  if (url.size() >= 4 && url[url.size() - 4] == '.') {
    std::string own = url.substr(url.size() - 4);
    if (own.find_first_of("/\\") == std::string::npos)
      extension = own;
  }
  return Md5Hex(url) + extension;
}

std::string GetCacheFilePath(const std::string& url) {
  if (url.empty())
    return {};
  std::string folder = GetDataFolder() + "/Temp";
  std::error_code ignored;
  // A failure is not reported: the path is returned even when the folder could not be made.
  std::filesystem::create_directories(folder, ignored);
  return folder + "/" + CacheFileName(url);
}
