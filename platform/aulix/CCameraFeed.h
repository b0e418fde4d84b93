#pragma once
// A camera's multipart JPEG stream over HTTP, read as fast as it arrives on a thread of its
// own; the decoder is handed only the newest whole picture each time it asks for one. What a
// slow decoder had no time for is dropped here, never queued: it shows fewer pictures, not
// older ones.
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <utility>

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
  // Ends the reading; a decoder waiting for a picture is woken with none.
  void Stop();
  // Pictures received whole so far, and of them handed to the decoder.
  std::uint64_t Received() const;
  std::uint64_t Handed() const;
  // Whether the stream ended (or could not be read at all).
  bool Ended() const;

  // The stream's bytes as they come (the reader's thread; tests feed it directly).
  void Take(const char* data, std::size_t size);
  // The newest picture not handed out yet, waiting for one; false once the stream ended
  // with nothing newer or the feed stopped.
  bool Next(std::string& picture);

private:
  static std::size_t Arrived(char* data, std::size_t size, std::size_t count, void* self);
  void Run();
  bool TakePart();
  void Publish(std::string picture);
  void End();

  const std::string m_url;
  mutable std::mutex m_lock;
  std::condition_variable m_changed;
  std::string m_newest;         // the newest whole picture, not handed out yet
  bool m_ended = false;
  bool m_stop = false;
  std::uint64_t m_received = 0;
  std::uint64_t m_handed = 0;
  void* m_multi = nullptr;      // the reader's CURLM, woken by Stop

  // The reader's thread only.
  std::string m_input;          // bytes received, not yet a whole part
  std::string m_boundary;       // "--" and the stream's boundary, learnt from its first line
  bool m_inBody = false;
  long long m_partLength = -1;  // Content-Length of the part being read, -1 when not given
  std::thread m_reader;
};
