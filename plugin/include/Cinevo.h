#pragma once
/*
 * Cinevo: the client's media player plugin over libvlc 3.
 *
 * The plugin is libCinevo.so in plugins/MediaPlayer/ beside the client. The client loads it
 * with dlopen and resolves the four exports below by name with dlsym; it never links it.
 * Objects cross the boundary only as pointers to the abstract interfaces declared here and
 * are created and destroyed only through the exports. The interfaces take standard-library
 * strings and vectors, so the client and the plugin must be built with the same compiler and
 * standard library.
 *
 * Two kinds of object:
 *  - a player (CAVPlayer) owns one libvlc instance and plays a list of files or locations,
 *    once or in a loop;
 *  - a media control (MediaCtrl) owns no playback: it attaches to a stream library that runs
 *    its own libvlc playback, and pauses, seeks, queries and switches items of it.
 *
 * Strings: paths, URLs and MRLs are UTF-8 and reach libvlc unchanged; the stream library path
 * is wide text (one wchar_t per code point). No call throws.
 *
 * The plugin writes no log file and keeps no settings. It prints one line tagged "[Cinevo]"
 * on standard error when a player's libvlc instance cannot be created.
 *
 * Video: the plugin opens no window of its own for a player given a window handle
 * (CAVPlayer::SetVideoWindow). The handle is the host's: the display window of a video
 * control (CPlayerWdg), which has a frame sink registered for it. libvlc decodes each picture
 * into the plugin's buffer as 32-bit RGB (one std::uint32_t per pixel, 0xffRRGGBB, at most
 * 1920 x 1080, larger videos scaled down keeping their shape), and the plugin hands it at once
 * to the host function
 *     extern "C" void LumoraDeliverFrame(std::uintptr_t window, const std::uint32_t* pixels,
 *                                        int width, int height, int pitchBytes);
 * on one of libvlc's threads; the pixels are valid only during the call. When no picture
 * follows (the player stops, replaces its list, or a list played once reaches its end) it
 * calls
 *     extern "C" void LumoraFramesIdle(std::uintptr_t window);
 * so that the control shows what is behind the video. The plugin finds both in the host
 * process by name (dlsym with RTLD_DEFAULT) and links nothing of the host; a host without them
 * gets no pictures, and the video is still decoded into the plugin's buffer rather than into a
 * window. Handles the host does not know are its to ignore.
 */
#include <cstdint>
#include <string>
#include <vector>

struct libvlc_instance_t;
struct libvlc_media_player_t;
struct libvlc_media_list_player_t;
struct libvlc_media_list_t;

#define CINEVO_EXPORT extern "C" __attribute__((visibility("default")))

/*
 * End-of-media listener, implemented by the caller and registered with
 * CAVPlayer::SetListener. The player does not own it.
 */
class MediaEvent {
public:
  virtual ~MediaEvent() = default;

  /*
   * Called each time the player's media reaches the end of an item, in both play modes.
   * \param code always 0
   * Runs on one of libvlc's threads, never on the thread that started playback. It must
   * return quickly and must not call back into the player (that would deadlock): hand the
   * notification to the listener's own thread instead.
   */
  virtual void OnMediaEnd(int code) = 0;
};

/*
 * A player with its own libvlc instance. Create with CreateMediaPlayer, destroy with
 * ReleaseMediaPlayer. Call its operations from one thread at a time.
 */
class CAVPlayer {
public:
  /* Stops playback and releases every libvlc object the player owns. */
  virtual ~CAVPlayer() = default;

  /*
   * Sets the end-of-media listener.
   * \param listener not owned; nullptr removes the listener
   * When this returns, the previous listener is not running and will not be called again,
   * so the caller may destroy it.
   */
  virtual void SetListener(MediaEvent* listener) = 0;

  /*
   * Plays the items in order and starts again from the first after the last, until Stop
   * or the next play call. Whatever was playing is stopped first.
   * \param items paths or locations, read only. An item that contains "//" is opened as a
   *        location (URL or MRL, e.g. "http://host/a.mp3", "file:///tmp/a.mp3"), any other as
   *        a local file path; relative paths are taken from the current folder. Empty items and
   *        items libvlc cannot turn into media are skipped.
   * \return true when at least one item was added to the new list; false also when the
   *         player has no libvlc instance (nothing is started then)
   */
  virtual bool PlayLoop(const std::vector<std::string>& items) = 0;

  /* As PlayLoop, but plays the list once. */
  virtual bool PlayOnce(const std::vector<std::string>& items) = 0;

  /*
   * Stops playback and releases the list; the libvlc instance stays.
   * \return always true, also when nothing was playing
   */
  virtual bool Stop() = 0;

  /* \return true while the current item is opening, buffering or playing; false when idle,
   *         paused, stopped, ended or failed */
  virtual bool IsPlaying() = 0;

  /*
   * Sets where the video of the next play call goes (see "Video" above); a list that plays
   * already keeps its output.
   * \param window the host's window handle; 0 (the default) gives no window: libvlc then
   *        chooses its own output for video, as a player without a window always did
   */
  virtual void SetVideoWindow(std::uintptr_t window) = 0;
};

