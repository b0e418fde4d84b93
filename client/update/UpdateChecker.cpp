/*
 * Compares the installed program with what an update server offers and reports each stage to a
 * window as WM_UPDATE_CHECK messages. Check asks for the latest version, loads the local file list
 * from a stored manifest or by scanning the program folder, and fetches the server's manifest only
 * when the local version is behind. CompareManifest then leaves the differing files in
 * m_pendingFiles. One mutex serialises whole checks, and a second, held briefly, guards the
 * window, versions and pending list that other threads may use meanwhile.
 */
#include "UpdateChecker.h"

#include "AppPaths.h"
#include "CDeploySettings.h"
#include "CJsonParser.h"
#include "CSettings.h"
#include "CurlLimits.h"
#include "TextConv.h"
#include "TransferLimits.h"
#include "WebParams.h"
#include "WinApi.h"
#include "WinMessages.h"

#include <curl/curl.h>
#include <openssl/evp.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

namespace fs = std::filesystem;

namespace {

// Separates the two failures: a status of 0 with null JSON means no answer at all, while a status
// with discarded JSON means an answer that could not be parsed.
struct JsonAnswer {
  long status = 0;
  nlohmann::json json;  // discarded when the body is not JSON, null when the transfer failed
};

JsonAnswer GetJson(const std::string& url) {
  JsonAnswer answer;
  CappedAnswer body{kUpdateAnswerLimits.maxBody, {}};
  CURL* curl = curl_easy_init();
  if (!curl)
    return answer;
  curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
  // libcurl announces this encoding and unpacks the body itself, so the write callback gets plain
  // text.
  curl_easy_setopt(curl, CURLOPT_ACCEPT_ENCODING, "deflate");
  curl_easy_setopt(curl, CURLOPT_USERAGENT, curl_version());
  curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, AppendCapped);
  curl_easy_setopt(curl, CURLOPT_WRITEDATA, &body);
  curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
  SetStallLimits(curl);
  curl_easy_setopt(curl, CURLOPT_TIMEOUT, kUpdateAnswerLimits.seconds);
  CURLcode code = curl_easy_perform(curl);
  curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &answer.status);
  curl_easy_cleanup(curl);
  // Only a completed transfer is parsed; a body cut off by an error leaves the JSON null even if
  // its status was 200.
  if (code == CURLE_OK)
    answer.json = CJsonParser::Parse(body.text);
  return answer;
}

// Hashes at most `size` bytes, so a file that grows meanwhile is still hashed at the size its
// caller recorded. Without a readable file or a digest context there is no result.
std::optional<std::array<std::uint8_t, 20>> Sha1OfFile(const std::string& path, std::uint64_t size) {
  std::ifstream in(path, std::ios::binary);
  if (!in)
    return std::nullopt;
  std::unique_ptr<EVP_MD_CTX, void (*)(EVP_MD_CTX*)> context(EVP_MD_CTX_new(), EVP_MD_CTX_free);
  if (!context || !EVP_DigestInit_ex(context.get(), EVP_sha1(), nullptr))
    return std::nullopt;
  char block[4096];
  std::uint64_t done = 0;
  while (done < size && in) {
    // A file of 5000 bytes is read as 4096 and then 904 bytes; gcount gives the true length of a
    // short read.
    in.read(block, static_cast<std::streamsize>(std::min<std::uint64_t>(sizeof block, size - done)));
    std::streamsize got = in.gcount();
    if (got <= 0)
      break;
    EVP_DigestUpdate(context.get(), block, static_cast<size_t>(got));
    done += static_cast<std::uint64_t>(got);
  }
  std::array<std::uint8_t, 20> digest{};
  unsigned int length = 0;
  EVP_DigestFinal_ex(context.get(), digest.data(), &length);
  return digest;
}

// Missing keys and values of another type both become an empty string, which callers treat as
// absent.
std::string TextOf(const nlohmann::json& object, const char* key) {
  auto it = object.find(key);
  return it != object.end() && it->is_string() ? it->get<std::string>() : std::string();
}

}  // namespace

UpdateChecker::UpdateChecker()
    : UpdateChecker(GetProgramFolder(),
                    WideToUtf8(CSettings::GetUpdateSetting(SettingKey::UpdateSvr,
                                                           Utf8ToWide(CDeploySettings::Get().UpdateServer()))),
                    WideToUtf8(CSettings::GetUpdateSetting(SettingKey::AppName, L"Lumora"))) {}

UpdateChecker::UpdateChecker(std::string programFolder, std::string server, std::string appName)
    : m_programFolder(std::move(programFolder)), m_server(std::move(server)), m_appName(std::move(appName)) {}

void UpdateChecker::SetWindow(HWND window) {
  // The window may be set while a check on another thread is posting to it.
  std::lock_guard lock(m_textMutex);
  m_window = window;
}

