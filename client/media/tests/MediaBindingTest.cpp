// The media binding against the real plugin, under a PulseAudio null sink: loading and its
// failures, class music on and off, the single-file player, and release by CData::Exit.
#include "AppPaths.h"
#include "CData.h"
#include "CMediaLib.h"
#include "CPlayerWdg.h"
#include "ChatTestEnvironment.h"
#include "EscapeMediaUrl.h"
#include "MediaFiles.h"
#include "Mp3Player.h"
#include "PulseServer.h"
#include "ScratchFolder.h"
#include "WaitUntil.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

namespace {

namespace fs = std::filesystem;

std::string BinPlugin() { return std::string(std::getenv("LUMORA_BIN_DIR")) + "/plugins/MediaPlayer/libCinevo.so"; }

class MediaBindingTest : public testing::Test {
protected:
  void SetUp() override {
    std::string why = testsupport::EnsurePulseServer();
    ASSERT_TRUE(why.empty()) << why;
    m_tone = m_dir.path / "tone a.wav";
    cinevotest::WriteWav(m_tone, 3.0);
  }

  mediatest::ScratchFolder m_dir;
  fs::path m_tone;
};

TEST(EscapeMediaUrlTest, KeepsAValidUrlAsItIsAndEscapesOnlyWhatAUrlMayNotHold) {
  struct Case {
    const char* in;
    const char* out;
  } cases[] = {
      {"http://h:8080/a-b_c.~d/e.mp3", "http://h:8080/a-b_c.~d/e.mp3"},
      {"http://h/a b.mp3", "http://h/a%20b.mp3"},
      {"http://h/a.mp3?v=3&x", "http://h/a.mp3?v=3&x"},
      {"http://u@h/(1)!$'*+,;.mp3#t=5", "http://u@h/(1)!$'*+,;.mp3#t=5"},
      {"http://h/%E9%9F%B3.mp3?q=a%2Fb", "http://h/%E9%9F%B3.mp3?q=a%2Fb"},
      {"http://h/\xE9\x9F\xB3.mp3", "http://h/%E9%9F%B3.mp3"},
      {"http://h/100%.mp3?p=%z1", "http://h/100%25.mp3?p=%25z1"},
      {"http://h/a\"<>\\^`{|}.mp3", "http://h/a%22%3C%3E%5C%5E%60%7B%7C%7D.mp3"},
      {"", ""},
  };
  for (const Case& c : cases)
    EXPECT_EQ(EscapeMediaUrl(c.in), c.out) << c.in;
}

TEST(PlayerWdgTest, FitsTheAspectRatioIntoTheControl) {
  struct Case {
    RECT rc;
    float ratio;
    RECT area;
  } cases[] = {
      {{0, 0, 400, 400}, 16.0f / 9.0f, {0, 87, 400, 312}},
      {{0, 0, 800, 300}, 16.0f / 9.0f, {133, 0, 666, 300}},
      {{10, 20, 330, 260}, 4.0f / 3.0f, {10, 20, 330, 260}},
      {{0, 0, 300, 200}, 0.0f, {0, 0, 300, 200}},
  };
  for (const Case& c : cases) {
    RECT area = CPlayerWdg::FitAspect(c.rc, c.ratio);
    EXPECT_EQ(area.left, c.area.left);
    EXPECT_EQ(area.top, c.area.top);
    EXPECT_EQ(area.right, c.area.right);
    EXPECT_EQ(area.bottom, c.area.bottom);
  }
}

TEST_F(MediaBindingTest, AMissingOrIncompletePluginLeavesNoPlayback) {
  chattest::LogTail log;
  CMediaLib missing;
  EXPECT_FALSE(missing.LoadMediaLib((m_dir.path / "nothing.so").string()));
  missing.PlayMusic(m_tone.string());
  EXPECT_FALSE(missing.IsMusicPlaying());
  EXPECT_EQ(missing.SingleFilePlayer(), nullptr);
  EXPECT_NE(log.Text().find("LoadLibraryEx Cinevo.dll failed: " + (m_dir.path / "nothing.so").string()),
            std::string::npos);

  // A library without the plugin's exports loads, but is no plugin.
  CMediaLib foreign;
  fs::path stream = fs::path(GetProgramFolder()).parent_path() / "libcinevo_test_stream.so";
  ASSERT_TRUE(fs::exists(stream));
  EXPECT_FALSE(foreign.LoadMediaLib(stream.string()));
  EXPECT_EQ(foreign.GetMediaCtrl(), nullptr);
}

TEST_F(MediaBindingTest, ClassMusicStartsReplacesAndStops) {
  CMediaLib media;
  ASSERT_TRUE(media.LoadMediaLib(BinPlugin()));
  ASSERT_NE(media.GetMediaCtrl(), nullptr);
  media.StopMusic();  // nothing plays: nothing happens
  EXPECT_FALSE(media.IsMusicPlaying());

  // Class music is an address; local files reach it as file locations.
  fs::path first = m_dir.path / "first.wav", other = m_dir.path / "other.wav";
  cinevotest::WriteWav(first, 3.0);
  cinevotest::WriteWav(other, 3.0);
  media.PlayMusic("file://" + first.string());
  EXPECT_TRUE(testsupport::WaitUntil([&] { return media.IsMusicPlaying(); }));
  media.PlayMusic("file://" + other.string());
  EXPECT_TRUE(testsupport::WaitUntil([&] { return media.IsMusicPlaying(); }));
  media.StopMusic();
  EXPECT_FALSE(media.IsMusicPlaying());
}

TEST_F(MediaBindingTest, MusicLoopsPastTheEndOfItsFile) {
  fs::path shortTone = m_dir.path / "short.wav";
  cinevotest::WriteWav(shortTone, 0.3);
  CMediaLib media;
  ASSERT_TRUE(media.LoadMediaLib(BinPlugin()));
  media.PlayMusic("file://" + shortTone.string());
  ASSERT_TRUE(testsupport::WaitUntil([&] { return media.IsMusicPlaying(); }));
  // A single-file player on the same plugin ends with its file; the music goes on.
  CAVPlayer* single = media.SingleFilePlayer();
  ASSERT_NE(single, nullptr);
  single->PlayOnce({shortTone.string()});
  EXPECT_TRUE(testsupport::WaitUntil([&] { return !single->IsPlaying(); }));
  EXPECT_TRUE(media.IsMusicPlaying());
}

TEST_F(MediaBindingTest, SessionDataOwnsTheBindingUntilExit) {
  // The test program's folder holds a link to the built plugin, as the program folder does.
  CData& data = CData::Instance();
  ASSERT_NE(data.GetMediaLib(), nullptr);
  ASSERT_TRUE(data.GetMediaLib()->IsLoaded());

  Mp3Player::Instance().Play(m_tone.string());  // a local path with a blank, played as it is
  EXPECT_TRUE(testsupport::WaitUntil([] { return Mp3Player::Instance().IsPlaying(); }));
  EXPECT_EQ(Mp3Player::Instance().LastPlayed(), m_tone.string());
  EXPECT_FALSE(Mp3Player::Instance().IsEnded());

  data.Exit();
  EXPECT_EQ(data.GetMediaLib(), nullptr);
  EXPECT_FALSE(Mp3Player::Instance().IsPlaying());
  Mp3Player::Instance().Play(m_tone.string());  // harmless once released
  EXPECT_FALSE(Mp3Player::Instance().IsPlaying());
}

}  // namespace