/*
 * The engine objects a stream library publishes, in this order. The record is read only
 * during the stream callback; the handles themselves must stay valid until the library
 * publishes null.
 */
struct StreamHandles {
  libvlc_instance_t* instance;
  libvlc_media_player_t* mediaPlayer;
  libvlc_media_list_player_t* listPlayer;
  libvlc_media_list_t* mediaList;
};

/*
 * The stream callback the plugin hands to a stream library.
 * \param handles the library's four engine objects once its playback is set up; nullptr when
 *        they are about to become invalid
 * Any thread. The call waits until control calls that are using the previous handles have
 * finished, so once a call with nullptr returns the library may release its objects. For the
 * same reason it must not be made from inside a libvlc event of the published objects.
 */
extern "C" typedef void (*StreamCallback)(const StreamHandles* handles);

/*
 * The one export a stream library must have, named "SetStreamListen".
 * \param callback the stream callback; the library calls it as described above, now or later
 */
extern "C" typedef void (*SetStreamListenFn)(StreamCallback callback);

/*
 * A media control. All controls of one loaded plugin share one attachment: attaching through
 * one is seen by all, and destroying any of them detaches all. Every operation is a no-op with
 * a neutral result (false, zeros, empty text) while not ready. Any thread.
 */
class MediaCtrl {
public:
  /* Forgets the published handles and unloads the stream library, for every control. */
  virtual ~MediaCtrl() = default;

  /*
   * Loads a stream library and hands it the stream callback through its "SetStreamListen".
   * \param libraryPath path of the library; a name without "/" is searched like dlopen does
   * \return true on success; false when the path is empty or not valid text, a library is
   *         already attached, it cannot be loaded, or it lacks "SetStreamListen" (the library
   *         then stays loaded and counts as attached until the control is destroyed)
   */
  virtual bool AttachStream(const std::wstring& libraryPath) = 0;

  /* \return true while the library has published a media player and a list player */
  virtual bool IsReady() = 0;

  /* \return true when ready and the published media player is paused */
  virtual bool IsPaused() = 0;

  /* \param pause true pauses, false resumes the published media player */
  virtual void SetPause(bool pause) = 0;

  /*
   * Reads the progress of the published media player. Each pointer may be null.
   * \param currentSecond position in whole seconds, truncated; 0 when not ready or unknown
   * \param lengthSeconds length of the current item in whole seconds, truncated
   * \param videoWidth, videoHeight size of the video in pixels; 0 when the item has none
   */
  virtual void GetProgress(int* currentSecond, int* lengthSeconds, int* videoWidth, int* videoHeight) = 0;

  /* \param position fraction of the length, 0.0 to 1.0, to jump to */
  virtual void SetPosition(float position) = 0;

  /*
   * Plays a local file in the published list: the item with the same MRL when the list has
   * one, else the file appended as a new last item.
   * \param path NUL-terminated UTF-8 path, read only; nullptr returns false
   * \return true when an item was started
   */
  virtual bool PlayFile(const char* path) = 0;

  /*
   * \return the MRL of the published media player's current item, or "" when not ready or
   *         without an item. Never nullptr. The text is owned by the plugin, shared by all
   *         controls and valid until the next call of GetCurrentMrl on any control.
   */
  virtual const char* GetCurrentMrl() = 0;

  /*
   * Plays the first item of the published list whose MRL is exactly the given text.
   * \param mrl NUL-terminated MRL, read only; nullptr returns false
   * \return true when an item was started; false when none matches
   */
  virtual bool PlayMrl(const char* mrl) = 0;
};

/*
 * Creates a player. Its libvlc instance is created with the options "--no-osd",
 * "--disable-screensaver", "--ffmpeg-hw", "--no-video-title-show"; it gets no video window
 * until SetVideoWindow. When the instance cannot be created the player still exists, but every play call
 * returns false.
 * \return the player, owned by the caller until ReleaseMediaPlayer; nullptr only when memory
 *         runs out
 */
CINEVO_EXPORT CAVPlayer* CreateMediaPlayer();

/* Destroys a player made by CreateMediaPlayer. \param player may be nullptr (ignored) */
CINEVO_EXPORT void ReleaseMediaPlayer(CAVPlayer* player);

/*
 * Creates a media control.
 * \return the control, owned by the caller until ReleaseMediaCtrl; nullptr only when memory
 *         runs out
 */
CINEVO_EXPORT MediaCtrl* CreateMediaCtrl();

/* Destroys a control made by CreateMediaCtrl; detaches every control (see MediaCtrl).
 * \param control may be nullptr (ignored) */
CINEVO_EXPORT void ReleaseMediaCtrl(MediaCtrl* control);

/* The exports' types, for callers that resolve them with dlsym. */
typedef CAVPlayer* (*CreateMediaPlayerFn)();
typedef void (*ReleaseMediaPlayerFn)(CAVPlayer*);
typedef MediaCtrl* (*CreateMediaCtrlFn)();
typedef void (*ReleaseMediaCtrlFn)(MediaCtrl*);
