// CData is one per process and a launch string is accepted once per process; CTest runs
// every case here in a process of its own.
#include "CData.h"

#include "AppPaths.h"
#include "CMessageQueue.h"
#include "CSettings.h"
#include "FakeEngine.h"
#include "ServerEnvironment.h"
#include "TempDataDir.h"
#include "TextPattern.h"
#include "UpdateChecker.h"
#include "WinMessages.h"

#include <gtest/gtest.h>

#include <cstring>
#include <ctime>

using testsupport::ReadFile;
using testsupport::TempDataDir;
using testsupport::TextPattern;
using testsupport::WriteFile;

namespace fs = std::filesystem;

namespace {

// GoogleTest calls SetUp before the first case and TearDown after the last, so the temporary data
// directory and the deploy file exist before a case first touches CData or the log.
class SessionHome : public ::testing::Environment {
public:
  void SetUp() override {
    m_home = std::make_unique<TempDataDir>();
    fs::create_directories(m_home->DataHome() / "LumoraStu");
    // The last argument, 1, overwrites a value inherited from the surrounding shell, so the cases
    // depend on the file written here and not on the machine they run on.
    setenv("LUMORA_DEPLOY", (m_home->Root() / "deploy.ini").c_str(), 1);
    // The launch case for LoginTy=1 expects this host again in the proxy address that the parse
    // appends.
    WriteFile(m_home->Root() / "deploy.ini", "[Deploy]\nProxyHost=proxy.test\n");
  }
  void TearDown() override { m_home.reset(); }

private:
  std::unique_ptr<TempDataDir> m_home;
};
// The initializer matters here, not the pointer: it registers the environment before main starts
// the tests. GoogleTest takes ownership of the object, so it must not be deleted here.
const auto* const g_home = ::testing::AddGlobalTestEnvironment(new SessionHome);

// Reads the whole log anew at each call, so a match may come from any earlier step of the same
// process. Text searched for must be specific enough to belong to the step under test.
std::string Log() { return ReadFile(GetDataFolder() + "/LumoraStu.log"); }

// Fields that are not passed keep their defaults. With empty role and user id the result serves as
// a lookup key, since FindMember and RemoveMember match on the key alone.
MemberRecord Member(const std::string& key, const std::string& role, const std::string& userId,
                    const std::string& name = "n") {
  MemberRecord record;
  record.key = key;
  record.role = role;
  record.userId = userId;
  record.name = name;
  return record;
}

TEST(CDataLaunchTest, PublicEnvironmentGetsTheDefaultProxyAndTheFirstStringWins) {
  CData& data = CData::Instance();
  // Four fields in p are too few. The refusal stores nothing and does not use up the single
  // acceptance, so the next string can still be the first one accepted.
  EXPECT_FALSE(CData::ParseWebParames("LoginTy=1&ClassID=123&p=a|b|c|d"));
  EXPECT_NE(Log().find("web parames invalid: LoginTy=1&ClassID=123&p=a|b|c|d\r\n"), std::string::npos);
  EXPECT_EQ(data.GetLaunch(), "");

  // The third field of p is the user id and the fourth the display name, stored percent-decoded:
  // %E5%BC%A0 becomes three UTF-8 bytes. The space in sep and the slash in exparam are there to
  // exercise the encoding of the upload parameter.
  const char* launch = "LoginTy=1&ClassID=123&p=a|b|c|%E5%BC%A0|e&sep=s p&customer=cu&exparam=x/y";
  ASSERT_TRUE(CData::ParseWebParames(launch));
  EXPECT_EQ(GetServerEnvironment(), 2);
  EXPECT_EQ(data.GetClassId(), "123");
  EXPECT_EQ(data.GetUserId(), "c");
  EXPECT_EQ(data.GetDisplayName(), "\xE5\xBC\xA0");
  EXPECT_EQ(data.GetRole(), "0");
  std::string stored = data.GetLaunch();
  // Must be an ASSERT: the substr calls below start at the length of launch and would throw if the
  // stored string were shorter.
  ASSERT_EQ(stored.substr(0, std::strlen(launch)), launch);
  // The pattern accepts ports 42301 to 42305, so the case does not depend on which of them was
  // picked.
  EXPECT_TRUE(TextPattern("&proxyAddr=proxy\\.test:4230[1-5]").Matches(stored.substr(std::strlen(launch))))
      << stored;
  // The order is first field, customer, second field, user id, class id. The two values after it
  // are form-encoded: "s p" becomes "s+p" and "x/y" becomes "x%2Fy".
  EXPECT_EQ(data.GetUploadParam(), "a|cu|b|c|123&sep=s+p&exp=x%2Fy");

  // This string is well formed, so it is refused just for being second. Its LoginTy=0 would have
  // set environment 0; the 2 still read below shows that a refused string leaves the environment
  // alone too.
  EXPECT_FALSE(CData::ParseWebParames("LoginTy=0&ClassID=999&p=1|2|3|4|5"));
  EXPECT_NE(Log().find("already set web parames: LoginTy=0&ClassID=999&p=1|2|3|4|5\r\n"), std::string::npos);
  EXPECT_EQ(data.GetClassId(), "123");
  EXPECT_EQ(GetServerEnvironment(), 2);
}

TEST(CDataLaunchTest, ProxySettingIsAppendedInEveryEnvironment) {
  // Has to be set before the parse, which is where the proxy address is appended. LoginTy=0 gets
  // no proxy address without this setting, as the next case shows.
  CSettings::SetString(SettingKey::ProxyAddr, L"h:1");
  ASSERT_TRUE(CData::ParseWebParames("LoginTy=0&ClassID=5&p=a|b|c|d|e"));
  EXPECT_EQ(GetServerEnvironment(), 0);
  EXPECT_EQ(CData::Instance().GetLaunch(), "LoginTy=0&ClassID=5&p=a|b|c|d|e&proxyAddr=h:1");
}

TEST(CDataLaunchTest, InternalEnvironmentKeepsTheStringAndKeysAreLiteral) {
  // With "?" in place of "&" before p the parameter is not recognised, and the string is refused.
  EXPECT_FALSE(CData::ParseWebParames("LoginTy=0&ClassID=5?p=a|b|c|d|e"));
  EXPECT_FALSE(CData::ParseWebParames("LoginTy=0&ClassID=XYWJjZGVmZ2hp123&p=a|b|c|d|e"));
  // The key is searched as plain text, so "ClassID=" is also found inside "xClassID=" and yields
  // 5.
  ASSERT_TRUE(CData::ParseWebParames("LoginTy=0&xClassID=5&p=a|b|c|d|e"));
  EXPECT_EQ(CData::Instance().GetClassId(), "5");
  EXPECT_EQ(CData::Instance().GetLaunch(), "LoginTy=0&xClassID=5&p=a|b|c|d|e");
  // A missing customer leaves its field empty instead of dropping it, so the fields after it keep
  // their positions.
  EXPECT_EQ(CData::Instance().GetUploadParam(), "a||b|c|5");
}

TEST(CDataLaunchTest, UnknownEnvironmentKeepsTheSettingsValue) {
  GetDataFolder();  // its first call reads the environment from the settings
  // The value 1 differs from the 0 and 2 that LoginTy=0 and LoginTy=1 set, so reading it back
  // shows that LoginTy=7 changed nothing. Setting it before the call above would let that first
  // read replace it.
  SetServerEnvironment(1);
  ASSERT_TRUE(CData::ParseWebParames("LoginTy=7&ClassID=5&p=a|b|c|d|e"));
  EXPECT_EQ(GetServerEnvironment(), 1);
  EXPECT_EQ(CData::Instance().GetUploadParam(), "a||b|c|5");  // no separator, no "&sep="
}

// Runs one session object through login, repeated login, logout, two further logins with different
// chat lists, and Exit. The steps build on each other: the class id 77 from the single accepted
// launch string serves all three logins.
TEST(CDataLoginTest, LoginLogoutAndTheChatSwitch) {
  FakeEngine& engine = FakeEngine::Get();
  CData& data = CData::Instance();
  CMessageQueue window;
  // Must come before the parse. Without a registered window the parse only stores the values, and
  // LoginClass has to be called separately.
  data.SetWindow(window.Handle());
  ASSERT_TRUE(CData::ParseWebParames("LoginTy=0&ClassID=77&p=a|b|42|Li|e"));

  ASSERT_EQ(engine.logins.size(), 1u);  // the window existed, so the parse logged in at once
  const FakeEngine::Login& login = engine.logins[0];
  EXPECT_EQ(login.classId, "77");
  EXPECT_EQ(login.displayName, "Li");
  EXPECT_EQ(login.userId, "42");
  EXPECT_EQ(login.role, "0");
  EXPECT_EQ(login.launch, "LoginTy=0&ClassID=77&p=a|b|42|Li|e");
  EXPECT_EQ(login.window, window.Handle());
  EXPECT_EQ(login.rooms, "127.0.0.1:39181/proxy|127.0.0.1:39181/media|127.0.0.1:39181/docsvr");
  EXPECT_EQ(login.chat, "127.0.0.1:39181/chatserver");
  EXPECT_EQ(data.GetRoom(), &engine.room);
  auto maximise = window.Pop(std::chrono::seconds(1));
  ASSERT_TRUE(maximise);  // the window was hidden
  EXPECT_EQ(maximise->msg, WM_SYSCOMMAND);
  EXPECT_EQ(maximise->wParam, SC_MAXIMIZE);

  EXPECT_FALSE(data.LoginClass());
  EXPECT_NE(Log().find("already login room: 77\r\n"), std::string::npos);

  data.Logout();
  EXPECT_EQ(engine.logouts, 1);
  EXPECT_EQ(data.GetRoom(), nullptr);
  // Without a room, Logout still calls the engine, but with a null pointer, which the fake counts
  // apart from real logouts.
  data.Logout();
  EXPECT_EQ(engine.nullLogouts, 1);

  // Chat only for the listed classes, then for none.
  fs::path ctrl = fs::path(GetDataFolder()) / "set.xml";
  // The spaces around 77 are deliberate: the entry must still match class 77. Control files have
  // to be read before LoginClass, because the chat address is handed to the engine with the login.
  WriteFile(ctrl, "<set><chat> 1 2| 77 </chat></set>");
  data.SetXmlCtrl(ctrl.string());
  WriteFile(ctrl, "<set><chat>0</chat></set>");
  data.SetXmlCtrl(ctrl.string());
  window.SetVisible(true);
  ASSERT_TRUE(data.LoginClass());
  EXPECT_EQ(engine.logins.back().chat, "127.0.0.1:39181/chatserver");
  data.Logout();
  // Class 77 was on the first list but is not on this one. The empty chat address below shows that
  // a newly read list replaces what earlier files allowed.
  WriteFile(ctrl, "<set><chat>12|78</chat></set>");
  data.SetXmlCtrl(ctrl.string());
  ASSERT_TRUE(data.LoginClass());
  EXPECT_EQ(engine.logins.back().chat, "");
  // The maximise message of the first login was popped above, so an empty queue here covers both
  // logins made while the window was visible.
  EXPECT_FALSE(window.Pop(std::chrono::milliseconds(0)));  // visible: no maximise

  // Holds a reference the way a check on its worker thread would. A use count of 1 after Exit
  // means that CData has dropped its own.
  std::shared_ptr<UpdateChecker> runningCheck = data.GetUpdateChecker();
  ASSERT_TRUE(runningCheck);
  // The last login is still open, so Exit has to clear the room itself, with no Logout before it.
  data.Exit();
  EXPECT_EQ(data.GetUpdateChecker(), nullptr);
  EXPECT_EQ(runningCheck.use_count(), 1);  // a check still running keeps its checker
  EXPECT_EQ(engine.releases, 1);
  EXPECT_EQ(data.GetRoom(), nullptr);
  EXPECT_EQ(data.GetWindow(), nullptr);
}

TEST(CDataLoginTest, LogoutDoesNotHoldTheLockWhileTheEngineEndsTheSession) {
  FakeEngine& engine = FakeEngine::Get();
  CData& data = CData::Instance();
  CMessageQueue window;
  window.SetVisible(true);
  data.SetWindow(window.Handle());
  ASSERT_TRUE(CData::ParseWebParames("LoginTy=0&ClassID=7&p=a|b|42|Li|e"));
  ASSERT_EQ(data.GetRoom(), &engine.room);
  // Makes the fake parse this string on a second thread during LogoutClass and wait for it. A
  // second thread is essential: the lock is recursive, so a parse on the calling thread would get
  // through even if Logout held it.
  engine.launchDuringLogout = "LoginTy=0&ClassID=8&p=a|b|42|Li|e";
  data.Logout();  // would wait for ever if the engine's thread could not take the lock
  EXPECT_EQ(engine.logouts, 1);
  EXPECT_EQ(data.GetRoom(), nullptr);
  // Shows that the other thread really got the lock and reached the check, and that the first
  // launch string still holds while a logout is under way.
  EXPECT_NE(Log().find("already set web parames: LoginTy=0&ClassID=8"), std::string::npos);
}

TEST(CDataLoginTest, ClassControlFileThatIsNotXmlChangesNothing) {
  FakeEngine& engine = FakeEngine::Get();
  CData& data = CData::Instance();
  CMessageQueue window;
  window.SetVisible(true);
  fs::path ctrl = fs::path(GetDataFolder()) / "set.xml";
  WriteFile(ctrl, "<set><chat>7</chat></set>");
  data.SetXmlCtrl(ctrl.string());
  // Class 7 is on the list read just before. If the failed load took that permission away, the
  // login below would carry an empty chat address.
  WriteFile(ctrl, "not xml <<<");
  data.SetXmlCtrl(ctrl.string());
  EXPECT_NE(Log().find("]CData::SetXmlCtrl:\t\ttinyxml2 load xml file error "), std::string::npos) << Log();
  // No window is registered yet, so the parse does not log in. Otherwise the LoginClass below
  // would find a room and return false.
  ASSERT_TRUE(CData::ParseWebParames("LoginTy=0&ClassID=7&p=a|b|42|Li|e"));
  data.SetWindow(window.Handle());
  ASSERT_TRUE(data.LoginClass());
  EXPECT_EQ(engine.logins.back().chat, "127.0.0.1:39181/chatserver");
}

TEST(CDataMembersTest, OverwriteInPlaceTeacherAndSelf) {
  CData& data = CData::Instance();
  // The user id 42 from the launch string is what marks k2 as the own member below.
  ASSERT_TRUE(CData::ParseWebParames("LoginTy=0&ClassID=7&p=a|b|42|Me|e"));
  EXPECT_TRUE(data.AddMember(Member("k1", "1", "10", "Teacher")));
  EXPECT_TRUE(data.AddMember(Member("k2", "0", "42", "Me")));
  EXPECT_TRUE(data.AddMember(Member("k3", "0", "43")));
  EXPECT_EQ(data.GetTeacher().key, "k1");
  EXPECT_EQ(data.GetSelfMember().key, "k2");

  // Same key, new name and raised hand. AddMember returns false for an overwrite, and the record
  // keeps its place between k1 and k3 rather than moving to the end.
  MemberRecord changed = Member("k2", "0", "42", "Me again");
  changed.hand = true;
  EXPECT_FALSE(data.AddMember(changed));
  std::vector<std::string> order;
  for (const MemberRecord& member : data.GetMembers())
    order.push_back(member.key + ":" + member.name);
  EXPECT_EQ(order, (std::vector<std::string>{"k1:Teacher", "k2:Me again", "k3:n"}));
  EXPECT_TRUE(data.GetSelfMember().hand);

  // Only the key is filled in; on success the search completes the same record, here with user id
  // 43.
  MemberRecord found = Member("k3", "", "");
  EXPECT_TRUE(data.FindMember(found));
  EXPECT_EQ(found.userId, "43");
  EXPECT_TRUE(data.FindMemberByUserId("10", found));
  EXPECT_EQ(found.key, "k1");

  // The key alone is enough to remove a member. The teacher is kept as a separate copy, which must
  // be cleared along with the list entry.
  EXPECT_TRUE(data.RemoveMember(Member("k1", "", "")));
  EXPECT_EQ(data.GetTeacher().key, "");
  EXPECT_FALSE(data.RemoveMember(Member("k1", "", "")));
  EXPECT_FALSE(data.FindMemberByUserId("10", found));

  // A logout hands the own record's values back to the launch values.
  data.Logout();
  // The launch string said "Me"; the later name came from the overwritten member record. Logout
  // therefore has to copy it before it empties the member list.
  EXPECT_EQ(data.GetDisplayName(), "Me again");
  EXPECT_TRUE(data.GetMembers().empty());
  EXPECT_EQ(data.GetSelfMember().key, "");
}

TEST(CDataDocsTest, PagesOfClassAndWhiteboardDocuments) {
  CData& data = CData::Instance();
  data.AddDoc({"http://h/docs/abc/xxxx.png?v=1", "0002", "Maths.pdf", 12, 1});
  data.AddDoc({"http://h/board/xxxx.png", "0001", "board", 3, 1});
  data.AddDoc({"http://h/plain.png", "0003", "plain", 1, 1});
  // A page key is a four-digit document number followed by a four-digit page: 00020005 is page
  // 0005 of document 0002. The page replaces "xxxx" in the address and the query stays. A
  // thumbnail has "s/" put before the file name.
  EXPECT_EQ(data.GetPageUrl("00020005", false), "http://h/docs/abc/0005.png?v=1");
  EXPECT_EQ(data.GetPageUrl("00020005", true), "http://h/docs/abc/s/0005.png?v=1");
  // Three ways to get an empty address: no "xxxx" in the document's address, a key without a page
  // part, and a document number that was never added.
  EXPECT_EQ(data.GetPageUrl("00030001", false), "");
  EXPECT_EQ(data.GetPageUrl("0002", false), "");
  EXPECT_EQ(data.GetPageUrl("00090001", false), "");

  std::string path;
  // Whiteboard pages share one fixed picture name, so the page number and the address of document
  // 0001 play no part.
  EXPECT_TRUE(data.GetPageFile("00010002", path, false));
  EXPECT_EQ(path, "WhiteBoard.png");
  // False means that the file is not there yet, but path is set all the same. The name joins the
  // last folder of the address and the page, "abc" and "0005.png", with an "s" in front for a
  // thumbnail.
  EXPECT_FALSE(data.GetPageFile("00020005", path, false));
  EXPECT_EQ(path, GetDataFolder() + "/Temp/abc0005.png");
  WriteFile(path, "png");
  EXPECT_TRUE(data.GetPageFile("00020005", path, false));
  EXPECT_FALSE(data.GetPageFile("00020005", path, true));
  EXPECT_EQ(path, GetDataFolder() + "/Temp/sabc0005.png");

  data.SetWhiteboardPages(9);
  EXPECT_EQ(data.GetDoc("0001").currentPage, 9);
  // A known number overwrites the record, so the count stays at three while the page count goes
  // from 12 to 14.
  data.AddDoc({"http://h/new/xxxx.png", "0002", "Maths.pdf", 14, 1});
  EXPECT_EQ(data.GetDoc("0002").pageCount, 14);
  EXPECT_EQ(data.GetDocs().size(), 3u);
  data.RemoveDoc("0003");
  // An unknown number gives a default record; callers recognise it by its empty number.
  EXPECT_EQ(data.GetDoc("0003").number, "");
}

TEST(CDataDocsTest, LocalDocumentsAreCopiedAndNumberedFrom1001) {
  CData& data = CData::Instance();
  fs::path source = fs::path(GetDataFolder()).parent_path() / "in" / "lesson.pdf";
  WriteFile(source, "%PDF");
  // Occupies the first number the counter would give, 1000 + 1, so the local document has to move
  // on to 1002. Its web address also keeps it from counting as local.
  data.AddDoc({"http://h/d/xxxx.png", "1001", "taken", 3, 1});

  DocRecord record;
  ASSERT_TRUE(data.AddLocalDocFile(source.string(), record));
  EXPECT_EQ(record.number, "1002");
  // The count is not read from the document, whose whole content here is the four bytes "%PDF".
  EXPECT_EQ(record.pageCount, 100);
  EXPECT_EQ(record.name, "lesson.pdf");
  EXPECT_TRUE(TextPattern(GetDataFolder() + R"(/Temp/\d{14}_lesson\.pdf/xxxx\.png)").Matches(record.pageUrl));
  // Cuts off the 8 characters of "xxxx.png" and keeps the slash before them, so file names can be
  // appended directly.
  std::string folder = record.pageUrl.substr(0, record.pageUrl.size() - 8);
  EXPECT_EQ(ReadFile(folder + "lesson.pdf"), "%PDF");
  EXPECT_TRUE(data.IsLocalDoc("1002"));
  EXPECT_FALSE(data.IsLocalDoc("1001"));
  // Page 0001 resolves to the copied document itself, while page 0003 resolves to a picture beside
  // it.
  EXPECT_EQ(data.GetLocalPageFile("10020001"), folder + "lesson.pdf");
  EXPECT_EQ(data.GetLocalPageFile("10020003"), folder + "0003.png");

  // A second copy within the same second finds its dated folder taken. The folders of
  // the next seconds are taken too, so that a tick of the clock cannot slip through.
  std::time_t now = std::time(nullptr);
  for (std::time_t t = now; t < now + 10; ++t) {
    // Room for the 14 digits and the terminating null. Local time is used so that the names equal
    // those AddLocalDocFile builds.
    char stamp[16];
    std::tm local{};
    localtime_r(&t, &local);
    std::strftime(stamp, sizeof(stamp), "%Y%m%d%H%M%S", &local);
    fs::create_directories(GetDataFolder() + "/Temp/" + stamp + "_lesson.pdf");
  }
  DocRecord second;
  EXPECT_FALSE(data.AddLocalDocFile(source.string(), second));

  DocRecord missing;
  // No folder for gone.pdf was created above, so this failure comes from the copy and not from a
  // taken folder.
  EXPECT_FALSE(data.AddLocalDocFile((source.parent_path() / "gone.pdf").string(), missing));
  EXPECT_NE(Log().find("CopyFileA failed! " + (source.parent_path() / "gone.pdf").string()), std::string::npos);

  // Drops the web document 1001. The single record left also shows that the two failed calls added
  // nothing.
  data.KeepLocalDocs();
  ASSERT_EQ(data.GetDocs().size(), 1u);
  EXPECT_EQ(data.GetDocs()[0].number, "1002");
}

TEST(CDataShapesTest, OperationsPagesAndPendingRequests) {
  CData& data = CData::Instance();
  // The x value marks which operation last wrote a shape, so the checks can tell an added shape
  // from a changed one.
  auto shape = [](const char* page, const char* id, const char* op, float x = 0) {
    ShapeRecord record;
    record.pageKey = page;
    record.shapeId = id;
    record.operation = op;
    record.x = x;
    return record;
  };
  // Shape ids count per page: "a" exists on both pages. On page 00010001, "a" goes from x 1 to 4,
  // "b" is added and removed, and the operation on "c" stores nothing because "c" was never added.
  // One shape with x 4 remains.
  data.StoreShape(shape("00010001", "a", "shapeAdd", 1));
  data.StoreShape(shape("00010001", "b", "shapeAdd", 2));
  data.StoreShape(shape("00010002", "a", "shapeAdd", 3));
  data.StoreShape(shape("00010001", "a", "shapePropertiesChange", 4));
  data.StoreShape(shape("00010001", "b", "shapeRemove"));
  data.StoreShape(shape("00010001", "c", "shapeRotate", 5));
  auto page1 = data.GetPageShapes("00010001");
  ASSERT_EQ(page1.size(), 1u);
  EXPECT_EQ(page1[0].x, 4);
  data.ClearPageShapes("00010001");
  EXPECT_TRUE(data.GetPageShapes("00010001").empty());
  EXPECT_EQ(data.GetPageShapes("00010002").size(), 1u);

  // The result tells whether the page was pending, not whether the fetch worked. The request is
  // dropped only after a successful fetch, so with no room or a failing one the next call returns
  // true again.
  EXPECT_FALSE(data.TakeShapeRequest("00020001"));
  data.AddShapeRequest("00020001");
  EXPECT_TRUE(data.TakeShapeRequest("00020001"));  // no room yet: stays pending
  FakeEngine& engine = FakeEngine::Get();
  CMessageQueue window;
  window.SetVisible(true);
  data.SetWindow(window.Handle());
  ASSERT_TRUE(CData::ParseWebParames("LoginTy=0&ClassID=7&p=a|b|42|Li|e"));
  engine.room.fetchSucceeds = false;
  EXPECT_TRUE(data.TakeShapeRequest("00020001"));
  engine.room.fetchSucceeds = true;
  EXPECT_TRUE(data.TakeShapeRequest("00020001"));
  EXPECT_FALSE(data.TakeShapeRequest("00020001"));
  // Two entries, one for the failed attempt and one for the successful one. The call without a
  // room and the last call never reached the engine.
  EXPECT_EQ(engine.room.fetched, (std::vector<std::string>{"00020001", "00020001"}));
}

TEST(CDataAttachmentsTest, SameIdReplacesAndMovesToTheEnd) {
  CData& data = CData::Instance();
  data.AddAttachment({1, "one", "/tmp/1"});
  data.AddAttachment({2, "two", "/tmp/2"});
  // Leaves "two" followed by "uno": the old entry with id 1 is removed and the new one appended.
  data.AddAttachment({1, "uno", "/tmp/1b"});
  ASSERT_EQ(data.GetAttachments().size(), 2u);
  EXPECT_EQ(data.GetAttachments()[1].name, "uno");
  EXPECT_FALSE(data.OpenAttachment(3));
  // A path that starts with a dash could be taken as an option by the program that opens it. It is
  // refused on opening, not on adding, so id 4 still counts in the size below.
  data.AddAttachment({4, "opt", "--help"});
  EXPECT_FALSE(data.OpenAttachment(4));
  data.RemoveAttachment(2);
  EXPECT_EQ(data.GetAttachments().size(), 2u);
  data.ClearAttachments();
  EXPECT_TRUE(data.GetAttachments().empty());
}

}  // namespace
