// The package as a student gets it: scripts/package builds it, it holds the client and its
// desktop integration and nothing of the development tools, and the client installed from it
// (extracted into a throwaway root) joins a class as an unprivileged user from its read-only
// program folder.
#include "CSimProcess.h"
#include "ChildProcess.h"
#include "TempDataDir.h"
#include "WaitUntil.h"

#include <gtest/gtest.h>

#include <csignal>

using namespace testsupport;
namespace fs = std::filesystem;

namespace {

// One number serves as both user and group ID, for the chown calls and for setpriv alike.
constexpr char kNobody[] = "65534";

fs::path BuildDir() { return BinDir().parent_path(); }

ProcessResult RunTool(const std::string& program, const std::vector<std::string>& args) {
  return RunProcess(ProcessSpec{program, args, {}, {}});
}

// Builds the package, checks its listing and dependencies, then unpacks it and runs the client
// under kNobody's ID against a simulated class. The chown and setpriv steps switch to another
// user, so the test itself has to run with root's rights.
TEST(PackageTest, ThePackageHoldsTheClientAndItJoinsAClassAsAStudent) {
  // The script is told to use this build tree, which is where the .deb is looked for below.
  ProcessSpec package{LUMORA_SOURCE_DIR "/scripts/package", {}, {{"LUMORA_BUILD_DIR", BuildDir().string()}}, {}};
  ProcessResult built = RunProcess(package, std::chrono::minutes(20));
  ASSERT_EQ(built.exitCode, 0) << built.out << built.err;
  // Lintian starts its error lines with "E: ", so this catches them even when the script exits
  // with 0.
  EXPECT_EQ(built.out.find("E: "), std::string::npos) << "lintian reports no error\n" << built.out;
  fs::path deb = BuildDir() / ("lumora_" LUMORA_VERSION "_amd64.deb");
  ASSERT_TRUE(fs::exists(deb)) << built.out;

  std::string contents = RunTool("/usr/bin/dpkg-deb", {"-c", deb.string()}).out;
  // The leading space and closing line end make each entry match a whole path: "
  // ./usr/lib/lumora/lumora\n" is not satisfied by a longer name that merely begins the same way.
  std::vector<std::string> present = {
      " ./usr/bin/lumora -> ../lib/lumora/lumora\n",
      " ./usr/lib/lumora/lumora\n",
      " ./usr/lib/lumora/plugins/MediaPlayer/libCinevo.so\n",
      " ./usr/lib/lumora/DlgRes/ClassStudentDlg.xml\n",
      " ./usr/lib/lumora/LumoraStu/config.ini\n",
      " ./usr/lib/lumora/deploy.ini\n",
      " ./usr/share/applications/lumora.desktop\n",
      " ./usr/share/metainfo/example.lumora.Lumora.metainfo.xml\n",
      " ./usr/share/icons/hicolor/scalable/apps/lumora.svg\n",
      " ./usr/share/doc/lumora/copyright\n"};
  // The sizes repeat the list in packaging/AppIcons.cpp and must change with it; 16 gives
  // ".../16x16/apps/lumora.png".
  for (int size : {16, 22, 24, 32, 48, 64, 128, 256})
    present.push_back(" ./usr/share/icons/hicolor/" + std::to_string(size) + "x" + std::to_string(size) +
                      "/apps/lumora.png\n");
  for (const std::string& path : present)
    EXPECT_NE(contents.find(path), std::string::npos) << path;
  // These fragments are searched for anywhere in the listing, so one file or folder name
  // containing ".json" is enough to fail.
  for (const char* absent : {"lumora-sim", "scenarios", ".json", "sign.node", "tests-bin"})
    EXPECT_EQ(contents.find(absent), std::string::npos) << absent;
  std::string depends = RunTool("/usr/bin/dpkg-deb", {"-f", deb.string(), "Depends"}).out;
  for (const char* library : {"libvlc5", "libqt5widgets5", "libcurl4", "vlc-plugin-base", "fonts-noto-cjk"})
    EXPECT_NE(depends.find(library), std::string::npos) << depends;

  // Installed into a root of its own, owned by root: the student cannot write the program
  // folder. The student's own folders belong to the student.
  TempDataDir home;
  fs::path root = home.Root() / "root";
  // Extracting with -x only unpacks the files: nothing is registered with the system's package
  // database and no maintainer scripts run.
  ASSERT_EQ(RunTool("/usr/bin/dpkg-deb", {"-x", deb.string(), root.string()}).exitCode, 0);
  for (const fs::path& own : {home.DataHome(), home.ConfigHome(), home.RuntimeDir(), home.Root() / "home"}) {
    fs::create_directories(own);
    ASSERT_EQ(RunTool("/bin/chown", {"-R", std::string(kNobody) + ":" + kNobody, own.string()}).exitCode, 0);
  }
  // Others get read and search rights on the top folder, since without them the unprivileged
  // client could not reach anything below it.
  fs::permissions(home.Root(), fs::perms::others_exec | fs::perms::others_read, fs::perm_options::add);
  // Taken before the client runs, to be compared with the same file at the end.
  std::string templateBefore = ReadFile(root / "usr/lib/lumora/LumoraStu/config.ini");

  fs::path record = home.Root() / "actions.jsonl";
  CSimProcess sim("test-room.json", record);
  fs::path deploy = home.Root() / "deploy.ini";
  WriteFile(deploy, sim.DeploySettings());
  ProcessSpec spec;
  spec.program = "/usr/bin/setpriv";
  // Supplementary groups are dropped too, so that no group of the test's own user gives the client
  // extra rights. Everything after "--" is the client's command line.
  spec.args = {"--reuid=" + std::string(kNobody), "--regid=" + std::string(kNobody), "--clear-groups", "--",
               (root / "usr/bin/lumora").string(), "LoginTy=0&ClassID=1001&p=lumora|web|5001|x|e"};
  spec.env = {{"QT_QPA_PLATFORM", "offscreen"}, {"LUMORA_DEPLOY", deploy.string()},
              {"HOME", (home.Root() / "home").string()}};
  ChildProcess lumora(spec);
  fs::path log = home.DataHome() / "LumoraStu" / "LumoraStu.log";
  auto logHas = [&](const std::string& text) { return ReadFile(log).find(text) != std::string::npos; };
  ASSERT_TRUE(WaitUntil([&] { return logHas("room 1001 entered"); })) << ReadFile(log) << lumora.Stderr();
  EXPECT_TRUE(WaitUntil([&] { return ReadFile(record).find("\"type\":\"login\"") != std::string::npos; }))
      << ReadFile(record);
  // setpriv replaces itself with the client, so the signal reaches the client and not a wrapper.
  lumora.Signal(SIGTERM);
  std::optional<int> code = lumora.WaitExit(std::chrono::seconds(30));
  ASSERT_TRUE(code.has_value());
  EXPECT_EQ(*code, 0) << lumora.Stderr();

  // Settings went to the student's folder only, and the read-only program folder was said once.
  std::string text = ReadFile(log);
  const std::string skipped = "LumoraStu cannot be written: settings are not mirrored there";
  // If the text is missing, first + 1 wraps round to 0 and the second search finds nothing either,
  // so only the first expectation fails.
  size_t first = text.find(skipped);
  EXPECT_NE(first, std::string::npos) << text;
  EXPECT_EQ(text.find(skipped, first + 1), std::string::npos) << text;
  EXPECT_EQ(ReadFile(root / "usr/lib/lumora/LumoraStu/config.ini"), templateBefore);
}

}  // namespace
