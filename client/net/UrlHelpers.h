#pragma once
// URL and file-name helpers shared by the downloader and the pages opened in the browser.
#include <string>

// 32 lowercase hex digits of the MD5 of the bytes; empty text gives an empty string.
std::string Md5Hex(const std::string& text);

// The URL with "?random=" or "&random=" and the seconds since 1970 appended, so the
// browser never shows a cached page.
std::wstring AppendRandomParam(const std::wstring& url);

// The same suffix with an arbitrary number (the downloader uses the tick count).
std::string AppendRandomValue(const std::string& url, unsigned long value);

// The file name a URL is cached under: its MD5 plus the URL's own four-character
// extension (".jpg") or ".png". An extension that holds a path separator is not taken,
// so the name always stays inside the cache folder.
std::string CacheFileName(const std::string& url);

// "<data folder>/Temp/<CacheFileName>", creating the folder; empty for an empty URL.
std::string GetCacheFilePath(const std::string& url);
