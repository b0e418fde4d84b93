/*
 * Forwards to the media library's single-file player, fetched anew for each call because it may be
 * absent; the path is remembered only when a player exists.
 */
#include "Mp3Player.h"

#include "CData.h"
#include "CMediaLib.h"
#include "EscapeMediaUrl.h"

Mp3Player& Mp3Player::Instance() {
  static Mp3Player player;
  return player;
}

CAVPlayer* Mp3Player::Player() {
  CMediaLib* media = CData::Instance().GetMediaLib();
  return media ? media->SingleFilePlayer() : nullptr;
}

void Mp3Player::Play(const std::string& path) {
  CAVPlayer* player = Player();
  if (!player)
    return;
  m_path = path;
  m_ended = false;
  if (player->IsPlaying())
    player->Stop();
  // "//" anywhere marks an address; "/tmp/a b.mp3" keeps its space.
  player->PlayOnce({path.find("//") != std::string::npos ? EscapeMediaUrl(path) : path});
}

bool Mp3Player::IsPlaying() {
  CAVPlayer* player = Player();
  return player && player->IsPlaying();
}

void Mp3Player::Stop() {
  if (CAVPlayer* player = Player())
    player->Stop();
}

void Mp3Player::OnMediaEnd(int) { m_ended = true; }
