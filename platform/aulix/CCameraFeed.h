#pragma once
// A camera's multipart JPEG stream over HTTP, read as fast as it arrives on a thread of its
// own; the player is handed only the newest whole picture each time it asks for more. What
// a slow player had no time for is dropped here, never queued: it shows fewer pictures, not
// older ones. (libvlc reading the address itself kept everything it received, and a slow
// player fell further behind the camera with every second.)
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <string>
#include <sys/types.h>
#include <thread>
#include <utility>

struct libvlc_instance_t;
struct libvlc_media_t;

class CCameraFeed {
public:
  // A part larger than this is no camera picture: it is skipped.
  static constexpr std::size_t kMaxPicture = 8u << 20;

  explicit CCameraFeed(std::string url) : m_url(std::move(url)) {}
  ~CCameraFeed();
  CCameraFeed(const CCameraFeed&) = delete;
  CCameraFeed& operator=(const CCameraFeed&) = delete;

  // Starts reading the address.
  void Start();
  // A media that plays this feed (MJPEG); the feed must outlive its player.
  libvlc_media_t* NewMedia(libvlc_instance_t* vlc);
  // Ends the reading; a player waiting for a picture sees the end of the stream.
  void Stop();
  // Pictures received whole so far, and of them handed to the player.
  std::uint64_t Received() const;
  std::uint64_t Handed() const;
  // The newest picture's size from its JPEG header; false before the first picture.
  bool PictureSize(unsigned& width, unsigned& height) const;

  // The stream's bytes as they come (the reader's thread; tests feed it directly).
  void Take(const char* data, std::size_t size);
  // Up to `length` bytes for the player: the rest of the picture it is reading, else the
  // newest picture, waiting for one; 0 once the stream ended or the feed stopped.
  std::size_t Give(unsigned char* buffer, std::size_t length);

private:
  static ssize_t Read(void* opaque, unsigned char* buffer, std::size_t length);
  static std::size_t Arrived(char* data, std::size_t size, std::size_t count, void* self);
  void Run();
  bool TakePart();
  void Publish(std::string picture);
  void End();

  const std::string m_url;
  mutable std::mutex m_lock;
  std::condition_variable m_changed;
  std::string m_newest;         // the newest whole picture, not handed out yet
  std::string m_handing;        // what the player is reading now
  std::size_t m_handingAt = 0;  // bytes of it already read
  bool m_ended = false;
  bool m_stop = false;
  std::uint64_t m_received = 0;
  std::uint64_t m_handed = 0;
  unsigned m_width = 0;
  unsigned m_height = 0;
  void* m_multi = nullptr;      // the reader's CURLM, woken by Stop

  // The reader's thread only.
  std::string m_input;          // bytes received, not yet a whole part
  std::string m_boundary;       // "--" and the stream's boundary, learnt from its first line
  bool m_inBody = false;
  long long m_partLength = -1;  // Content-Length of the part being read, -1 when not given
  std::thread m_reader;
};
