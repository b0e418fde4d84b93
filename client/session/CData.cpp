/*
 * Holds the state of one client session: the launch parameters, the engine's room, and the
 * members, documents, attachments and shapes of the class. A launch string is parsed into the user
 * and class values, LoginClass turns these into a room once a window exists, and Logout or Exit
 * ends it. m_lock guards the launch values and the room pointer, while m_roomUse keeps a room
 * alive while it is being used. Where both are held, m_roomUse is taken first. The page methods
 * turn a key of four document and four page characters into addresses and files.
 */
#include "CData.h"


#include "AppPaths.h"
#include "AulixApi.h"
#include "CDeploySettings.h"
#include "CDocServerList.h"
#include "CLogFile.h"
#include "CMediaLib.h"
#include "DesktopOpen.h"
#include "CSettings.h"
#include "IAppHost.h"
#include "ServerEnvironment.h"
#include "TextConv.h"
#include "UpdateChecker.h"
#include "WebParams.h"
#include "WinApi.h"
#include "WinMessages.h"

#include <tinyxml2.h>

#include <algorithm>
#include <cerrno>
#include <ctime>
#include <filesystem>

namespace fs = std::filesystem;

namespace {

// LoginClass needs fields 2 and 3 of the p parameter, and GetUploadParam needs 0 to 2; a list with
// fewer than five fields is rejected as a whole.
constexpr std::size_t kMinParamFields = 5;
constexpr int kWindowChecks = 300;
constexpr DWORD kWindowCheckMs = 10;
constexpr int kProxyPortBase = 42300;
constexpr int kProxyPortCount = 5;

std::string LocalStamp() {
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  // Fourteen digits and the terminating zero need 15 bytes.
  char text[16];
  std::strftime(text, sizeof(text), "%Y%m%d%H%M%S", &local);
  return text;
}

std::string TempFolder() { return GetDataFolder() + "/Temp"; }

// The last folder name of a URL's path: "http://h/a/doc7/0001.png?x" gives "doc7".
std::string LastFolderName(const std::string& url) {
  std::size_t scheme = url.find("://");
  // Looking for the slash from scheme + 3 on skips the two slashes after the colon. A URL with a
  // host but no path has no such slash and gives an empty name.
  std::size_t pathStart = scheme == std::string::npos ? 0 : url.find('/', scheme + 3);
  if (pathStart == std::string::npos)
    return {};
  std::string path = url.substr(pathStart, url.find_first_of("?#", pathStart) - pathStart);
  // For the path /a/doc7/0001.png the last slash is at 7 and the one before it at 2, so four
  // characters from index 3 are taken: doc7. A file directly under the root has no folder and
  // gives an empty name.
  std::size_t fileSlash = path.rfind('/');
  if (fileSlash == std::string::npos || fileSlash == 0)
    return {};
  std::size_t folderSlash = path.rfind('/', fileSlash - 1);
  return path.substr(folderSlash + 1, fileSlash - folderSlash - 1);
}

bool ShapeOnPage(const ShapeRecord& shape, const std::string& pageKey, const std::string& shapeId) {
  return shape.pageKey == pageKey && shape.shapeId == shapeId;
}

}  // namespace

// Created on the first call; the language guarantees that this happens once even when several
// threads call it together.
CData& CData::Instance() {
  static CData data;
  return data;
}

CData::CData()
    : m_updateChecker(std::make_shared<UpdateChecker>()),
      m_docServers(std::make_shared<CDocServerList>()),
      m_media(std::make_unique<CMediaLib>()) {
  // The class runs on without playback when the plugin is missing.
  if (!m_media->LoadMediaLib(CMediaLib::DefaultPluginPath()))
    TheLog().Write(2, "CData::CData", "load Cinevo.dll failed!");
}

CData::~CData() = default;

bool CData::ParseWebParames(const char* launch) {
  // A null pointer counts as an empty string, which then fails the field check in ParseLocked and
  // gives false.
  std::string text = launch ? launch : "";
  TheLog().Write(1, "CData::ParseWebParames", "start login webParames: %s", text.c_str());
  CData& data = Instance();
  std::lock_guard guard(data.m_lock);
  return data.ParseLocked(text);
}

