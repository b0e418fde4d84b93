// The player through the plugin's exports, with real libvlc playing generated clips into a
// PulseAudio null sink.
#include "CCinevo.h"
#include "CinevoPlugin.h"
#include "MediaFiles.h"
#include "RecordingListener.h"
#include "ScratchDir.h"

#include "PulseServer.h"
#include "WaitUntil.h"

#include <gtest/gtest.h>

namespace cinevotest {
namespace {

using testsupport::WaitUntil;

class PlayerTest : public ::testing::Test {
protected:
  void SetUp() override {
    ASSERT_EQ(testsupport::EnsurePulseServer(), "");
    ASSERT_EQ(Plugin().error, "");
    WriteWav(m_dir / "tone.wav", 0.4);
    WriteMp3(m_dir / "tone.mp3", 0.5);
    m_player = Plugin().NewPlayer();
    ASSERT_TRUE(m_player);
    m_player->SetListener(&m_listener);
  }

  void TearDown() override {
    // The listener must not outlive its registration.
    if (m_player)
      m_player->SetListener(nullptr);
  }

  std::string Clip(const char* name) const { return (m_dir / name).string(); }
  bool Ended(int calls) {
    return WaitUntil([&] { return m_listener.Calls() >= calls; }) && m_listener.Calls() == calls;
  }
  bool Idle() {
    return WaitUntil([&] { return !m_player->IsPlaying(); });
  }