// Returns 0 once the two manifests have been compared, whatever the result, and -1 when the check
// ended earlier. The window learns the outcome from the message kind.
int UpdateChecker::Check() {
  std::lock_guard check(m_checkMutex);
  // A check answers for the files as they are now, not as an earlier check left them.
  m_localFiles.clear();
  {
    std::lock_guard lock(m_textMutex);
    m_pendingFiles.clear();
  }
  // The order matters: the version answer supplies the latest version compared below, and the
  // local files must be loaded before the manifest is compared with them.
  if (!FetchVersion())
    return -1;
  LoadLocalFiles();
  // The versions are compared as text, character by character. When the local one is not behind,
  // the manifest is not fetched at all.
  if (LocalVersion() >= LatestVersion()) {
    Post(3);
    return -1;
  }
  return FetchManifest() ? 0 : -1;
}

bool UpdateChecker::FetchVersion() {
  JsonAnswer answer = GetJson(m_server + "/version/" + m_appName);
  return ReadVersionAnswer(answer.status, std::move(answer.json));
}

// Judges an answer apart from fetching it. A status other than 200 is reported, but whether the
// check goes on depends on the body alone, so a failed request can post two errors.
bool UpdateChecker::ReadVersionAnswer(long status, nlohmann::json answer) {
  m_versionAnswer = std::move(answer);
  if (status != 200)
    PostError(L"cannot get remote version");
  // Reading a missing key of a const JSON object is undefined, so each access below stands behind
  // its contains test.
  const nlohmann::json& json = m_versionAnswer;
  bool complete = json.is_object() && json.contains("latest-version") && json["latest-version"].is_string() &&
                  json.contains("minimum-required") && json["minimum-required"].is_string();
  if (!complete) {
    PostError(L"无法获取远程服务器软件版本");
    return false;
  }
  std::string latest = json["latest-version"].get<std::string>();
  {
    std::lock_guard lock(m_textMutex);
    m_latestVersion = latest;
    m_minimumVersion = json["minimum-required"].get<std::string>();
  }
  auto message = std::make_unique<UpdateMessage>();
  message->narrow = latest;
  // Kind 1 carries the latest version. The text lock has been released by now, as Post takes the
  // same mutex.
  Post(1, std::move(message));
  return true;
}

// The stored manifest spares hashing every file; the scan is used only when that manifest cannot
// be opened.
void UpdateChecker::LoadLocalFiles() {
  if (ReadLocalManifest(GetUpdateDataFolder() + "/ver"))
    return;
  ScanFolder(m_programFolder, "");
}

// False when there is no local manifest to read.
bool UpdateChecker::ReadLocalManifest(const std::string& verPath) {
  std::ifstream in(verPath);
  if (!in)
    return false;
  std::stringstream text;
  text << in.rdbuf();
  nlohmann::json json = CJsonParser::Parse(text.str());
  // A manifest that opens but is no JSON object still counts as read, so no scan follows and the
  // local list stays empty.
  if (!json.is_object())
    return true;
  auto version = json.find("version");
  if (version != json.end() && version->is_string()) {
    std::lock_guard lock(m_textMutex);
    // The suffix becomes part of the local version, and the later comparisons with the server's
    // texts include it.
    m_localVersion = version->get<std::string>() + ".json";
  }
  auto files = json.find("files");
  if (files == json.end() || !files->is_array())
    return true;
  for (const auto& file : *files) {
    std::string path = file.is_object() ? TextOf(file, "path") : std::string();
    if (path.empty())
      continue;
    // A digest that is missing or malformed is kept as no value, and such a file later counts as
    // different.
    UpdateFileEntry entry{m_programFolder + "/" + path, path, 0, ParseDigest(TextOf(file, "digest"))};
    if (file.contains("size") && file["size"].is_number_unsigned())
      entry.size = file["size"].get<std::uint64_t>();
    // When a path is listed twice the later entry replaces the earlier one.
    m_localFiles[path] = entry;
  }
  return true;
}

// Walks the tree depth first and posts each folder's path as kind 0 before reading it. `relative`
// grows with "/" between its parts, matching the form of the manifest's paths: "bin" and "a.so"
// give "bin/a.so".
void UpdateChecker::ScanFolder(const std::string& folder, const std::string& relative) {
  auto message = std::make_unique<UpdateMessage>();
  message->narrow = folder;
  Post(0, std::move(message));
  std::error_code error;
  for (const auto& item : fs::directory_iterator(folder, error)) {
    std::string name = item.path().filename().string();
    std::string itemRelative = relative.empty() ? name : relative + "/" + name;
    // Symbolic links to folders are not followed, so a link loop cannot trap the scan.
    if (item.is_directory(error) && !item.is_symlink(error)) {
      // Position 0 makes this a prefix test: folders such as "logs" are skipped at every depth,
      // while "mylogs" is scanned.
      if (name.rfind("log", 0) != 0)
        ScanFolder(item.path().string(), itemRelative);
    } else if (item.is_regular_file(error)) {
      AddFile(item.path().string(), itemRelative);
    }
  }
}

void UpdateChecker::AddFile(const std::string& fullPath, const std::string& relative) {
  std::error_code error;
  std::uint64_t size = fs::file_size(fullPath, error);
  // A file that vanished or cannot be examined is left out of the list.
  if (error)
    return;
  m_localFiles[relative] = UpdateFileEntry{fullPath, relative, size, Sha1OfFile(fullPath, size)};
}