// The caller holds m_lock, and LoginClass further down takes it again, so the lock has to allow a
// second entry by the same thread.
bool CData::ParseLocked(const std::string& launch) {
  // The first accepted launch stays in force; a later one is refused until ForgetLaunch has
  // emptied m_launch.
  if (!m_launch.empty()) {
    TheLog().Write(2, "CData::ParseWebParames", "already set web parames: %s", launch.c_str());
    return false;
  }
  // The values 1 and 2 both select environment 2, and an unknown or missing value leaves the
  // environment alone. This must come before ProxySuffix, which reads it.
  std::string environment = GetWebParam(launch, "LoginTy=");
  if (environment == "0")
    SetServerEnvironment(0);
  else if (environment == "1" || environment == "2")
    SetServerEnvironment(2);

  std::string classValue = GetWebParam(launch, "ClassID=");
  std::vector<std::string> fields = SplitFields(GetWebParam(launch, "&p="), '|');
  m_separator = GetWebParam(launch, "&sep=");
  // The upload parameter is built from the launch values and cached, so it is dropped before new
  // ones are taken over.
  m_uploadParam.clear();
  std::string classId = DecodeClassId(classValue);
  if (fields.size() < kMinParamFields || classId.empty()) {
    TheLog().Write(2, "CData::ParseWebParames", "web parames invalid: %s", launch.c_str());
    return false;
  }
  // Set only after the checks have passed, so a rejected string does not block the next attempt.
  m_launch = launch + ProxySuffix();
  m_classId = classId;
  m_userId = fields[2];
  m_displayName = PercentDecode(fields[3]);
  m_role = "0";
  // Without a window yet the values are just kept, and a later call of LoginClass uses them. Its
  // result does not affect the return value, which tells whether the string was accepted.
  if (m_window.load())
    LoginClass();
  return true;
}

// A stored proxy address takes precedence. Otherwise only environment 2 gets a proxy, on the
// deployment's proxy host.
std::string CData::ProxySuffix() const {
  std::string proxy = WideToUtf8(CSettings::GetString(SettingKey::ProxyAddr, L""));
  if (!proxy.empty())
    return "&proxyAddr=" + proxy;
  if (GetServerEnvironment() != 2)
    return {};
  // The current second picks one of five ports: a remainder of 0 gives 42301 and a remainder of 4
  // gives 42305.
  int port = kProxyPortBase + static_cast<int>(std::time(nullptr) % kProxyPortCount) + 1;
  return "&proxyAddr=" + CDeploySettings::Get().ProxyHost() + ":" + std::to_string(port);
}

// Builds the text on the first request and caches it. Fields a|b|c|d|e with customer X and ClassID
// Y give a|X|b|c|Y; the user id is therefore the fourth entry. ClassID is passed on as received,
// not decoded.
std::string CData::GetUploadParam() {
  std::lock_guard guard(m_lock);
  if (!m_uploadParam.empty() || m_launch.empty())
    return m_uploadParam;
  std::string list = GetWebParam(m_launch, "&p=");
  std::vector<std::string> fields = SplitFields(list, '|');
  if (list.empty() || fields.size() < kMinParamFields)
    return m_uploadParam;
  m_uploadParam = fields[0] + "|" + GetWebParam(m_launch, "customer=") + "|" + fields[1] + "|" + fields[2] + "|" +
                  GetWebParam(m_launch, "ClassID=");
  // The separator and the extra parameter are encoded because they may contain characters that
  // have a meaning in the parameter list.
  if (!m_separator.empty())
    m_uploadParam += "&sep=" + UrlEncode(m_separator) + "&exp=" + UrlEncode(GetWebParam(m_launch, "exparam="));
  return m_uploadParam;
}

// Polls 300 times with 10 ms between checks, so it gives up after about three seconds. The check
// after the loop covers a window that appeared during the last sleep.
bool CData::WaitForWindow() const {
  for (int check = 0; check < kWindowChecks; ++check) {
    if (IsWindow(m_window.load()))
      return true;
    Sleep(kWindowCheckMs);
  }
  return IsWindow(m_window.load());
}

