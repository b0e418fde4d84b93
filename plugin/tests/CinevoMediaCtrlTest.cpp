// The media control through the plugin's exports, attached to the test stream library, which
// plays generated clips with its own libvlc list player.
#include "CinevoPlugin.h"
#include "MediaFiles.h"
#include "ScratchDir.h"
#include "TestStream.h"

#include "PulseServer.h"
#include "TextConv.h"
#include "WaitUntil.h"

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <array>
#include <functional>

namespace cinevotest {
namespace {

using testsupport::WaitUntil;

// The client's own conversion: std::filesystem would convert through the C locale.
std::wstring Wide(const std::filesystem::path& path) {
  // On Linux path.string() returns the stored bytes unchanged, so the only conversion is the UTF-8
  // decoding in Utf8ToWide.
  return Utf8ToWide(path.string());
}

// The build puts the test stream library beside the test program.
std::filesystem::path TestStreamBuilt() {
  // Resolving the link gives the program's real location, so the working folder of the test run
  // does not matter.
  return std::filesystem::read_symlink("/proc/self/exe").parent_path() / "libcinevo_test_stream.so";
}

// The test stream library as the test drives it: loaded from the same path as the plugin
// loads it, so both reach the same copy.
class StreamLibrary {
public:
  explicit StreamLibrary(const std::filesystem::path& path) : m_handle(dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL)) {
    // A failed dlopen leaves all four pointers null, which Loaded() then reports, and leaves the
    // destructor nothing to close.
    if (!m_handle)
      return;
    start = reinterpret_cast<TestStreamStartFn>(dlsym(m_handle, "TestStreamStart"));
    stop = reinterpret_cast<TestStreamStopFn>(dlsym(m_handle, "TestStreamStop"));
    count = reinterpret_cast<TestStreamCountFn>(dlsym(m_handle, "TestStreamCount"));
    itemMrl = reinterpret_cast<TestStreamItemMrlFn>(dlsym(m_handle, "TestStreamItemMrl"));
  }
  ~StreamLibrary() {
    if (m_handle)
      dlclose(m_handle);
  }
  StreamLibrary(const StreamLibrary&) = delete;
  StreamLibrary& operator=(const StreamLibrary&) = delete;

  // Start and Mrl call through the pointers without a check, so this must hold before either is
  // used; SetUp asserts it.
  bool Loaded() const { return start && stop && count && itemMrl; }
  bool Start(const std::vector<std::string>& paths) const {
    // The array only borrows the strings' buffers, which is enough because the library creates its
    // media from them before start returns.
    std::vector<const char*> raw;
    for (const std::string& p : paths)
      raw.push_back(p.c_str());
    return start(raw.data(), static_cast<int>(raw.size()));
  }
  std::string Mrl(int index) const {
    // An index without an item, or an MRL that does not fit in 4096 bytes with its terminator,
    // gives an empty string.
    char buffer[4096];
    return itemMrl(index, buffer, sizeof buffer) ? buffer : "";
  }

  TestStreamStartFn start = nullptr;
  TestStreamStopFn stop = nullptr;
  TestStreamCountFn count = nullptr;
  TestStreamItemMrlFn itemMrl = nullptr;

private:
  void* m_handle;
};

// Each test gets its own copy of the stream library in a fresh scratch folder, so the library's
// globals start empty and nothing published in one test reaches the next.
class MediaCtrlTest : public ::testing::Test {
protected:
  void SetUp() override {
    ASSERT_EQ(testsupport::EnsurePulseServer(), "");
    ASSERT_EQ(Plugin().error, "");
    for (const char* name : {"a.wav", "b.wav", "c.wav"})
      WriteWav(m_dir / name, 4.0);
    // A non-ASCII folder checks that the wide path reaches dlopen as UTF-8.
    std::filesystem::create_directories(m_libraryPath.parent_path());
    std::filesystem::copy_file(TestStreamBuilt(), m_libraryPath);
    m_stream = std::make_unique<StreamLibrary>(m_libraryPath);
    ASSERT_TRUE(m_stream->Loaded());
    m_control = Plugin().NewControl();
    ASSERT_TRUE(m_control);
  }

  void TearDown() override {
    // Stopping comes first, so the null handles are published while the control is still attached.
    // The control goes next and the test's own library handle last. The null checks matter because
    // TearDown also runs after a failed assertion in SetUp.
    if (m_stream && m_stream->Loaded())
      m_stream->stop();
    m_control.reset();
    m_stream.reset();
  }

