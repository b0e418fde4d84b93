#pragma once
// The session data of the one class this process serves: the launch values, the room
// session of the classroom engine, the class state, members, documents, attachments,
// shapes, pending pages and the document servers. Logs into and out of the class and
// ends the program.
//
// Threads: the launch values, the room session pointer and the login sequence are
// guarded by one lock (the engine may hand over a launch string from its own threads).
// Members, documents, attachments, shapes and pending pages belong to the classroom
// window's thread. The document server list has a lock of its own: the speed test
// writes its rates while the classroom window adds servers.
#include "AttachmentRecord.h"
#include "CClassRoom.h"
#include "DocRecord.h"
#include "DocServerRecord.h"
#include "MemberRecord.h"
#include "ShapeRecord.h"
#include "WinTypes.h"

#include <atomic>
#include <list>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

class CDocServerList;
class CMediaLib;
class UpdateChecker;

class CData {
public:
  static CData& Instance();

  // The launch string entry point, also handed to the engine. True when accepted; the
  // first accepted string holds for the life of the process.
  static bool ParseWebParames(const char* launch);
  // The parameter text the voice upload sends after "?p="; empty without a launch string.
  std::string GetUploadParam();

  // The classroom window registers itself once its window exists.
  void SetWindow(HWND window) { m_window = window; }
  HWND GetWindow() const { return m_window; }

  bool LoginClass();
  void Logout();
  CClassRoom* GetRoom();
  // Ends the program: releases the media binding, the update checker and the engine
  // and ends the message loop with code 0.
  void Exit();

  // The update checker, created with the session data; null after Exit. A check running
  // on its worker thread holds its own reference, so it outlives Exit safely.
  std::shared_ptr<UpdateChecker> GetUpdateChecker();
  // The media player plugin's binding, loaded with the session data; null after Exit.
  // GUI thread only.
  CMediaLib* GetMediaLib() const { return m_media.get(); }

  // The classroom window adds each server of EV_DOC_SERVERS, then starts the test. A
  // server with the same host and port is overwritten (false), a new one appended (true);
  // the list is never shrunk.
  bool AddDocServer(const DocServerRecord& entry);
  // Measures every server on a thread of its own, then hands the measured list to the
  // room, when there is one.
  void StartDocServerTest();
  // In the order first announced, with the latest rates.
  std::vector<DocServerRecord> GetDocServers() const;

  // Reads the chat switch of a class control file.
  void SetXmlCtrl(const std::string& path);

  std::string GetLaunch();
  std::string GetClassId();
  std::string GetUserId();
  std::string GetDisplayName();
  std::string GetRole();
  std::string GetSeparator();

  bool AddMember(const MemberRecord& record);
  bool RemoveMember(const MemberRecord& record);
  bool FindMember(MemberRecord& record) const;
  bool FindMemberByUserId(const std::string& userId, MemberRecord& record) const;
  const MemberRecord& GetSelfMember();
  const MemberRecord& GetTeacher() const { return m_teacher; }
  const std::list<MemberRecord>& GetMembers() const { return m_members; }

  DocRecord GetDoc(const std::string& number) const;
  void AddDoc(const DocRecord& record);
  void RemoveDoc(const std::string& number);
  bool IsLocalDoc(const std::string& number) const;
  void KeepLocalDocs();
  void SetWhiteboardPages(int count);
  bool AddLocalDocFile(const std::string& path, DocRecord& record);
  std::string GetPageUrl(const std::string& pageKey, bool thumbnail) const;
  bool GetPageFile(const std::string& pageKey, std::string& path, bool thumbnail) const;
  std::string GetLocalPageFile(const std::string& pageKey) const;
  const std::vector<DocRecord>& GetDocs() const { return m_docs; }

  void AddAttachment(const AttachmentRecord& record);
  void RemoveAttachment(int id);
  void ClearAttachments();
  // Opens the attachment with the desktop's default handler.
  bool OpenAttachment(int id) const;
  const std::vector<AttachmentRecord>& GetAttachments() const { return m_attachments; }

  // Applies one shape operation to the stored shapes of all pages.
  void StoreShape(const ShapeRecord& record);
  void ClearPageShapes(const std::string& pageKey);
  std::vector<ShapeRecord> GetPageShapes(const std::string& pageKey) const;
  // A page whose shapes the engine holds for later fetching.
  void AddShapeRequest(const std::string& pageKey);
  bool TakeShapeRequest(const std::string& pageKey);

  // Forgets what the room told about this class (members, documents, shapes, state); the
  // launch values stay. Also the first step of Logout.
  void ResetClassData();
  // Account switch only: the next launch string (another user's class) is accepted. Call
  // after Logout.
  void ForgetLaunch();

  void SetClassState(const std::string& state) { m_classState = state; }
  const std::string& GetClassState() const { return m_classState; }
  void SetLiveMode(int mode) { m_liveMode = mode; }
  int GetLiveMode() const { return m_liveMode; }

  static constexpr char kWhiteboardDoc[] = "0001";

private:
  CData();
  ~CData();
  CData(const CData&) = delete;
  CData& operator=(const CData&) = delete;

  bool ParseLocked(const std::string& launch);
  std::string ProxySuffix() const;
  bool WaitForWindow() const;
  std::string ChatAddress() const;
  const DocRecord* FindDoc(const std::string& number) const;

  bool m_chatForAll = true;
  std::vector<std::string> m_chatClasses;
  std::recursive_mutex m_lock;
  // Held by workers while they call into the room, and by logout and exit while they
  // end it, so a worker never calls a session that is being destroyed. Never taken
  // while m_lock is held: the engine's threads may wait for m_lock.
  std::mutex m_roomUse;
  std::string m_launch;
  std::string m_uploadParam;
  std::string m_separator;
  CClassRoom* m_room = nullptr;
  std::atomic<HWND> m_window{nullptr};
  std::string m_classId;
  MemberRecord m_self;
  MemberRecord m_teacher;
  std::string m_displayName;
  std::string m_role;
  std::string m_userId;
  int m_liveMode = 0;
  std::string m_classState;
  std::vector<AttachmentRecord> m_attachments;
  std::vector<DocRecord> m_docs;
  int m_localDocCounter = 1000;
  std::list<MemberRecord> m_members;
  std::list<ShapeRecord> m_shapes;
  std::vector<std::string> m_pendingPages;
  std::shared_ptr<UpdateChecker> m_updateChecker;
  std::shared_ptr<CDocServerList> m_docServers;  // shared with a speed test still running
  std::unique_ptr<CMediaLib> m_media;
};