// An empty address tells the engine that this class has no chat. Chat is on for everyone or for
// the class ids listed in the control file.
std::string CData::ChatAddress() const {
  bool chat = m_chatForAll ||
              std::find(m_chatClasses.begin(), m_chatClasses.end(), m_classId) != m_chatClasses.end();
  return chat ? CDeploySettings::Get().ServiceAddress(GetServerEnvironment(), kServiceChat) : std::string();
}

bool CData::LoginClass() {
  std::lock_guard guard(m_lock);
  WaitForWindow();
  HWND window = m_window.load();
  if (!window || m_classId.empty() || m_displayName.empty() || m_userId.empty()) {
    TheLog().Write(2, "CData::LoginClass", "parames invalid!");
    return false;
  }
  // One session at a time: m_room stays set until Logout or Exit clears it, and until then a
  // further login is refused.
  if (m_room) {
    TheLog().Write(2, "CData::LoginClass", "already login room: %s", m_classId.c_str());
    return false;
  }
  // A window that is not visible is maximised through the message queue, so this thread does not
  // wait for it.
  if (!IsWindowVisible(window))
    PostMessage(window, WM_SYSCOMMAND, SC_MAXIMIZE, 0);
  std::string rooms = CDeploySettings::Get().ServiceAddress(GetServerEnvironment(), kServiceRoom);
  m_room = ::LoginClass(m_classId.c_str(), m_displayName.c_str(), m_userId.c_str(), m_role.c_str(), m_launch.c_str(),
                        window, rooms.c_str(), ChatAddress().c_str());
  return m_room != nullptr;
}

// Clears what belongs to one class but keeps m_launch and m_classId, which ForgetLaunch clears,
// and m_room, which Logout takes out.
void CData::ResetClassData() {
  std::lock_guard guard(m_lock);
  // Without an own record the launch values stay, so that a later login still has them.
  if (!m_self.key.empty()) {
    m_displayName = m_self.name;
    m_role = m_self.role;
    m_userId = m_self.userId;
  }
  m_self = MemberRecord();
  m_teacher = MemberRecord();
  m_liveMode = 0;
  m_classState.clear();
  m_attachments.clear();
  m_docs.clear();
  m_members.clear();
  m_shapes.clear();
  m_pendingPages.clear();
}

void CData::ForgetLaunch() {
  std::lock_guard guard(m_lock);
  m_launch.clear();
  m_classId.clear();
}

// The room is taken out of m_room under the lock, so GetRoom returns null from then on. Waiting
// for m_roomUse afterwards lets a callback that is still using the room finish before the engine
// ends it.
void CData::Logout() {
  ResetClassData();
  // The engine's logout waits for its session thread, which may be handing over a launch
  // string and so be waiting for this lock: the session leaves the field under the lock
  // and the engine ends it outside.
  CClassRoom* room = nullptr;
  {
    std::lock_guard guard(m_lock);
    std::swap(room, m_room);
  }
  std::lock_guard use(m_roomUse);
  ::LogoutClass(room ? &room : nullptr);
}

CClassRoom* CData::GetRoom() {
  std::lock_guard guard(m_lock);
  return m_room;
}

// Shuts down in a fixed order: the window goes first so that no new login finds one, then the
// media library and the update checker, then the engine, and the quit request comes last.
void CData::Exit() {
  m_window = nullptr;
  m_media.reset();
  {
    std::lock_guard guard(m_lock);
    m_updateChecker.reset();
  }
  {
    std::lock_guard use(m_roomUse);
    ReleaseLib();
    std::lock_guard guard(m_lock);
    m_room = nullptr;  // ReleaseLib ended every session
  }
  if (IAppHost* host = GetAppHost())
    host->PostQuit(0);
}

// Returns a shared owner, so a check in progress keeps the object alive even after Exit has let go
// of it.
std::shared_ptr<UpdateChecker> CData::GetUpdateChecker() {
  std::lock_guard guard(m_lock);
  return m_updateChecker;
}

bool CData::AddDocServer(const DocServerRecord& entry) { return m_docServers->AddDocServer(entry); }

