// Voice messages in a chat list, played through the real plugin under a PulseAudio null
// sink, fetched from a real HTTP server on 127.0.0.1: pre-download, play on click, stop on
// a second click or at the end, and clips that cannot be played.
#include "CButtonUI.h"
#include "CChatTestWnd.h"
#include "CData.h"
#include "CPlayAnimation.h"
#include "ChatTestEnvironment.h"
#include "LoopbackHttpServer.h"
#include "MediaFiles.h"
#include "Mp3Player.h"
#include "PulseServer.h"
#include "ScratchFolder.h"
#include "TextConv.h"
#include "UITestDriver.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

namespace {

namespace fs = std::filesystem;

std::string ReadAll(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Each test has its own folder, server and window, while CData and Mp3Player are singletons that
// live across tests. Members are destroyed in reverse order, so the window goes before the server
// and the folder.
class VoicePlaybackTest : public testing::Test {
protected:
  void SetUp() override {
    std::string why = testsupport::EnsurePulseServer();
    ASSERT_TRUE(why.empty()) << why;
    // The library is null once CData::Exit has run; stopping here is clearer than a later wait
    // that times out.
    ASSERT_NE(CData::Instance().GetMediaLib(), nullptr);
    cinevotest::WriteMp3(m_media.path / "clip.mp3", 1.5);
    std::string clip = ReadAll(m_media.path / "clip.mp3");
    // The handler outlives SetUp's local, so it holds its own copy of the bytes.
    m_server.Server().Get("/clips/voice.mp3", [clip](const httplib::Request&, httplib::Response& response) {
      response.set_content(clip, "audio/mpeg");
    });
    // The fetch itself succeeds with status 200; just the content is not audio.
    m_server.Server().Get("/clips/page.mp3", [](const httplib::Request&, httplib::Response& response) {
      response.set_content("<html><body>not here</body></html>", "text/html");
    });
    m_server.Server().Get("/clips/gone.mp3", [](const httplib::Request&, httplib::Response& response) {
      response.status = 404;
    });
    // Started after the routes are set, so no request can arrive before its handler exists.
    m_server.Start();
    ASSERT_TRUE(m_wnd.Open());
  }
  void TearDown() override { m_wnd.DestroyWindow(); }

  // Adds a voice entry and returns its bar and speaker.
  std::pair<CButtonUI*, CPlayAnimation*> AddClip(const std::string& path, int seconds) {
    ChatListCtrl* list = m_wnd.List();
    MemberRecord teacher;
    teacher.key = "t1";
    teacher.name = "Wang";
    teacher.role = "1";
    list->AddVoiceEntry(teacher, Utf8ToWide(m_server.Url(path)), L"19:00", seconds);
    CButtonUI* bar = nullptr;
    CPlayAnimation* speaker = nullptr;
    // Takes the first button and the first animation found in the entry just added, the last of
    // the list.
    list->GetItemAt(list->GetCount() - 1)->ForEach([&](CControlUI* c) {
      if (!bar)
        bar = dynamic_cast<CButtonUI*>(c);
      if (!speaker)
        speaker = dynamic_cast<CPlayAnimation*>(c);
    });
    uitest::PumpUntil([&] { return bar->GetWidth() > 0; });
    return {bar, speaker};
  }

  mediatest::ScratchFolder m_media;
  testsupport::LoopbackHttpServer m_server;
  chattest::CChatTestWnd m_wnd;
};

TEST_F(VoicePlaybackTest, AClickPlaysTheFetchedClipAndTheSpeakerStopsAtItsEnd) {
  auto [bar, speaker] = AddClip("/clips/voice.mp3", 2);
  // Waiting for the cache file means the click meets a clip already on disk. The init capture is
  // needed because C++17 lambdas cannot capture a structured binding by name.
  ASSERT_TRUE(uitest::PumpUntil([s = speaker] { return fs::exists(s->GetCachePath()); }));
  EXPECT_EQ(speaker->GetFrame(), 2);

  ASSERT_TRUE(uitest::Click(bar));
  EXPECT_TRUE(speaker->IsAnimating());
  EXPECT_EQ(Mp3Player::Instance().LastPlayed(), speaker->GetCachePath());
  // Nothing clicks again, so the wait ends only if the speaker notices the end of the 1.5 s clip.
  ASSERT_TRUE(uitest::PumpUntil([s = speaker] { return !s->IsAnimating(); }));
  EXPECT_FALSE(speaker->HasFailed());
  EXPECT_EQ(speaker->GetFrame(), 2);
  EXPECT_FALSE(Mp3Player::Instance().IsPlaying());
}

TEST_F(VoicePlaybackTest, ASecondClickStopsWhatPlays) {
  auto [bar, speaker] = AddClip("/clips/voice.mp3", 2);
  ASSERT_TRUE(uitest::PumpUntil([s = speaker] { return fs::exists(s->GetCachePath()); }));
  ASSERT_TRUE(uitest::Click(bar));
  // The second click must meet a clip that really plays, not one still starting.
  ASSERT_TRUE(uitest::PumpUntil([] { return Mp3Player::Instance().IsPlaying(); }));
  ASSERT_TRUE(uitest::Click(bar));
  // No wait here: the player has to be stopped by the time Click returns.
  EXPECT_FALSE(Mp3Player::Instance().IsPlaying());
  EXPECT_FALSE(speaker->IsAnimating());
}

TEST_F(VoicePlaybackTest, ClipsThatAreNotAudioOrMissingShowAsFailed) {
  for (const char* path : {"/clips/page.mp3", "/clips/gone.mp3"}) {
    auto [bar, speaker] = AddClip(path, 3);
    // This click does not wait for the pre-download, so the failure may show during the fetch or
    // after it.
    ASSERT_TRUE(uitest::Click(bar));
    ASSERT_TRUE(uitest::PumpUntil([&, s = speaker] { return s->HasFailed(); })) << path;
    EXPECT_FALSE(speaker->IsAnimating());
    EXPECT_FALSE(Mp3Player::Instance().IsPlaying());
    // Once fetched, an error page kept under the clip's name is thrown away, never played.
    if (fs::exists(speaker->GetCachePath())) {
      // The file is already on disk, so the failure is expected at once, without pumping.
      ASSERT_TRUE(uitest::Click(bar));
      EXPECT_TRUE(speaker->HasFailed());
      EXPECT_FALSE(fs::exists(speaker->GetCachePath()));
    }
  }
}

}  // namespace