  std::string Clip(const char* name) const { return (m_dir / name).string(); }
  bool Attach() { return m_control->AttachStream(Wide(m_libraryPath)); }
  // Playback starts before the attachment, so the library publishes its handles from inside
  // SetStreamListen and IsReady can be checked without waiting.
  bool StartAndAttach(const std::vector<std::string>& clips) {
    return m_stream->Start(clips) && Attach() && m_control->IsReady();
  }
  bool Playing(const std::string& mrl) {
    // libvlc changes items on its own threads, so the current MRL is polled instead of being read
    // once.
    return WaitUntil([&] { return m_control->GetCurrentMrl() == mrl; });
  }
  std::array<int, 4> Progress() {
    // Starting from -1 tells a value written as 0 from one that GetProgress left alone.
    std::array<int, 4> p{-1, -1, -1, -1};
    m_control->GetProgress(&p[0], &p[1], &p[2], &p[3]);
    return p;
  }

  // Declared first because m_libraryPath is built from it, and therefore destroyed last, after the
  // library in the folder has been closed.
  ScratchDir m_dir;
  std::filesystem::path m_libraryPath = m_dir / "流媒体" / "libstream.so";
  std::unique_ptr<StreamLibrary> m_stream;
  // The deleter is a plain function pointer, so the empty state has to be spelled out; ControlPtr
  // has no default constructor.
  ControlPtr m_control{nullptr, nullptr};
};

TEST_F(MediaCtrlTest, AttachStreamSucceedsOnceAndFailsForBadPaths) {
  EXPECT_FALSE(m_control->AttachStream(L""));
  EXPECT_FALSE(m_control->AttachStream(Wide(m_dir / "missing.so")));
  // A lone surrogate has no UTF-8 form, so this path cannot be converted for dlopen.
  EXPECT_FALSE(m_control->AttachStream(std::wstring(L"bad\xD800.so")));
  EXPECT_TRUE(Attach());
  // The second call names the same valid library and still fails: an existing attachment is not
  // replaced.
  EXPECT_FALSE(Attach());
}

TEST_F(MediaCtrlTest, ALibraryWithoutSetStreamListenStaysAttachedUntilTheControlGoes) {
  // The maths library can be loaded but lacks the export. The call fails, yet the next line shows
  // that the attachment slot is taken.
  EXPECT_FALSE(m_control->AttachStream(L"libm.so.6"));
  EXPECT_FALSE(Attach());
  // The new control is created before the assignment releases the old one, so it is that release
  // which frees the slot for the next Attach.
  m_control = Plugin().NewControl();
  EXPECT_TRUE(Attach());
}

TEST_F(MediaCtrlTest, ReadinessFollowsWhatTheLibraryPublishes) {
  ASSERT_TRUE(Attach());
  // The library has the callback by now, but with no playback running it had nothing to publish.
  EXPECT_FALSE(m_control->IsReady());
  ASSERT_TRUE(m_stream->Start({Clip("a.wav")}));
  EXPECT_TRUE(m_control->IsReady());
  // Stopping publishes null and keeps the callback registered, so the next Start reaches the
  // control without another Attach.
  m_stream->stop();
  EXPECT_FALSE(m_control->IsReady());
  ASSERT_TRUE(m_stream->Start({Clip("b.wav")}));
  EXPECT_TRUE(m_control->IsReady());
  EXPECT_TRUE(Playing(m_stream->Mrl(0)));
}

TEST_F(MediaCtrlTest, ControlsShareOneAttachmentAndAnyOfThemEndsIt) {
  ASSERT_TRUE(StartAndAttach({Clip("a.wav")}));
  ControlPtr second = Plugin().NewControl();
  // The second control never attached anything itself; it sees the handles the first one received.
  EXPECT_TRUE(second->IsReady());
  EXPECT_FALSE(second->AttachStream(Wide(m_libraryPath)));
  second.reset();
  // Releasing the second control ended the shared attachment although the first still exists. The
  // stream keeps playing, so attaching again makes the control ready at once.
  EXPECT_FALSE(m_control->IsReady());
  EXPECT_TRUE(Attach());
  EXPECT_TRUE(m_control->IsReady());
}

TEST_F(MediaCtrlTest, EveryOperationIsNeutralWhileNotReady) {
  struct Case {
    const char* name;
    std::function<void()> arrange;
  };
  // The cases run in order on one control, each building on the state the last one left. The
  // second stops the stream started by the first before it attaches, and the third relies on that
  // attachment, since another Attach would fail.
  const Case cases[] = {
      {"before attachment, library playing", [&] { ASSERT_TRUE(m_stream->Start({Clip("a.wav")})); }},
      {"attached, nothing published",
       [&] {
         m_stream->stop();
         ASSERT_TRUE(Attach());
       }},
      {"after the library published null",
       [&] {
         ASSERT_TRUE(m_stream->Start({Clip("a.wav")}));
         ASSERT_TRUE(m_control->IsReady());
         m_stream->stop();
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    c.arrange();
    EXPECT_FALSE(m_control->IsReady());
    EXPECT_FALSE(m_control->IsPaused());
    const char* mrl = m_control->GetCurrentMrl();
    ASSERT_NE(mrl, nullptr);
    EXPECT_STREQ(mrl, "");
    EXPECT_EQ(Progress(), (std::array<int, 4>{0, 0, 0, 0}));
    EXPECT_FALSE(m_control->PlayFile(Clip("b.wav").c_str()));
    EXPECT_FALSE(m_control->PlayMrl(("file://" + Clip("b.wav")).c_str()));
    // These two return nothing, so the check is that they come back without touching a missing
    // player.
    m_control->SetPause(true);
    m_control->SetPosition(0.5f);
  }
}

TEST_F(MediaCtrlTest, PlayFilePlaysAnExistingItemOrAppendsAndPlaysANewOne) {
  ASSERT_TRUE(StartAndAttach({Clip("a.wav"), Clip("b.wav")}));
  EXPECT_TRUE(Playing(m_stream->Mrl(0)));

  EXPECT_TRUE(m_control->PlayFile(Clip("b.wav").c_str()));
  // The count separates the two paths: a file already in the list leaves it at 2, while the new
  // c.wav below raises it to 3.
  EXPECT_EQ(m_stream->count(), 2);
  EXPECT_TRUE(Playing(m_stream->Mrl(1)));

  EXPECT_TRUE(m_control->PlayFile(Clip("c.wav").c_str()));
  EXPECT_EQ(m_stream->count(), 3);
  EXPECT_NE(m_stream->Mrl(2).find("c.wav"), std::string::npos);
  EXPECT_TRUE(Playing(m_stream->Mrl(2)));

  EXPECT_TRUE(m_control->PlayFile(Clip("a.wav").c_str()));
  EXPECT_EQ(m_stream->count(), 3);
  EXPECT_TRUE(Playing(m_stream->Mrl(0)));

  EXPECT_FALSE(m_control->PlayFile(nullptr));
}

TEST_F(MediaCtrlTest, PlayMrlPlaysOnlyAnExactMatch) {
  ASSERT_TRUE(StartAndAttach({Clip("a.wav"), Clip("b.wav")}));
  const std::string second = m_stream->Mrl(1);
  ASSERT_FALSE(second.empty());
  // One character too few and one too many rule out a prefix match in either direction.
  EXPECT_FALSE(m_control->PlayMrl(second.substr(0, second.size() - 1).c_str()));
  EXPECT_FALSE(m_control->PlayMrl((second + "x").c_str()));
  EXPECT_FALSE(m_control->PlayMrl(Clip("b.wav").c_str()));  // a path is not its MRL
  EXPECT_FALSE(m_control->PlayMrl(nullptr));
  EXPECT_TRUE(m_control->PlayMrl(second.c_str()));
  EXPECT_TRUE(Playing(second));
  // Still two items, so none of the refused MRLs was appended, unlike an unknown path given to
  // PlayFile.
  EXPECT_EQ(m_stream->count(), 2);
}

TEST_F(MediaCtrlTest, ProgressAndSeekingFollowThePublishedPlayer) {
  ASSERT_TRUE(StartAndAttach({Clip("a.wav")}));
  // The second value is the length in whole seconds, known only once libvlc has opened the clip.
  // The last two are the video size, which stays 0 for sound.
  ASSERT_TRUE(WaitUntil([&] { return Progress()[1] == 4; }));
  EXPECT_EQ(Progress()[2], 0);
  EXPECT_EQ(Progress()[3], 0);
  // 0.6 of 4 seconds is 2.4 seconds, which reads as 2 until playback reaches 3.
  m_control->SetPosition(0.6f);
  EXPECT_TRUE(WaitUntil([&] { return Progress()[0] == 2; }));
}

TEST_F(MediaCtrlTest, ProgressReportsTheVideoSize) {
  // The sides differ, so a swapped width and height would fail the check.
  WriteY4m(m_dir / "v.y4m", 64, 48, 4.0);
  ASSERT_TRUE(StartAndAttach({Clip("v.y4m")}));
  EXPECT_TRUE(WaitUntil([&] {
    auto p = Progress();
    return p[2] == 64 && p[3] == 48;
  }));
}

TEST_F(MediaCtrlTest, SetPausePausesAndResumes) {
  ASSERT_TRUE(StartAndAttach({Clip("a.wav")}));
  // A known length shows that the clip is open, so the pause below meets a running player. Pausing
  // takes effect asynchronously, hence the polling after each SetPause.
  ASSERT_TRUE(WaitUntil([&] { return Progress()[1] == 4; }));
  EXPECT_FALSE(m_control->IsPaused());
  m_control->SetPause(true);
  EXPECT_TRUE(WaitUntil([&] { return m_control->IsPaused(); }));
  m_control->SetPause(false);
  EXPECT_TRUE(WaitUntil([&] { return !m_control->IsPaused(); }));
}

}  // namespace
}  // namespace cinevotest