void CData::StartDocServerTest() {
  ::StartDocServerTest(m_docServers, [this](const std::vector<DocServerRecord>& servers) {
    // Holds m_roomUse from fetching the room until the servers are handed over, so Logout cannot
    // end the room in between. With no room the result is not passed on, but GetDocServers still
    // offers the list.
    std::lock_guard use(m_roomUse);
    if (CClassRoom* room = GetRoom())
      room->SetDocServers(servers);
  });
}

std::vector<DocServerRecord> CData::GetDocServers() const { return m_docServers->Snapshot(); }

// Reads the chat elements directly under the root, in order. Spaces are removed first; 0 switches
// chat for all off, 1 switches it on, and other text is a list of class ids separated by bars. A
// file that cannot be loaded leaves the current values in place.
void CData::SetXmlCtrl(const std::string& path) {
  tinyxml2::XMLDocument document;
  tinyxml2::XMLError error = document.LoadFile(path.c_str());
  if (error != tinyxml2::XML_SUCCESS) {
    TheLog().Write(2, "CData::SetXmlCtrl", "tinyxml2 load xml file error %d", static_cast<int>(error));
    return;
  }
  const tinyxml2::XMLElement* root = document.FirstChildElement();
  if (!root)
    return;
  for (const tinyxml2::XMLElement* chat = root->FirstChildElement("chat"); chat;
       chat = chat->NextSiblingElement("chat")) {
    const tinyxml2::XMLNode* child = chat->FirstChild();
    // An empty element has no child and is treated as empty text.
    const char* value = child ? child->Value() : nullptr;
    std::string text = value ? value : "";
    text.erase(std::remove(text.begin(), text.end(), ' '), text.end());
    if (text == "0")
      m_chatForAll = false;
    else if (text == "1")
      m_chatForAll = true;
    else
      m_chatClasses = SplitFields(text, '|');
  }
}

std::string CData::GetLaunch() {
  std::lock_guard guard(m_lock);
  return m_launch;
}

std::string CData::GetClassId() {
  std::lock_guard guard(m_lock);
  return m_classId;
}

std::string CData::GetUserId() {
  std::lock_guard guard(m_lock);
  return m_userId;
}

std::string CData::GetDisplayName() {
  std::lock_guard guard(m_lock);
  return m_displayName;
}

std::string CData::GetRole() {
  std::lock_guard guard(m_lock);
  return m_role;
}

std::string CData::GetSeparator() {
  std::lock_guard guard(m_lock);
  return m_separator;
}

// Adds the member or replaces the entry with the same key, and returns true only for a new one.
// Role 1 marks the teacher, whose copy is refreshed here together with the copy of the user's own
// record.
bool CData::AddMember(const MemberRecord& record) {
  if (record.role == "1")
    m_teacher = record;
  if (!m_self.key.empty() && record.key == m_self.key)
    m_self = record;
  for (MemberRecord& member : m_members) {
    if (member.key == record.key) {
      member = record;
      return false;
    }
  }
  m_members.push_back(record);
  return true;
}

// Only the key of the argument matters; the role is read from the stored entry, before it is
// erased.
bool CData::RemoveMember(const MemberRecord& record) {
  auto it = std::find_if(m_members.begin(), m_members.end(),
                         [&](const MemberRecord& member) { return member.key == record.key; });
  if (it == m_members.end())
    return false;
  if (it->role == "1")
    m_teacher = MemberRecord();
  m_members.erase(it);
  return true;
}

// The key in record selects the member, and on success the whole record is overwritten. It is left
// untouched when nothing matches.
bool CData::FindMember(MemberRecord& record) const {
  for (const MemberRecord& member : m_members) {
    if (member.key == record.key) {
      record = member;
      return true;
    }
  }
  return false;
}

bool CData::FindMemberByUserId(const std::string& userId, MemberRecord& record) const {
  for (const MemberRecord& member : m_members) {
    if (member.userId == userId) {
      record = member;
      return true;
    }
  }
  return false;
}

// Looked up by user id on first use and kept from then on. While the own member has not arrived
// the record stays empty, and the next call tries again.
const MemberRecord& CData::GetSelfMember() {
  if (m_self.key.empty())
    FindMemberByUserId(GetUserId(), m_self);
  return m_self;
}