bool UpdateChecker::FetchManifest() {
  JsonAnswer answer = GetJson(m_server + "/latest/" + m_appName);
  return ReadManifestAnswer(answer.status, std::move(answer.json));
}

bool UpdateChecker::ReadManifestAnswer(long status, nlohmann::json answer) {
  m_manifestAnswer = std::move(answer);
  if (status != 200)
    PostError(L"cannot get latest version");
  return m_manifestAnswer.is_object() && CompareManifest();
}

// Matches the server's files against the local ones and removes each match, so m_localFiles ends
// up holding what the server does not list. It therefore works once per loaded list, and Check
// loads a new one each time.
bool UpdateChecker::CompareManifest() {
  std::vector<UpdateFileEntry> pending;
  auto files = m_manifestAnswer.find("files");
  if (files != m_manifestAnswer.end() && files->is_array()) {
    for (const auto& file : *files) {
      if (!file.is_object())
        continue;
      std::string path = TextOf(file, "path");
      auto digest = ParseDigest(TextOf(file, "digest"));
      auto local = m_localFiles.find(path);
      if (local == m_localFiles.end()) {
        std::printf("file %s is a new file\n", path.c_str());
        // A new file has no local entry, so its target path is built here and its digest is the
        // server's.
        pending.push_back({m_programFolder + "/" + path, path, 0, digest});
        continue;
      }
      // Both digests must exist and agree; a missing one on either side makes the file pending.
      bool same = digest && local->second.digest && *digest == *local->second.digest;
      if (!same) {
        std::printf("file %s need to be updated\n", path.c_str());
        pending.push_back(local->second);
      }
      m_localFiles.erase(local);
    }
  }
  std::fflush(stdout);
  // Local files unknown to the server count as a difference too. With equal a and b on both sides
  // and an extra local c, nothing is pending, yet kind 4 is posted.
  bool upToDate = pending.empty() && m_localFiles.empty();
  {
    // The list is built without the lock and moved in at once, so a reader sees the old list or
    // the full new one, never a part.
    std::lock_guard lock(m_textMutex);
    m_pendingFiles = std::move(pending);
  }
  // The list is stored before the message goes out, so a window that reacts to it finds the files
  // ready.
  Post(upToDate ? 3 : 4);
  return true;
}

// Copies the window under the lock and posts after releasing it, so the mutex is not held during
// the call. Callers must not hold m_textMutex, which is not recursive.
void UpdateChecker::Post(WPARAM kind, std::unique_ptr<UpdateMessage> message) {
  HWND window;
  {
    std::lock_guard lock(m_textMutex);
    window = m_window;
  }
  PostMessage(window, WM_UPDATE_CHECK, kind, std::move(message));
}

void UpdateChecker::PostError(const std::wstring& text) {
  auto message = std::make_unique<UpdateMessage>();
  message->text = text;
  Post(2, std::move(message));
}

std::string UpdateChecker::LocalVersion() const {
  std::lock_guard lock(m_textMutex);
  return m_localVersion;
}

std::string UpdateChecker::LatestVersion() const {
  std::lock_guard lock(m_textMutex);
  return m_latestVersion;
}

std::string UpdateChecker::MinimumVersion() const {
  std::lock_guard lock(m_textMutex);
  return m_minimumVersion;
}

// Both versions are read under one lock, so they belong to the same moment; calling the two
// getters would not ensure that.
bool UpdateChecker::IsOlderThanLatest() const {
  std::lock_guard lock(m_textMutex);
  return m_localVersion < m_latestVersion;
}

bool UpdateChecker::IsOlderThanMinimum() const {
  std::lock_guard lock(m_textMutex);
  return m_localVersion < m_minimumVersion;
}

// Returns a copy, which stays valid when a later check replaces the list.
std::vector<UpdateFileEntry> UpdateChecker::PendingFiles() const {
  std::lock_guard lock(m_textMutex);
  return m_pendingFiles;
}

std::optional<std::array<std::uint8_t, 20>> UpdateChecker::ParseDigest(const std::string& text) {
  // Twenty bytes at two hex digits each; the empty text of a missing key fails here as well.
  if (text.size() != 40)
    return std::nullopt;
  std::array<std::uint8_t, 20> digest{};
  for (size_t i = 0; i < digest.size(); ++i) {
    int high = HexDigitValue(text[2 * i]);
    int low = HexDigitValue(text[2 * i + 1]);
    if (high < 0 || low < 0)
      return std::nullopt;
    // The first digit is the high half: "a3" gives 10 * 16 + 3 = 163.
    digest[i] = static_cast<std::uint8_t>(high * 16 + low);
  }
  return digest;
}

int RunUpdateCheck(UpdateChecker* checker) { return checker->Check(); }

// The thread holds its own share of the checker, so the object lives until the check ends even if
// the caller lets go of it first.
void StartUpdateCheck(std::shared_ptr<UpdateChecker> checker) {
  std::thread([checker = std::move(checker)] { RunUpdateCheck(checker.get()); }).detach();
}