  ScratchDir m_dir;
  RecordingListener m_listener;
  PlayerPtr m_player{nullptr, nullptr};
};

TEST_F(PlayerTest, PlayOnceReachesTheEndAndTellsTheListenerOnceOnAnotherThread) {
  for (const char* clip : {"tone.wav", "tone.mp3"}) {
    SCOPED_TRACE(clip);
    RecordingListener listener;
    m_player->SetListener(&listener);
    ASSERT_TRUE(m_player->PlayOnce({Clip(clip)}));
    // A short clip may already be over by the first look on a loaded machine, so the end
    // is what proves it played; IsPlaying is covered with looping players.
    ASSERT_TRUE(WaitUntil([&] { return listener.Calls() >= 1; }));
    EXPECT_TRUE(Idle());
    EXPECT_EQ(listener.Codes(), std::vector<int>{0});
    EXPECT_NE(listener.Threads().at(0), std::this_thread::get_id());
    m_player->SetListener(nullptr);
  }
}

TEST_F(PlayerTest, PlayLoopStartsTheListAgainAfterEachEnd) {
  ASSERT_TRUE(m_player->PlayLoop({Clip("tone.wav"), Clip("tone.mp3")}));
  ASSERT_TRUE(WaitUntil([&] { return m_listener.Calls() >= 3; }));
  EXPECT_TRUE(WaitUntil([&] { return m_player->IsPlaying(); }));
  for (int code : m_listener.Codes())
    EXPECT_EQ(code, 0);
  EXPECT_TRUE(m_player->Stop());
  EXPECT_FALSE(m_player->IsPlaying());
}

TEST_F(PlayerTest, StopAndIsPlayingOnIdleAndPlayingPlayers) {
  EXPECT_FALSE(m_player->IsPlaying());
  EXPECT_TRUE(m_player->Stop());
  EXPECT_FALSE(m_player->IsPlaying());

  ASSERT_TRUE(m_player->PlayLoop({Clip("tone.wav")}));
  ASSERT_TRUE(WaitUntil([&] { return m_player->IsPlaying(); }));
  EXPECT_TRUE(m_player->Stop());
  EXPECT_FALSE(m_player->IsPlaying());
  EXPECT_TRUE(m_player->Stop());

  // The player plays again after a stop.
  ASSERT_TRUE(m_player->PlayOnce({Clip("tone.wav")}));
  EXPECT_TRUE(Ended(1));
}

TEST_F(PlayerTest, EmptyVectorsAndEmptyItemsAddNothing) {
  struct Case {
    const char* name;
    std::vector<std::string> items;
    bool added;
  };
  const Case cases[] = {
      {"empty vector", {}, false},
      {"only empty items", {"", ""}, false},
      {"empty items around a clip", {"", Clip("tone.wav"), ""}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RecordingListener listener;
    m_player->SetListener(&listener);
    EXPECT_EQ(m_player->PlayOnce(c.items), c.added);
    if (c.added)
      EXPECT_TRUE(WaitUntil([&] { return listener.Calls() == 1; }));
    else
      EXPECT_FALSE(m_player->IsPlaying());
    EXPECT_TRUE(Idle());
    m_player->SetListener(nullptr);
  }
}

TEST_F(PlayerTest, ASecondPlayCallReplacesTheFirstList) {
  ASSERT_TRUE(m_player->PlayLoop({Clip("tone.wav")}));
  ASSERT_TRUE(WaitUntil([&] { return m_player->IsPlaying(); }));
  // The looping list is gone: nothing plays any more.
  EXPECT_FALSE(m_player->PlayLoop({}));
  EXPECT_FALSE(m_player->IsPlaying());

  ASSERT_TRUE(m_player->PlayLoop({Clip("tone.wav")}));
  ASSERT_TRUE(WaitUntil([&] { return m_listener.Calls() >= 1; }));
  RecordingListener listener;
  m_player->SetListener(&listener);
  // Played once, the new list ends; a surviving loop would keep the player busy.
  ASSERT_TRUE(m_player->PlayOnce({Clip("tone.mp3")}));
  EXPECT_TRUE(WaitUntil([&] { return listener.Calls() >= 1; }));
  EXPECT_TRUE(Idle());
  EXPECT_EQ(listener.Calls(), 1);
  m_player->SetListener(nullptr);
}

// Restores the working folder, which relative items are resolved against.
class CurrentFolder {
public:
  explicit CurrentFolder(const std::filesystem::path& folder) : m_saved(std::filesystem::current_path()) {
    std::filesystem::current_path(folder);
  }
  ~CurrentFolder() { std::filesystem::current_path(m_saved); }

private:
  std::filesystem::path m_saved;
};

TEST_F(PlayerTest, ItemsWithoutDoubleSlashAreFilesAndOthersLocations) {
  // On Linux "C:\clips\tone.wav" is one relative file name; as a location it would not open.
  std::filesystem::copy_file(m_dir / "tone.wav", m_dir / "C:\\clips\\tone.wav");
  CurrentFolder folder(m_dir.Root());
  const std::string items[] = {"C:\\clips\\tone.wav", "file://" + Clip("tone.mp3")};
  for (const std::string& item : items) {
    SCOPED_TRACE(item);
    RecordingListener listener;
    m_player->SetListener(&listener);
    ASSERT_TRUE(m_player->PlayOnce({item}));
    EXPECT_TRUE(WaitUntil([&] { return listener.Calls() == 1; }));
    m_player->SetListener(nullptr);
  }
}

TEST(PlayerWithoutEngine, EveryPlayCallFailsWithoutTouchingLibvlc) {
  ScratchDir dir;
  WriteWav(dir / "tone.wav", 0.3);
  RecordingListener listener;
  // Any libvlc call on a null instance would crash this test.
  CCinevo player(nullptr);
  player.SetListener(&listener);
  EXPECT_FALSE(player.PlayOnce({(dir / "tone.wav").string()}));
  EXPECT_FALSE(player.PlayLoop({(dir / "tone.wav").string()}));
  EXPECT_FALSE(player.IsPlaying());
  EXPECT_TRUE(player.Stop());
}

TEST(CinevoExports, CreateAndReleaseObjectsAndIgnoreNull) {
  ASSERT_EQ(Plugin().error, "");
  CAVPlayer* player = Plugin().createPlayer();
  MediaCtrl* control = Plugin().createCtrl();
  EXPECT_NE(player, nullptr);
  EXPECT_NE(control, nullptr);
  EXPECT_FALSE(player->IsPlaying());
  Plugin().releasePlayer(player);
  Plugin().releaseCtrl(control);
  Plugin().releasePlayer(nullptr);
  Plugin().releaseCtrl(nullptr);
}

}  // namespace
}  // namespace cinevotest