// The pointer goes into m_docs, so it must not be kept across a call that adds or removes
// documents.
const DocRecord* CData::FindDoc(const std::string& number) const {
  for (const DocRecord& doc : m_docs)
    if (doc.number == number)
      return &doc;
  return nullptr;
}

DocRecord CData::GetDoc(const std::string& number) const {
  const DocRecord* doc = FindDoc(number);
  return doc ? *doc : DocRecord();
}

void CData::AddDoc(const DocRecord& record) {
  for (DocRecord& doc : m_docs) {
    if (doc.number == record.number) {
      doc = record;
      return;
    }
  }
  m_docs.push_back(record);
}

void CData::RemoveDoc(const std::string& number) {
  m_docs.erase(std::remove_if(m_docs.begin(), m_docs.end(), [&](const DocRecord& doc) { return doc.number == number; }),
               m_docs.end());
}

// Local documents have no page count of their own; a reserved value in pageCount marks them, and
// KeepLocalDocs relies on the same mark.
bool CData::IsLocalDoc(const std::string& number) const {
  const DocRecord* doc = FindDoc(number);
  return doc && doc->pageCount == DocRecord::kLocalDocPageCount;
}

void CData::KeepLocalDocs() {
  m_docs.erase(std::remove_if(m_docs.begin(), m_docs.end(),
                              [](const DocRecord& doc) { return doc.pageCount != DocRecord::kLocalDocPageCount; }),
               m_docs.end());
}

// The count is stored in currentPage, and pageCount is left alone. Without a whiteboard record
// nothing happens.
void CData::SetWhiteboardPages(int count) {
  for (DocRecord& doc : m_docs) {
    if (doc.number == kWhiteboardDoc) {
      doc.currentPage = count;
      return;
    }
  }
}

// Copies the file into a new folder named after the time and the file, such as
// 20260510190000_a.pdf. The same name added twice within one second finds the folder already there
// and is refused.
bool CData::AddLocalDocFile(const std::string& path, DocRecord& record) {
  record.pageCount = DocRecord::kLocalDocPageCount;
  record.currentPage = 1;
  record.name = path.substr(path.rfind('/') + 1);
  std::string folder = TempFolder() + "/" + LocalStamp() + "_" + record.name;
  std::error_code error;
  if (fs::exists(folder, error))
    return false;
  fs::create_directories(TempFolder(), error);
  if (!fs::create_directory(folder, error)) {
    // The filesystem calls report through the error code and not through errno, so the value is
    // copied there before logging.
    errno = error.value();
    TheLog().Write(3, "CData::AddLocalDocFile", "CreateDirectoryA dir failed! %s", folder.c_str());
    return false;
  }
  std::string copy = folder + "/" + record.name;
  if (!fs::copy_file(path, copy, error)) {
    errno = error.value();
    TheLog().Write(3, "CData::AddLocalDocFile", "CopyFileA failed! %s to %s", path.c_str(), copy.c_str());
    return false;
  }
  // The xxxx stands for the page, as in the address of a remote document; GetPageUrl and
  // GetLocalPageFile depend on it.
  record.pageUrl = folder + "/xxxx.png";
  // Counts on past numbers that a document in the list already uses.
  do {
    record.number = std::to_string(++m_localDocCounter);
  } while (FindDoc(record.number));
  m_docs.push_back(record);
  return true;
}

// The key 00120003 means page 0003 of document 0012. An address ending in /doc7/xxxx.png becomes
// /doc7/0003.png, or /doc7/s/0003.png for the thumbnail.
std::string CData::GetPageUrl(const std::string& pageKey, bool thumbnail) const {
  if (pageKey.size() < 8)
    return {};
  const DocRecord* doc = FindDoc(pageKey.substr(0, 4));
  if (!doc)
    return {};
  std::string url = doc->pageUrl;
  std::size_t at = url.find("xxxx");
  if (at == std::string::npos)
    return {};
  return url.replace(at, 4, (thumbnail ? "s/" : "") + pageKey.substr(4, 4));
}

// Returns whether the file is already there; path is filled in even when it is not, so the caller
// knows where to store a download. The whiteboard has a fixed picture, and an unknown document
// gives an empty path.
bool CData::GetPageFile(const std::string& pageKey, std::string& path, bool thumbnail) const {
  if (pageKey.substr(0, 4) == kWhiteboardDoc) {
    path = "WhiteBoard.png";
    return true;
  }
  // The folder name comes from the page address, also for thumbnails, so that the
  // thumbnails of two documents never share a name.
  std::string url = GetPageUrl(pageKey, false);
  if (url.empty()) {
    path.clear();
    return false;
  }
  std::error_code error;
  fs::create_directories(TempFolder(), error);
  // For page 0003 in folder doc7 the file is doc70003.png, and the thumbnail sdoc70003.png.
  // GetPageUrl has already refused keys shorter than eight characters, so this substr stays in
  // range.
  path = TempFolder() + (thumbnail ? "/s" : "/") + LastFolderName(url) + pageKey.substr(4, 4) + ".png";
  return fs::exists(path, error);
}

std::string CData::GetLocalPageFile(const std::string& pageKey) const {
  const DocRecord* doc = pageKey.size() < 8 ? nullptr : FindDoc(pageKey.substr(0, 4));
  if (!doc)
    return {};
  std::string folder = doc->pageUrl.substr(0, doc->pageUrl.find("xxxx.png"));
  std::string page = pageKey.substr(4, 4);
  // Page 0001 is the copied document itself under its own name; other pages are pictures beside
  // it, such as 0002.png.
  return page == "0001" ? folder + doc->name : folder + page + ".png";
}

void CData::AddAttachment(const AttachmentRecord& record) {
  // Removing first keeps ids unique and moves a replaced attachment to the end. The argument must
  // not refer to an entry of the list itself.
  RemoveAttachment(record.id);
  m_attachments.push_back(record);
}

void CData::RemoveAttachment(int id) {
  m_attachments.erase(std::remove_if(m_attachments.begin(), m_attachments.end(),
                                     [id](const AttachmentRecord& attachment) { return attachment.id == id; }),
                      m_attachments.end());
}

void CData::ClearAttachments() { m_attachments.clear(); }

bool CData::OpenAttachment(int id) const {
  auto it = std::find_if(m_attachments.begin(), m_attachments.end(),
                         [id](const AttachmentRecord& attachment) { return attachment.id == id; });
  return it != m_attachments.end() && OpenWithDesktop(it->location);
}

// A change carries the full shape, so the old entry is dropped and the new one appended, which
// also moves it to the end of the list. A change for an unknown shape adds it, and an unknown
// operation is ignored.
void CData::StoreShape(const ShapeRecord& record) {
  const std::string& op = record.operation;
  bool add = op == "shapeAdd";
  bool replace = op == "shapePositionSizeRotationChange" || op == "shapePropertiesChange";
  if (op == "shapeRemove" || replace)
    m_shapes.remove_if([&](const ShapeRecord& shape) { return ShapeOnPage(shape, record.pageKey, record.shapeId); });
  if (add || replace)
    m_shapes.push_back(record);
}

void CData::ClearPageShapes(const std::string& pageKey) {
  m_shapes.remove_if([&](const ShapeRecord& shape) { return shape.pageKey == pageKey; });
}

std::vector<ShapeRecord> CData::GetPageShapes(const std::string& pageKey) const {
  std::vector<ShapeRecord> shapes;
  for (const ShapeRecord& shape : m_shapes)
    if (shape.pageKey == pageKey)
      shapes.push_back(shape);
  return shapes;
}

void CData::AddShapeRequest(const std::string& pageKey) { m_pendingPages.push_back(pageKey); }

// Returns whether the page was waiting, not whether the fetch worked. The request is removed only
// once the room has accepted it, so without a room or after a refusal it stays for another try.
bool CData::TakeShapeRequest(const std::string& pageKey) {
  auto it = std::find(m_pendingPages.begin(), m_pendingPages.end(), pageKey);
  if (it == m_pendingPages.end())
    return false;
  CClassRoom* room = GetRoom();
  if (room && room->FetchPageShapes(pageKey))
    m_pendingPages.erase(it);
  return true;
}
