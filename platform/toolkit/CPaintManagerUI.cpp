/*
 * Runs the control tree of one window: it routes messages to controls, lays the tree out, paints
 * it, and keeps names, focus, timers, fonts and decoded pictures. MessageHandler is the entry;
 * filters see a message before the controls do. Handlers may delete controls, so calls into them
 * sit between EnterDispatch and LeaveDispatch, and m_reaped remembers what was removed in that
 * span. Layout is lazy: NeedUpdate sets a flag that UpdateLayout works off later. Pictures come
 * from a bounded cache, filled on this thread or by workers whose answers are matched by name and
 * generation.
 */
#include "CPaintManagerUI.h"

#include "CButtonUI.h"
#include "CControlUI.h"
#include "CLabelUI.h"
#include "CMarkupText.h"
#include "COptionUI.h"
#include "CRenderContext.h"
#include "CResourceStore.h"
#include "CWindowWnd.h"
#include "TextConv.h"
#include "UIAttr.h"
#include "UILog.h"
#include "WinApi.h"
#include "WinMessages.h"
#include "detail/CPictureDecoder.h"
#include "detail/DecodePicture.h"
#include "detail/LoadFontAliases.h"
#include "detail/PaintManagerImpl.h"

#include <QApplication>
#include <QFontDatabase>
#include <QCoreApplication>
#include <QCursor>
#include <QInputMethod>
#include <QPainter>
#include <QScreen>
#include <QWidget>

#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <mutex>
#include <unordered_set>

namespace {

constexpr QEvent::Type kNotifyEvent = static_cast<QEvent::Type>(QEvent::User + 101);
// The picture caches' bounds. Skin pictures, the page on show and the thumbnails in view fit
// many times over; what was not used for longest goes first.
constexpr std::size_t kMaxCachedPictures = 512;
// Counts decoded pixels, not file sizes: one picture of 4096x4096 at four bytes a pixel fills all
// 64 MiB.
constexpr std::size_t kMaxCachedPictureBytes = std::size_t{64} << 20;
constexpr std::size_t kMaxRememberedFailures = 512;
constexpr std::size_t kMaxFittedNames = 512;
// Never let go: a caller may hold pointers to the few pictures it has just asked for.
constexpr std::size_t kKeptRecentPictures = 16;

// Guards g_resourcePath alone; GetResourcePath hands out a copy, so no reader holds the lock while
// using it.
std::mutex g_resourceMutex;
bool g_openGL = false;
std::wstring g_resourcePath;

// Right and bottom are exclusive, so a point on the border of two adjoining rectangles belongs to
// one of them.
bool Contains(const RECT& rc, POINT pt) { return pt.x >= rc.left && pt.x < rc.right && pt.y >= rc.top && pt.y < rc.bottom; }

// Pictures of the skin folder, decoded once for the process: each box or dialog opened
// paints the same few, and decoding them again for each was a quarter of the processor
// time when boxes came often. GUI thread only; a file changed since is decoded afresh.
struct TSkinPicture {
  // State of the file when its decode was started; a different stamp later means a fresh decode.
  TFileStamp stamp;
  std::shared_future<QImage> image;
};
constexpr std::size_t kMaxSkinPictures = 1024;  // more than a skin holds; a guard, not a cache size

// Shares decodes between windows for paths under the resource folder only; other paths get a new
// decode at each call. The folder ends with a slash, so "/skin2/a.png" does not count as part of
// "/skin/".
std::shared_future<QImage> DecodeOnce(const std::wstring& path, const TFileStamp& stamp) {
  static auto* decoded = new std::unordered_map<std::wstring, TSkinPicture>;  // lives for the process
  std::wstring skins = CPaintManagerUI::GetResourcePath();
  if (skins.empty() || path.compare(0, skins.size(), skins) != 0)
    return CPictureDecoder::Instance().DecodeAhead(QString::fromStdWString(path));
  if (auto it = decoded->find(path); it != decoded->end() && it->second.stamp == stamp)
    return it->second.image;
  // Drops the whole table at once. Futures already handed out stay valid, since each copy shares
  // the result.
  if (decoded->size() >= kMaxSkinPictures)
    decoded->clear();
  std::shared_future<QImage> image = CPictureDecoder::Instance().DecodeAhead(QString::fromStdWString(path));
  (*decoded)[path] = TSkinPicture{stamp, image};
  return image;
}

}  // namespace

// ---- Qt side --------------------------------------------------------------------------

void CManagerObject::timerEvent(QTimerEvent* event) {
  // A timer killed in the meantime has no entry here and is ignored.
  auto it = timers.find(event->timerId());
  if (it == timers.end())
    return;
  // Copied, because the handler may kill this timer and so erase the entry `it` points to.
  TTimer timer = it->second;
  TEventUI ev;
  ev.Type = UIEVENT_TIMER;
  ev.pSender = timer.control;
  ev.dwTimestamp = GetTickCount();
  ev.wParam = timer.id;
  ev.ptMouse = m_owner.GetMousePos();
  m_owner.EnterDispatch();
  UIGuard("CPaintManagerUI::OnTimer", [&] { timer.control->Event(ev); });
  m_owner.LeaveDispatch();
}

void CManagerObject::customEvent(QEvent* event) {
  if (event->type() != kNotifyEvent)
    return;
  // Reset before the loop, so that a notification queued by a handler can post an event again.
  // This loop usually delivers that one too, and the later event then finds the queue empty.
  notifyPosted = false;
  while (!pendingNotify.empty()) {
    // Taken out of the queue before it is sent: a handler may remove controls, and ReapObjects
    // then erases entries from this queue.
    TNotifyUI msg = pendingNotify.front();
    pendingNotify.pop_front();
    m_owner.SendNotify(msg, false);
  }
}

int TQtFont::Advance(const QString& text) const {
  // Words and lines of labels; a long chat message is rarely measured twice. The table
  // holds some 100 KB of text a font at most.
  constexpr int kLongestRemembered = 256;
  constexpr int kMostCharacters = 48 * 1024;
  if (text.size() > kLongestRemembered)
    return metrics.horizontalAdvance(text);
  auto it = m_advances.constFind(text);
  if (it != m_advances.constEnd())
    return *it;
  // A full table is emptied at once instead of entry by entry. The limit is 49152 characters,
  // about 96 KB at two bytes each.
  if (m_rememberedCharacters + text.size() > kMostCharacters) {
    m_advances.clear();
    m_rememberedCharacters = 0;
  }
  int advance = metrics.horizontalAdvance(text);
  m_advances.insert(text, advance);
  m_rememberedCharacters += text.size();
  return advance;
}

const TQtFont& CPaintManagerUI::Impl::Font(const CPaintManagerUI& pm, int index, unsigned extraStyle) {
  // Indexes without a usable font are mapped first, so they share the default font's entry instead
  // of making copies of it.
  index = pm.FontInUse(index);
  // The low three bits hold the extra style, the rest the font: index 2 with style 1 gives (2 + 1)
  // * 8 + 1 = 25. Index -1, the application's font, takes keys 0 to 7.
  int key = (index + 1) * 8 + static_cast<int>(extraStyle & 7);
  auto it = fonts.find(key);
  if (it != fonts.end())
    return *it->second;
  QFont font = QGuiApplication::font();
  font.setPixelSize(12);
  if (const TFontInfo* info = pm.GetFontInfo(index)) {
    font.setFamily(QString::fromStdWString(info->family));
    font.setPixelSize(std::max(1, info->size));
    font.setBold(info->bold);
    font.setUnderline(info->underline);
    font.setItalic(info->italic);
  }
  if (extraStyle & kFontBold)
    font.setBold(true);
  if (extraStyle & kFontUnderline)
    font.setUnderline(true);
  if (extraStyle & kFontItalic)
    font.setItalic(true);
  auto& slot = fonts[key];
  // Held by pointer, so the returned reference survives later additions; it ends when SetFont
  // clears the table.
  slot = std::make_unique<TQtFont>(font);
  return *slot;
}

// A path that cannot be read gives the default stamp. A failed name without a file therefore keeps
// the same stamp until a file appears.
TFileStamp TFileStamp::Of(const std::wstring& path) {
  struct stat st {};
  if (::stat(WideToUtf8(path).c_str(), &st) != 0)
    return TFileStamp{};
  return TFileStamp{true, static_cast<long long>(st.st_size),
                    static_cast<long long>(st.st_mtim.tv_sec) * 1000000000LL + st.st_mtim.tv_nsec};
}

// True while the file is as it was when its decode failed. A changed stamp forgets the failure, so
// the caller goes on to try again.
bool CPaintManagerUI::Impl::StillFailed(const std::wstring& name, const TFileStamp& stamp) {
  const TFileStamp* failed = failedImages.Use(name);
  if (!failed)
    return false;
  if (*failed == stamp)
    return true;
  failedImages.Erase(name);
  return false;
}

// Adds a picture, then drops the oldest until both bounds hold or 16 are left. The 16 go before
// the byte bound: of 20 pictures of 8 MiB each, four go and 128 MiB stay. The new picture is never
// among those dropped, so the returned reference is good until a later change of the cache.
TCachedImage& CPaintManagerUI::Impl::KeepImage(const std::wstring& name, TCachedImage image) {
  TCachedImage& kept = images.Put(name, std::move(image));
  std::size_t bytes = ImageBytes();
  auto oldest = std::prev(images.end());
  while (images.Size() > kKeptRecentPictures && (images.Size() > kMaxCachedPictures || bytes > kMaxCachedPictureBytes)) {
    bytes -= static_cast<std::size_t>(oldest->second.image.sizeInBytes());
    oldest = std::prev(images.Erase(oldest));
  }
  return kept;
}

// Added up anew at each call, so no running total has to follow each change. Decodes still waiting
// in `prefetched` are not counted.
std::size_t CPaintManagerUI::Impl::ImageBytes() {
  std::size_t bytes = 0;
  for (const auto& entry : images)
    bytes += static_cast<std::size_t>(entry.second.image.sizeInBytes());
  return bytes;
}

void CPaintManagerUI::Impl::KeepFailure(const std::wstring& name, const TFileStamp& stamp) {
  failedImages.Put(name, stamp);
  // One forgotten is tried once more when next asked for.
  while (failedImages.Size() > kMaxRememberedFailures)
    failedImages.Erase(std::prev(failedImages.end()));
}

// Finds or creates the entry of a name and trims old ones on the way. An entry holds the wanted
// size and who waits, while the picture itself is in `images`.
TFittedImage& CPaintManagerUI::Impl::Fitted(const std::wstring& name) {
  TFittedImage& entry = fitted[name];
  // Only a name with no decode under way, nobody waiting and no picture kept goes: one whose
  // picture is kept must still be decoded off this thread when it is let go and shown again.
  std::size_t older = fitted.Size() > kKeptRecentPictures ? fitted.Size() - kKeptRecentPictures : 0;
  // Walks from the oldest end. `older` limits the steps so that the newest 16 are not reached:
  // with 520 names it allows 504 steps, and the walk stops early once 512 are left. Entries that
  // must stay are stepped over, so the table may remain above its bound.
  for (auto it = fitted.end(); older > 0 && fitted.Size() > kMaxFittedNames; --older) {
    --it;
    if (it->second.Idle() && !images.Contains(it->first))
      it = fitted.Erase(it);
  }
  return entry;
}

// Looks in the cache, then at a decode started ahead, the remembered failures, the fitted names,
// the double-resolution variant, the file and last the archive. Null means there is nothing to
// draw now: the picture failed, or a worker is decoding it and a repaint follows.
const TCachedImage* CPaintManagerUI::Impl::Image(const std::wstring& name) {
  if (name.empty())
    return nullptr;
  if (TCachedImage* cached = images.Use(name))
    return cached;
  std::wstring path = CPaintManagerUI::ResolvePath(name);
  // Taken before decoding, so a file replaced meanwhile differs from the stamp stored with a
  // failure and gets another try.
  TFileStamp stamp = TFileStamp::Of(path);
  if (auto ahead = prefetched.find(name); ahead != prefetched.end()) {
    // Waits if the worker is not done yet. A failed result is dropped, and the ordinary path below
    // then tries, logs and remembers it.
    QImage image = ahead->second.get();
    prefetched.erase(ahead);
    if (!image.isNull())
      return &KeepImage(name, TCachedImage{image, TImageInfo{image.width(), image.height()}});
  }
  if (StillFailed(name, stamp))
    return nullptr;
  // A name once asked for through LoadImageFitted is not decoded on this thread, even after its
  // picture left the cache.
  if (fitted.Contains(name)) {
    DecodeFitted(name);
    return nullptr;
  }
  if (const TCachedImage* sharp = DoubleResolutionImage(name))
    return sharp;
  QImage image = DecodePictureFile(QString::fromStdWString(path));
  std::string packed;
  if (image.isNull() && CResourceStore::ReadFromArchive(name, packed))
    image = DecodePictureBytes(packed);
  if (image.isNull()) {
    KeepFailure(name, stamp);
    UILog(2, "CPaintManagerUI::GetImageEx", "load failed: %s", WideToUtf8(path).c_str());
    return nullptr;
  }
  TImageInfo info{image.width(), image.height()};
  return &KeepImage(name, TCachedImage{std::move(image), info});
}

const TCachedImage* CPaintManagerUI::Impl::DoubleResolutionImage(const std::wstring& name) {
  // Any screen above 1 gets the sharp variant: a window may move there, and scaling
  // down on a plain screen stays clean.
  if (qApp->devicePixelRatio() <= 1.0)
    return nullptr;
  std::size_t dot = name.rfind(L'.');
  std::size_t slash = name.find_last_of(L"/\\");
  if (dot == std::wstring::npos || (slash != std::wstring::npos && dot < slash))
    return nullptr;
  std::wstring variant = name.substr(0, dot) + L"@2x" + name.substr(dot);
  QImage image = DecodePictureFile(QString::fromStdWString(CPaintManagerUI::ResolvePath(variant)));
  std::string packed;
  if (image.isNull() && CResourceStore::ReadFromArchive(variant, packed))
    image = DecodePictureBytes(packed);
  if (image.isNull())
    return nullptr;
  // Layout sees half the variant's pixels: a file of 64x64 reports 32x32, the size of the plain
  // picture.
  TImageInfo info{image.width() / 2, image.height() / 2};
  // Kept at the highest ratio of this system's screens, not at twice: as sharp there, and on
  // a screen of 1.04 (a 100 dpi monitor) a quarter of the memory. Whiteboard-sized pictures
  // are megabytes each at twice.
  double ratio = std::min(2.0, qApp->devicePixelRatio());
  // At a ratio of 1.5 a picture reported as 32x32 is kept with 48x48 pixels.
  if (ratio < 2.0)
    image = image.scaled(static_cast<int>(std::ceil(info.width * ratio)), static_cast<int>(std::ceil(info.height * ratio)),
                         Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
  // Makes Qt draw the picture at its logical size; without it the extra pixels would make it
  // larger on the screen.
  image.setDevicePixelRatio(ratio);
  return &KeepImage(name, TCachedImage{std::move(image), info, 2});
}

void CPaintManagerUI::Impl::DecodeFitted(const std::wstring& name) {
  TFittedImage& entry = Fitted(name);
  // One decode per name at a time; whoever asks meanwhile is served by its result.
  if (entry.inFlight)
    return;
  entry.inFlight = true;
  // Numbers grow over all names and start above 0, so an answer can be told from that of a later
  // decode and from an entry reset to 0.
  int generation = entry.generation = ++lastGeneration;
  QString path = QString::fromStdWString(CPaintManagerUI::ResolvePath(name));
  CPictureDecoder::Instance().Decode(this, path, entry.fit, [this, name, generation](const QImage& image, QSize natural) {
    FittedArrived(name, generation, image, natural);
  });
}

void CPaintManagerUI::Impl::FittedArrived(const std::wstring& name, int generation, const QImage& image, QSize natural) {
  TFittedImage* entry = fitted.Peek(name);
  // The entry may have been trimmed, or RemoveImage or a newer decode may have changed its
  // generation; this answer is then out of date and is dropped.
  if (!entry || entry->generation != generation)
    return;
  entry->inFlight = false;
  // Moved out before anything is called: a callback may ask for the same name again or remove it,
  // which changes this list.
  std::vector<std::function<void(bool)>> waiting = std::move(entry->waiting);
  entry->waiting.clear();
  bool ok = !image.isNull();
  if (ok) {
    // The info holds the file's natural size although the image may be decoded smaller, so layout
    // does not depend on the fit.
    KeepImage(name, TCachedImage{image, TImageInfo{natural.width(), natural.height()}});
  } else {
    std::wstring path = CPaintManagerUI::ResolvePath(name);
    KeepFailure(name, TFileStamp::Of(path));
    UILog(2, "CPaintManagerUI::LoadImageFitted", "load failed: %s", WideToUtf8(path).c_str());
  }
  // Whoever waits repaints what shows it; a picture nobody waits for was asked for by a paint.
  if (waiting.empty())
    owner.Invalidate(RECT{0, 0, owner.GetClientSize().cx, owner.GetClientSize().cy});
  for (auto& done : waiting)
    UIGuard("CPaintManagerUI::LoadImageFitted", [&] { done(ok); });
}

// Starts decodes for what the first paint of visible controls shows: backgrounds and the normal
// pictures of buttons. Hot, pressed and other states load when they are first drawn.
void CPaintManagerUI::Impl::PrefetchRestingImages(CControlUI* root) {
  std::vector<std::wstring> names;
  root->ForEach([&names](CControlUI* c) {
    if (!c->IsVisible())
      return;
    names.push_back(uiattr::ToImageSpec(c->GetBkImage()).file);
    if (auto* button = dynamic_cast<CButtonUI*>(c))
      names.push_back(button->GetNormalImage());
  });
  for (const std::wstring& name : names)
    DecodeAhead(name);
}

void CPaintManagerUI::Impl::DecodeAhead(const std::wstring& name) {
  // A scaling screen paints the double-resolution variants, which load when painted.
  if (qApp->devicePixelRatio() > 1.0)
    return;
  // Skips what is loaded, under way, fitted or known to have failed; a changed file is noticed by
  // Image, not here.
  if (name.empty() || images.Contains(name) || prefetched.count(name) || fitted.Contains(name) ||
      failedImages.Contains(name))
    return;
  // Packed skin pictures (no file of their own) load as before, when painted.
  std::wstring path = CPaintManagerUI::ResolvePath(name);
  if (TFileStamp stamp = TFileStamp::Of(path); stamp.exists)
    prefetched.emplace(name, DecodeOnce(path, stamp));
}

// ---- application and resources --------------------------------------------------------

void CPaintManagerUI::EnsureApplication() {
  LoadFontAliases();
  if (QCoreApplication::instance())
    return;
  // No control draws with OpenGL, and on X11 Qt's GLX integration alone loads the GL
  // driver stack (some 44 MB of LLVM with Mesa's software renderer); on Wayland its EGL
  // buffer integration does the same for every window, which needs only shared memory. An
  // integration that does not exist leaves none loaded (Qt says so once on standard error).
  // A setting from the environment still wins.
  if (!g_openGL && !qEnvironmentVariableIsSet("QT_XCB_GL_INTEGRATION"))
    qputenv("QT_XCB_GL_INTEGRATION", "none");
  if (!g_openGL && !qEnvironmentVariableIsSet("QT_WAYLAND_CLIENT_BUFFER_INTEGRATION"))
    qputenv("QT_WAYLAND_CLIENT_BUFFER_INTEGRATION", "none");
  // Layout stays in logical pixels and Qt scales to the screen (Xft.dpi, the screen's
  // density, QT_SCALE_FACTOR). A fractional scale is kept as the desktop gives it (150 %
  // stays 1.5) unless QT_SCALE_FACTOR_ROUNDING_POLICY asks otherwise.
  // The offscreen platform has no desktop to follow, only a made-up 100 dpi screen: there
  // QT_SCALE_FACTOR alone scales.
  if (!qgetenv("QT_QPA_PLATFORM").startsWith("offscreen"))
    QCoreApplication::setAttribute(Qt::AA_EnableHighDpiScaling);
  QCoreApplication::setAttribute(Qt::AA_UseHighDpiPixmaps);
  // Like the scaling attribute above, the policy takes effect only if it is set before the
  // QApplication is built.
  if (!qEnvironmentVariableIsSet("QT_SCALE_FACTOR_ROUNDING_POLICY"))
    QGuiApplication::setHighDpiScaleFactorRoundingPolicy(Qt::HighDpiScaleFactorRoundingPolicy::PassThrough);
  // QApplication keeps references to argc and argv for as long as it lives, so they cannot be
  // locals on the stack.
  static int argc = 1;
  static char name[] = "lumora";
  static char* argv[] = {name, nullptr};
  new QApplication(argc, argv);  // lives for the process, like the application of a program
  // Qt's font list (a few milliseconds) is built here rather than inside the first window
  // message that draws text. Not on a worker: glibc's getenv, which Qt and fontconfig call
  // there, is unsafe beside a setenv on this thread.
  QFontDatabase().families();
  // Likewise the picture workers and Qt's list of picture plugins they set up, which the
  // first window's creation paid for (about a millisecond).
  CPictureDecoder::Instance();
}

// EnsureApplication reads the flag when it creates the application, so a call after that changes
// nothing.
void CPaintManagerUI::SetOpenGLEnabled(bool enabled) { g_openGL = enabled; }

int CPaintManagerUI::MessageLoop() {
  EnsureApplication();
  return QApplication::exec();
}

void CPaintManagerUI::Term() {
  // Carries out deleteLater requests still pending, which no event loop would handle once
  // MessageLoop has returned.
  if (QCoreApplication::instance())
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

void PostQuitMessage(int exitCode) {
  // Queued rather than called directly: exit has no effect on a loop that has not started, and
  // this way the call waits for it. It also lets other threads ask for the end.
  if (QCoreApplication* app = QCoreApplication::instance())
    QMetaObject::invokeMethod(app, [exitCode] { QCoreApplication::exit(exitCode); }, Qt::QueuedConnection);
}

POINT GetCursorPos() {
  QPoint p = QCursor::pos();
  return POINT{p.x(), p.y()};
}

RECT GetDesktopRect() {
  CPaintManagerUI::EnsureApplication();
  QScreen* screen = QGuiApplication::primaryScreen();
  if (!screen)
    return RECT{0, 0, 1024, 768};
  // The whole primary screen, with any panels or docks, not just the part free for windows.
  QRect g = screen->geometry();
  return RECT{g.left(), g.top(), g.left() + g.width(), g.top() + g.height()};
}

void CPaintManagerUI::SetResourcePath(const std::wstring& path) {
  std::lock_guard lock(g_resourceMutex);
  g_resourcePath = path;
  // The closing slash lets ResolvePath simply join the two parts. An empty path stays empty, and
  // names then resolve against the working directory.
  if (!g_resourcePath.empty() && g_resourcePath.back() != L'/')
    g_resourcePath += L'/';
}

std::wstring CPaintManagerUI::GetResourcePath() {
  std::lock_guard lock(g_resourceMutex);
  return g_resourcePath;
}

// With the folder "/skin/", the name "img\a.png" becomes "/skin/img/a.png". A name that starts
// with a slash is returned unchanged, and an empty one gives the folder itself.
std::wstring CPaintManagerUI::ResolvePath(const std::wstring& name) {
  if (!name.empty() && name.front() == L'/')
    return name;
  std::wstring relative = name;
  std::replace(relative.begin(), relative.end(), L'\\', L'/');
  return GetResourcePath() + relative;
}

// ---- tree ------------------------------------------------------------------------------

CPaintManagerUI::CPaintManagerUI() : m_impl(std::make_unique<Impl>(*this)) {}

CPaintManagerUI::~CPaintManagerUI() {
  // Comes first because the callbacks of running decodes point into m_impl, which is about to go.
  CPictureDecoder::Instance().Cancel(m_impl.get());
  // A window closed at once (then, often, the program) leaves no decode running.
  CPictureDecoder::Instance().WaitForDone();
  for (auto& [qtId, timer] : m_impl->object.timers)
    m_impl->object.killTimer(qtId);
  m_impl->object.timers.clear();
  // Released here, while all members still exist: controls on their way out may call ReapObjects,
  // which uses the names, the timers and the queue.
  m_pRoot.reset();
}

void CPaintManagerUI::Init(CWindowWnd* window) { m_pWindow = window; }

HWND CPaintManagerUI::GetPaintWindow() const { return m_pWindow ? m_pWindow->GetHWND() : nullptr; }

// Takes ownership of `root` and deletes the tree shown before. Null is refused and leaves the
// present tree in place.
bool CPaintManagerUI::AttachDialog(CControlUI* root) {
  if (!root)
    return false;
  m_pRoot.reset(root);
  m_pFocus = m_pHot = m_pCaptured = nullptr;
  root->SetManager(this, nullptr, true);
  // Makes the next UpdateLayout send "windowinit" for the new tree.
  m_bFirstLayout = true;
  NeedUpdate();
  return true;
}

void CPaintManagerUI::InitControl(CControlUI* control) {
  // The names of the whole subtree are entered before any Init runs, so a control's DoInit can
  // find the others by name whatever their order. Several controls may share one name; FindControl
  // then returns one of them.
  control->ForEach([this](CControlUI* c) {
    if (!c->GetName().empty())
      m_names.emplace(c->GetName(), c);
  });
  control->ForEach([](CControlUI* c) { UIGuard("CControlUI::DoInit", [c] { c->Init(); }); });
  AccessibleNotify(control, AccessibleChange::Created);
}

// Removes only this control's entry, leaving others of the same name. An empty new name just takes
// the control out, as ReapObjects does.
void CPaintManagerUI::RenameControl(CControlUI* control, const std::wstring& oldName, const std::wstring& newName) {
  auto range = m_names.equal_range(oldName);
  for (auto it = range.first; it != range.second; ++it) {
    if (it->second == control) {
      m_names.erase(it);
      break;
    }
  }
  if (!newName.empty())
    m_names.emplace(newName, control);
}

// Compares addresses and does not follow the pointer, so it may be asked about a control that is
// already deleted. The answer means something only while the dispatch in which the control went is
// open.
bool CPaintManagerUI::WasReaped(const CControlUI* control) const {
  return std::find(m_reaped.begin(), m_reaped.end(), control) != m_reaped.end();
}

// Clears the manager's references to a control that is going away. It must run while the control
// is still whole, since it reads the name.
void CPaintManagerUI::ReapObjects(CControlUI* control) {
  // Outside a dispatch nobody on the stack can be holding the pointer for a later check, and no
  // LeaveDispatch is due to empty the list.
  if (m_nDispatchDepth > 0)
    m_reaped.push_back(control);
  if (m_pFocus == control)
    m_pFocus = nullptr;
  if (m_pHot == control)
    m_pHot = nullptr;
  if (m_pCaptured == control)
    m_pCaptured = nullptr;
  if (!control->GetName().empty())
    RenameControl(control, control->GetName(), L"");
  KillTimers(control);
  AccessibleForget(control);
  // Drops queued notifications of this sender, which customEvent would otherwise deliver with a
  // dead pointer.
  auto& pending = m_impl->object.pendingNotify;
  pending.erase(std::remove_if(pending.begin(), pending.end(), [control](const TNotifyUI& n) { return n.pSender == control; }),
                pending.end());
}

CControlUI* CPaintManagerUI::FindControl(const std::wstring& name) const {
  auto it = m_names.find(name);
  return it == m_names.end() ? nullptr : it->second;
}

CControlUI* CPaintManagerUI::FindControl(POINT pt) const { return m_pRoot ? m_pRoot->FindControlAt(pt) : nullptr; }

// ---- notifications and filters ---------------------------------------------------------

bool CPaintManagerUI::AddNotifier(INotifyUI* notifier) {
  // Refuses duplicates, so a listener gets each message once and one RemoveNotifier is enough.
  if (!notifier || std::find(m_notifiers.begin(), m_notifiers.end(), notifier) != m_notifiers.end())
    return false;
  m_notifiers.push_back(notifier);
  return true;
}

bool CPaintManagerUI::RemoveNotifier(INotifyUI* notifier) {
  auto it = std::find(m_notifiers.begin(), m_notifiers.end(), notifier);
  if (it == m_notifiers.end())
    return false;
  m_notifiers.erase(it);
  return true;
}

void CPaintManagerUI::SendNotify(TNotifyUI& msg, bool async) {
  // Filled in here for each message; a queued one comes through again at delivery and then gets
  // the position and time of that moment.
  msg.ptMouse = m_ptMouse;
  msg.dwTimestamp = GetTickCount();
  if (msg.sType == L"textchanged")
    AccessibleNotify(msg.pSender, AccessibleChange::Text);
  if (async) {
    m_impl->object.pendingNotify.push_back(msg);
    // One event serves the whole queue, however many notifications are added before it arrives.
    if (!m_impl->object.notifyPosted) {
      m_impl->object.notifyPosted = true;
      QCoreApplication::postEvent(&m_impl->object, new QEvent(kNotifyEvent));
    }
    return;
  }
  EnterDispatch();
  bool go = true;
  // The sender's own OnNotify goes first, and when it returns false the notifiers are not told.
  if (msg.pSender)
    UIGuard("CControlUI::OnNotify", [&] { go = msg.pSender->OnNotify(msg); });
  // A copy, so that handlers may add or remove notifiers while it is walked; one added now first
  // hears the next message.
  std::vector<INotifyUI*> notifiers = go ? m_notifiers : std::vector<INotifyUI*>();
  for (INotifyUI* notifier : notifiers) {
    // A sender removed by an earlier handler must not reach the later ones.
    if (msg.pSender && WasReaped(msg.pSender))
      break;
    // Removed by an earlier handler and perhaps deleted, so it must not be called.
    if (std::find(m_notifiers.begin(), m_notifiers.end(), notifier) == m_notifiers.end())
      continue;
    UIGuard("INotifyUI::Notify", [&] { notifier->Notify(msg); });
  }
  LeaveDispatch();
}

void CPaintManagerUI::SendNotify(CControlUI* sender, const std::wstring& type, WPARAM wParam, LPARAM lParam,
                                 bool async) {
  TNotifyUI msg;
  msg.sType = type;
  msg.pSender = sender;
  msg.wParam = wParam;
  msg.lParam = lParam;
  SendNotify(msg, async);
}

bool CPaintManagerUI::AddMessageFilter(IMessageFilterUI* filter) {
  if (!filter || std::find(m_filters.begin(), m_filters.end(), filter) != m_filters.end())
    return false;
  m_filters.push_back(filter);
  return true;
}

bool CPaintManagerUI::RemoveMessageFilter(IMessageFilterUI* filter) {
  auto it = std::find(m_filters.begin(), m_filters.end(), filter);
  if (it == m_filters.end())
    return false;
  m_filters.erase(it);
  return true;
}

bool CPaintManagerUI::MessageHandler(UINT uMsg, WPARAM wParam, LPARAM lParam, LRESULT& result) {
  // Copied and checked again for the same reason as the notifiers in SendNotify. The first filter
  // that reports the message handled ends the search.
  std::vector<IMessageFilterUI*> filters = m_filters;
  for (IMessageFilterUI* filter : filters) {
    if (std::find(m_filters.begin(), m_filters.end(), filter) == m_filters.end())
      continue;
    bool handled = false;
    LRESULT r = 0;
    UIGuard("IMessageFilterUI::MessageHandler", [&] { r = filter->MessageHandler(uMsg, wParam, lParam, handled); });
    if (handled) {
      result = r;
      return true;
    }
  }
  switch (uMsg) {
    case WM_PAINT:
      // Both parameters carry pointers, the render context and the rectangle to paint; if either
      // is null the message counts as handled without painting.
      if (wParam && lParam)
        Paint(*reinterpret_cast<CRenderContext*>(wParam), *reinterpret_cast<const RECT*>(lParam));
      return true;
    case WM_SIZE:
      SetClientSize(SIZE{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
      // Reported as not handled, so the caller can go on with its own treatment of the new size.
      return false;
    case WM_MOUSEMOVE:
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
    case WM_LBUTTONDBLCLK:
    case WM_RBUTTONDOWN:
    case WM_MOUSEWHEEL:
    case WM_MOUSELEAVE:
      return HandleMouse(uMsg, wParam, lParam);
    case WM_KEYDOWN:
    case WM_KEYUP:
    case WM_CHAR:
      return HandleKey(uMsg, wParam, lParam);
    // Posted by OpenFontsAhead: wParam is the font index, lParam the step or a number of glyphs.
    case WM_UI_OPENFONT:
      OpenFont(static_cast<int>(wParam), static_cast<int>(lParam));
      return true;
    default:
      return false;
  }
}

// ---- input -----------------------------------------------------------------------------

void CPaintManagerUI::DispatchEvent(CControlUI* control, int type, POINT pt, unsigned keyState, WPARAM wParam,
                                    LPARAM lParam, wchar_t key) {
  // Null is allowed on purpose: SetHot passes it when the pointer comes from or goes to no
  // control.
  if (!control)
    return;
  TEventUI ev;
  ev.Type = type;
  ev.pSender = control;
  ev.dwTimestamp = GetTickCount();
  ev.ptMouse = pt;
  ev.wKeyState = keyState;
  ev.wParam = wParam;
  ev.lParam = lParam;
  ev.chKey = key;
  EnterDispatch();
  UIGuard("CControlUI::DoEvent", [&] { control->Event(ev); });
  LeaveDispatch();
}

void CPaintManagerUI::EnterDispatch() { ++m_nDispatchDepth; }

void CPaintManagerUI::LeaveDispatch() {
  // Dispatches nest, as when a click moves the focus. The list lasts until the outermost one ends,
  // so that outer callers can still ask WasReaped.
  if (--m_nDispatchDepth == 0)
    m_reaped.clear();
}

void CPaintManagerUI::SetHot(CControlUI* control, POINT pt, unsigned keyState) {
  if (control == m_pHot)
    return;
  CControlUI* old = m_pHot;
  // Set before the leave event, so that ReapObjects can clear it if the handler removes the new
  // control.
  m_pHot = control;
  DispatchEvent(old, UIEVENT_MOUSELEAVE, pt, keyState);
  // The leave handler may have removed the new control; the reaper then cleared m_pHot.
  if (m_pHot == control)
    DispatchEvent(control, UIEVENT_MOUSEENTER, pt, keyState);
}

bool CPaintManagerUI::HandleMouse(UINT uMsg, WPARAM wParam, LPARAM lParam) {
  POINT pt{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
  unsigned keys = static_cast<unsigned>(wParam & 0xFFFF);
  if (uMsg == WM_MOUSELEAVE) {
    // While a button is held the pressed control stays hot, even with the pointer outside the
    // window.
    if (!m_pCaptured)
      SetHot(nullptr, m_ptMouse, keys);
    return false;
  }
  m_ptMouse = pt;
  // Brings positions up to date before the hit test, or the point would be compared with an old
  // layout.
  UpdateLayout();
  CControlUI* hit = FindControl(pt);
  switch (uMsg) {
    case WM_MOUSEMOVE:
      // The pressed control gets every move until release; the hot control and the cursor stay as
      // they are.
      if (m_pCaptured) {
        DispatchEvent(m_pCaptured, UIEVENT_MOUSEMOVE, pt, keys);
        return true;
      }
      SetHot(hit, pt, keys);
      if (m_pHot)
        DispatchEvent(m_pHot, UIEVENT_MOUSEMOVE, pt, keys);
      // Back to the arrow first, so a control that ignores the next event does not keep its
      // neighbour's cursor.
      SetCursor(static_cast<int>(CWindowWnd::Cursor::Arrow));
      if (m_pHot)
        DispatchEvent(m_pHot, UIEVENT_SETCURSOR, pt, keys);
      return hit != nullptr;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
      if (!hit || !hit->IsEnabled())
        return false;
      // A press may come without a move before it, so the hot state is set here too.
      SetHot(hit, pt, keys);
      ShowFocusRing(false);
      if (hit->IsKeyboardEnabled())
        SetFocus(hit);
      m_pCaptured = hit;
      DispatchEvent(hit, uMsg == WM_LBUTTONDOWN ? UIEVENT_BUTTONDOWN : UIEVENT_DBLCLICK, pt, keys);
      return true;
    case WM_LBUTTONUP: {
      // The release goes to the control that was pressed, wherever the pointer is now: pressed on
      // A and let go over B, A gets it. Capture ends before the event, so the handler already sees
      // the pointer free.
      CControlUI* target = m_pCaptured ? m_pCaptured : hit;
      m_pCaptured = nullptr;
      if (!target)
        return false;
      DispatchEvent(target, UIEVENT_BUTTONUP, pt, keys);
      return true;
    }
    case WM_RBUTTONDOWN:
      if (!hit || !hit->IsEnabled())
        return false;
      DispatchEvent(hit, UIEVENT_RBUTTONDOWN, pt, keys);
      // Tests the point again because the handler may have removed the control. `hit` is only
      // compared here, and it is used only if it is still found under the pointer.
      if (m_pRoot && FindControl(pt) == hit)
        DispatchEvent(hit, UIEVENT_CONTEXTMENU, pt, keys);
      return true;
    case WM_MOUSEWHEEL:
      if (!hit)
        return false;
      // wParam's high word is the signed wheel delta, positive away from the user.
      DispatchEvent(hit, UIEVENT_SCROLLWHEEL, pt, keys, static_cast<WPARAM>(static_cast<short>((wParam >> 16) & 0xFFFF)));
      return true;
    default:
      return false;
  }
}

void CPaintManagerUI::SetCursor(int shape) {
  if (m_pWindow)
    m_pWindow->SetCursor(static_cast<CWindowWnd::Cursor>(shape));
}

bool CPaintManagerUI::MoveFocus(bool backwards) {
  if (!m_pRoot)
    return false;
  UpdateLayout();
  std::vector<CControlUI*> stops;
  m_pRoot->ForEach([&](CControlUI* c) {
    // A control laid out to nothing (a collapsed panel) is not there for the eye either.
    if (c->IsTabStop() && c->GetWidth() > 0 && c->GetHeight() > 0)
      stops.push_back(c);
  });
  if (stops.empty())
    return false;
  // With five stops, going back from the first gives (0 + 4) % 5 = 4 and going on from the last
  // gives 5 % 5 = 0. Without a focused stop the walk begins at the first, or at the last when
  // going backwards.
  auto at = std::find(stops.begin(), stops.end(), m_pFocus);
  size_t index = at == stops.end() ? (backwards ? stops.size() - 1 : 0)
                 : backwards         ? (at - stops.begin() + stops.size() - 1) % stops.size()
                                     : (at - stops.begin() + 1) % stops.size();
  SetKeyboardFocus(stops[index]);
  return true;
}

RECT CPaintManagerUI::FocusRing(const CControlUI* control) {
  // Around the control with a pixel of background between: a ring on the control's edge
  // vanishes on a button of the ring's colour.
  const RECT& rc = control->GetPos();
  return RECT{rc.left - 3, rc.top - 3, rc.right + 3, rc.bottom + 3};
}

void CPaintManagerUI::ShowFocusRing(bool show) {
  // Repaints the ring's surroundings both when it appears and when it goes; if it was hidden and
  // stays hidden, nothing is drawn.
  if (m_pFocus && (show || m_bFocusVisible))
    Invalidate(FocusRing(m_pFocus));
  m_bFocusVisible = show;
}

void CPaintManagerUI::SetKeyboardFocus(CControlUI* control) {
  // Set before SetFocus so that the old control's ring area is repainted. ShowFocusRing afterwards
  // covers the new control, and also the case where the focus does not move and SetFocus returns
  // at once.
  m_bFocusVisible = true;
  SetFocus(control);
  ShowFocusRing(true);
}

// Moves focus and selection together through the options of the focused one's group. False means
// the key was not used here, so HandleKey passes it on to the focused control.
bool CPaintManagerUI::MoveInGroup(int step) {
  auto* option = dynamic_cast<COptionUI*>(m_pFocus);
  if (!option || option->GetGroup().empty())
    return false;
  std::vector<COptionUI*> group;
  m_pRoot->ForEach([&](CControlUI* c) {
    auto* other = dynamic_cast<COptionUI*>(c);
    if (other && other->GetGroup() == option->GetGroup() && other->IsTabStop())
      group.push_back(other);
  });
  auto at = std::find(group.begin(), group.end(), option);
  if (at == group.end())
    return false;
  int count = static_cast<int>(group.size());
  // Adding the count keeps the number from going negative: in a group of three, step -1 from the
  // first gives (0 - 1 + 3) % 3 = 2.
  COptionUI* next = group[static_cast<size_t>(((at - group.begin()) + step + count) % count)];
  SetKeyboardFocus(next);
  next->Activate();
  return true;
}

bool CPaintManagerUI::HandleKey(UINT uMsg, WPARAM wParam, LPARAM lParam) {
  // Tab is taken before the focused control sees it, so a control cannot use it as input.
  if (uMsg == WM_KEYDOWN && wParam == VK_TAB)
    return MoveFocus((lParam & MK_SHIFT) != 0);
  if (uMsg == WM_KEYDOWN && (wParam == VK_LEFT || wParam == VK_UP || wParam == VK_RIGHT || wParam == VK_DOWN) &&
      MoveInGroup(wParam == VK_LEFT || wParam == VK_UP ? -1 : 1))
    return true;
  if (!m_pFocus || !m_pFocus->IsActive())
    return false;
  int type = uMsg == WM_KEYDOWN ? UIEVENT_KEYDOWN : uMsg == WM_KEYUP ? UIEVENT_KEYUP : UIEVENT_CHAR;
  // Characters carry no key state; key messages have it in the low word of lParam.
  unsigned keyState = type == UIEVENT_CHAR ? 0 : static_cast<unsigned>(lParam & 0xFFFF);
  DispatchEvent(m_pFocus, type, m_ptMouse, keyState, wParam, lParam, static_cast<wchar_t>(wParam));
  return true;
}

// Tells whether a press at this spot has no control to serve. Disabled controls count as passive;
// class names are compared exactly, so a subclass that reports its own name does not.
bool CPaintManagerUI::IsPassive(const CControlUI* hit) {
  if (!hit || !hit->IsEnabled())
    return true;
  static const wchar_t* kPassive[] = {L"Control", L"Container", L"VerticalLayout", L"HorizontalLayout",
                                      L"TileLayout", L"TabLayout", L"Label", L"Text", L"Progress"};
  std::wstring cls = hit->GetClass();
  return std::any_of(std::begin(kPassive), std::end(kPassive), [&](const wchar_t* c) { return cls == c; });
}

bool CPaintManagerUI::InCaption(POINT pt, CControlUI* hit) const {
  if (m_rcCaption.bottom <= m_rcCaption.top)
    return false;
  // m_rcCaption.right is a distance from the right edge, not a coordinate: in a client area 800
  // wide, 100 ends the caption at x = 700.
  RECT caption{m_rcCaption.left, m_rcCaption.top, m_szClient.cx - m_rcCaption.right, m_rcCaption.bottom};
  return Contains(caption, pt) && IsPassive(hit);
}

bool CPaintManagerUI::IsPassivePoint(POINT pt) const { return IsPassive(FindControl(pt)); }

bool CPaintManagerUI::IsCaptionPoint(POINT pt) const { return InCaption(pt, FindControl(pt)); }

void CPaintManagerUI::SetFocus(CControlUI* control) {
  if (control == m_pFocus)
    return;
  CControlUI* old = m_pFocus;
  if (old && m_bFocusVisible)
    Invalidate(FocusRing(old));
  // Cleared before the old control is told, so during its "killfocus" nothing has the focus.
  m_pFocus = nullptr;
  if (old) {
    DispatchEvent(old, UIEVENT_KILLFOCUS, m_ptMouse, 0);
    SendNotify(old, L"killfocus");
  }
  // An inactive control is not focused, but the old one has lost the focus by then, so the window
  // is left without any.
  if (!control || !control->IsActive()) {
    UpdateInputMethod(nullptr);
    return;
  }
  m_pFocus = control;
  DispatchEvent(control, UIEVENT_SETFOCUS, m_ptMouse, 0);
  // The event handler may have moved the focus on or removed the control; "setfocus" would then
  // name the wrong one.
  if (m_pFocus == control) {
    AccessibleNotify(control, AccessibleChange::Focus);
    SendNotify(control, L"setfocus");
  }
  UpdateInputMethod(m_pFocus);
}

void CPaintManagerUI::UpdateInputMethod(CControlUI* control) {
  auto* widget = m_pWindow ? static_cast<QWidget*>(m_pWindow->GetNativeWidget()) : nullptr;
  // Makes Qt ask again for everything an input method needs, such as the cursor's place. Skipped
  // while the window lacks the keyboard focus, since the input method then serves another one.
  if (control == m_pFocus && widget && widget->hasFocus())
    QGuiApplication::inputMethod()->update(Qt::ImQueryAll);
}

// ---- fonts, pictures, defaults ---------------------------------------------------------

void CPaintManagerUI::OpenFontsAhead() {
  if (!m_pWindow)
    return;
  // A message draws a few dozen glyphs (some 50 us each for Chinese ones); a window's texts
  // hold a few hundred different characters.
  constexpr int kGlyphsAMessage = 48;
  m_impl->glyphsAhead = TextCharacters();
  // Without a table text uses the application's font (index -1).
  for (int index = GetFontCount() > 0 ? 0 : -1; index < std::max(1, GetFontCount()); ++index) {
    // Each step is a message of its own, so that input can be handled between them.
    for (int step = 0; step < kOpenFontSteps; ++step)
      m_pWindow->PostAhead(WM_UI_OPENFONT, static_cast<WPARAM>(index), step);
    const std::vector<unsigned>& characters = m_impl->glyphsAhead[index];
    for (size_t from = 0; from < characters.size(); from += kGlyphsAMessage) {
      size_t to = std::min(characters.size(), from + kGlyphsAMessage);
      // The count of glyphs is added to kDrawGlyphsStep, which is how OpenFont tells a batch from
      // a step. For 100 characters there are batches of 48, 48 and 4.
      m_pWindow->PostAhead(WM_UI_OPENFONT, static_cast<WPARAM>(index), kDrawGlyphsStep + static_cast<LPARAM>(to - from));
    }
  }
  // The lookup above creates an empty list for a font no label uses; those are removed here.
  for (auto it = m_impl->glyphsAhead.begin(); it != m_impl->glyphsAhead.end();)
    it = it->second.empty() ? m_impl->glyphsAhead.erase(it) : std::next(it);
}

// Collects the characters of visible labels for each font in use, once each and in order of
// appearance, up to 1024 a font. Spaces and control characters are left out. Counting in UCS-4
// keeps a character of two UTF-16 units whole.
std::map<int, std::vector<unsigned>> CPaintManagerUI::TextCharacters() const {
  constexpr size_t kMostCharacters = 1024;
  std::map<int, std::vector<unsigned>> characters;
  if (!m_pRoot)
    return characters;
  std::map<int, std::unordered_set<unsigned>> seen;
  m_pRoot->ForEach([&](CControlUI* control) {
    auto* label = dynamic_cast<CLabelUI*>(control);
    if (!label || !label->IsVisible() || label->GetText().empty())
      return;
    int font = FontInUse(label->GetFont());
    std::vector<unsigned>& list = characters[font];
    std::unordered_set<unsigned>& known = seen[font];
    for (unsigned c : QString::fromStdWString(CMarkupText::PlainText(label->GetText())).toUcs4())
      if (list.size() < kMostCharacters && c > ' ' && known.insert(c).second)
        list.push_back(c);
  });
  return characters;
}

void CPaintManagerUI::OpenFont(int index, int step) {
  if (step >= kDrawGlyphsStep) {
    DrawGlyphsAhead(index, step - kDrawGlyphsStep);
    return;
  }
  // The font file first, then the shaping of each script the skins write in.
  const QFontMetrics& metrics = m_impl->Font(*this, index, 0).metrics;
  if (step == 0)
    metrics.ascent();
  else if (step == 1)
    metrics.horizontalAdvance(QStringLiteral("Aa"));
  else
    metrics.horizontalAdvance(QStringLiteral("中文"));
}

void CPaintManagerUI::DrawGlyphsAhead(int index, int count) {
  auto* widget = m_pWindow ? static_cast<QWidget*>(m_pWindow->GetNativeWidget()) : nullptr;
  auto pending = m_impl->glyphsAhead.find(index);
  // The window may have no widget, or the list may be used up or replaced since the message was
  // posted.
  if (!widget || pending == m_impl->glyphsAhead.end())
    return;
  std::vector<unsigned>& characters = pending->second;
  count = std::min(count, static_cast<int>(characters.size()));
  // Drawn as the window draws: by a raster painter at the window's pixel ratio, whose
  // glyphs the font keeps for every such painter of this thread.
  QImage scratch(QSize(64, 64) * widget->devicePixelRatioF(), QImage::Format_ARGB32_Premultiplied);
  scratch.setDevicePixelRatio(widget->devicePixelRatioF());
  scratch.fill(Qt::transparent);
  QPainter painter(&scratch);
  painter.setFont(m_impl->Font(*this, index, 0).font);
  painter.drawText(QPointF(0, 32), QString::fromUcs4(characters.data(), count));
  // Removes what was drawn, so the next message for this font carries on where this one stopped.
  characters.erase(characters.begin(), characters.begin() + count);
  if (characters.empty())
    m_impl->glyphsAhead.erase(pending);
}

// Gives the index itself, else the default font, else -1, which stands for the application's font.
int CPaintManagerUI::FontInUse(int index) const {
  if (!GetFontInfo(index))
    index = GetDefaultFont();
  return GetFontInfo(index) ? index : -1;
}

// Returns the new font's index, or -1 for an empty family or a size below 1. The first font added
// becomes the default if there is none.
int CPaintManagerUI::AddFont(const std::wstring& family, int size, bool bold, bool underline, bool italic) {
  if (family.empty() || size <= 0)
    return -1;
  m_fonts.push_back(TFontInfo{family, size, bold, underline, italic});
  if (m_nDefaultFont < 0)
    m_nDefaultFont = 0;
  return static_cast<int>(m_fonts.size()) - 1;
}

void CPaintManagerUI::SetFont(int index, const TFontInfo& font) {
  if (index < 0)
    return;
  // Fills a gap with entries without a family, which GetFontInfo treats as missing: setting index
  // 5 in a table of two leaves 2 to 4 empty.
  if (index >= GetFontCount())
    m_fonts.resize(index + 1, TFontInfo{L"", 0});
  m_fonts[index] = font;
  if (m_nDefaultFont < 0)
    m_nDefaultFont = index;
  // Built fonts may come from the old entry or from the default that stood in for it. References
  // from Impl::Font end here.
  m_impl->fonts.clear();
}

int CPaintManagerUI::FindFont(const std::wstring& family, int size, bool bold, bool underline, bool italic) const {
  for (int i = 0; i < GetFontCount(); ++i) {
    const TFontInfo& f = m_fonts[i];
    if (f.family == family && f.size == size && f.bold == bold && f.underline == underline && f.italic == italic)
      return i;
  }
  return -1;
}

const TFontInfo* CPaintManagerUI::GetFontInfo(int index) const {
  if (index < 0 || index >= GetFontCount() || m_fonts[index].family.empty())
    return nullptr;
  return &m_fonts[index];
}

// The pointer leads into the cache, so it holds only while the picture stays there. Null can also
// mean that a worker is still decoding it.
const TImageInfo* CPaintManagerUI::GetImageEx(const std::wstring& name) {
  const TCachedImage* image = m_impl->Image(name);
  return image ? &image->info : nullptr;
}

void CPaintManagerUI::DecodeImageAhead(const std::wstring& name) { m_impl->DecodeAhead(name); }

bool CPaintManagerUI::GetImageSize(const std::wstring& name, SIZE& size) {
  if (const TCachedImage* cached = m_impl->images.Use(name)) {
    size = SIZE{cached->info.width, cached->info.height};
    return true;
  }
  // Reads the size without a full decode, so layout does not wait for a large picture.
  QSize header = PictureFileSize(QString::fromStdWString(ResolvePath(name)));
  if (header.isValid()) {
    size = SIZE{header.width(), header.height()};
    return true;
  }
  // Not a file of its own (a packed skin picture): small enough to decode here.
  const TImageInfo* info = m_impl->fitted.Contains(name) ? nullptr : GetImageEx(name);
  if (!info)
    return false;
  size = SIZE{info->width, info->height};
  return true;
}

// Asks for a picture large enough for `fit`. `done` may run before this returns, when the picture
// is ready or known to have failed; otherwise it waits for the worker.
void CPaintManagerUI::LoadImageFitted(const std::wstring& name, SIZE fit, std::function<void(bool)> done) {
  if (name.empty()) {
    if (done)
      done(false);
    return;
  }
  qreal ratio = qGuiApp ? qGuiApp->devicePixelRatio() : 1.0;
  // The fit is in logical pixels and turned into those of the screen; at least 1 each way, so an
  // empty fit still gives a valid size.
  QSize want(std::max(1, qRound(fit.cx * ratio)), std::max(1, qRound(fit.cy * ratio)));
  TFittedImage& entry = m_impl->Fitted(name);
  entry.fit = want;
  if (const TCachedImage* cached = m_impl->images.Use(name)) {
    QSize natural(cached->info.width, cached->info.height);
    // The size really needed, never above the natural one. For a fit of 400x400 a picture of
    // 4000x3000 needs 400x300, while one of 100x50 needs just 100x50.
    QSize need = natural.scaled(want, Qt::KeepAspectRatio).boundedTo(natural);
    QSize have = cached->image.size();
    // Big enough: kept. Smaller: still drawn while a larger one decodes.
    if (have.width() >= need.width() && have.height() >= need.height()) {
      if (done)
        done(true);
      return;
    }
  } else if (TFileStamp stamp = TFileStamp::Of(ResolvePath(name)); !stamp.exists && !done) {
    // Not there yet (a download under way): the fit is kept and the first paint after it
    // arrives decodes it on a worker.
    return;
  } else if (m_impl->StillFailed(name, stamp)) {
    if (done)
      done(false);
    return;
  }
  if (done)
    entry.waiting.push_back(std::move(done));
  m_impl->DecodeFitted(name);
}

bool CPaintManagerUI::IsImageFailed(const std::wstring& name) const { return m_impl->failedImages.Contains(name); }

// Forgets picture, failure and pending decodes, so the next request reads the file afresh.
// Callbacks still waiting are dropped without being called, while the fit stays stored.
void CPaintManagerUI::RemoveImage(const std::wstring& name) {
  m_impl->images.Erase(name);
  m_impl->prefetched.erase(name);
  m_impl->failedImages.Erase(name);
  // A decode under way read the file as it was, for someone who has let the picture go:
  // no generation is 0, so it will not be taken.
  if (TFittedImage* fitted = m_impl->fitted.Peek(name)) {
    fitted->inFlight = false;
    fitted->generation = 0;
    fitted->waiting.clear();
  }
}

const TImageInfo* CPaintManagerUI::AddImage(const std::wstring& name, const std::string& bytes) {
  // Done before decoding, so bytes that cannot be decoded leave the name without a picture instead
  // of with the old one.
  RemoveImage(name);
  QImage image = DecodePictureBytes(bytes);
  if (image.isNull())
    return nullptr;
  TImageInfo info{image.width(), image.height()};
  // Subject to the cache's bounds like the rest; once dropped, the name is looked up as a file or
  // in the archive.
  return &m_impl->KeepImage(name, TCachedImage{std::move(image), info}).info;
}

// Also drops pictures on show; the repaint of the whole window then loads those it needs again.
// Pointers from GetImageEx to a dropped picture end here.
int CPaintManagerUI::DropLargeImages(std::size_t minBytes) {
  int dropped = 0;
  auto& images = m_impl->images;
  for (auto it = images.begin(); it != images.end();) {
    if (static_cast<std::size_t>(it->second.image.sizeInBytes()) >= minBytes) {
      it = images.Erase(it);
      ++dropped;
    } else {
      ++it;
    }
  }
  if (dropped)
    Invalidate(RECT{0, 0, m_szClient.cx, m_szClient.cy});
  return dropped;
}

std::size_t CPaintManagerUI::GetImageCacheBytes() const { return m_impl->ImageBytes(); }

std::size_t CPaintManagerUI::GetImageCacheNames() const {
  // Counts entries, not distinct names: one with a picture and a fit is counted twice.
  return m_impl->images.Size() + m_impl->failedImages.Size() + m_impl->fitted.Size();
}

void CPaintManagerUI::AddDefaultAttributeList(const std::wstring& controlClass, const std::wstring& attributes) {
  m_defaultAttributes[controlClass] = attributes;
}

std::wstring CPaintManagerUI::GetDefaultAttributeList(const std::wstring& controlClass) const {
  auto it = m_defaultAttributes.find(controlClass);
  return it == m_defaultAttributes.end() ? std::wstring() : it->second;
}

void CPaintManagerUI::SetDefaultLinkColors(DWORD link, DWORD hover) {
  m_dwLinkColor = link;
  m_dwLinkHoverColor = hover;
}

// ---- timers ----------------------------------------------------------------------------

bool CPaintManagerUI::SetTimer(CControlUI* control, UINT id, UINT elapse) {
  // Qt timers need an application object; an interval of 0 is refused, as Qt would fire it without
  // a pause.
  if (!control || elapse == 0 || !QCoreApplication::instance())
    return false;
  // Setting an id the control already uses restarts that timer rather than adding a second one.
  KillTimer(control, id);
  int qtId = m_impl->object.startTimer(static_cast<int>(elapse));
  if (qtId == 0)
    return false;
  m_impl->object.timers[qtId] = CManagerObject::TTimer{control, id};
  return true;
}

bool CPaintManagerUI::KillTimer(CControlUI* control, UINT id) {
  auto& timers = m_impl->object.timers;
  for (auto it = timers.begin(); it != timers.end(); ++it) {
    if (it->second.control == control && it->second.id == id) {
      m_impl->object.killTimer(it->first);
      timers.erase(it);
      return true;
    }
  }
  return false;
}

void CPaintManagerUI::KillTimers(CControlUI* control) {
  auto& timers = m_impl->object.timers;
  for (auto it = timers.begin(); it != timers.end();) {
    if (it->second.control == control) {
      // Both the Qt timer and its entry must go: timerEvent calls the control through the entry.
      m_impl->object.killTimer(it->first);
      it = timers.erase(it);
    } else {
      ++it;
    }
  }
}

// ---- layout and paint ------------------------------------------------------------------

void CPaintManagerUI::NeedUpdate() {
  // Only marks the layout as out of date. The next paint, mouse message or focus move works it
  // off, so many changes in a row cost one layout.
  m_bUpdateNeeded = true;
  if (m_pWindow)
    m_pWindow->InvalidateRect(RECT{0, 0, m_szClient.cx, m_szClient.cy});
}

void CPaintManagerUI::Invalidate(const RECT& rc) {
  if (m_pWindow)
    m_pWindow->InvalidateRect(rc);
}

void CPaintManagerUI::SetClientSize(SIZE size) {
  if (size == m_szClient)
    return;
  m_szClient = size;
  NeedUpdate();
}

void CPaintManagerUI::UpdateLayout() {
  // SetPos may lead back here through a control; the flag stops the layout from starting inside
  // itself.
  if (!m_pRoot || m_bInLayout)
    return;
  // A control may call NeedUpdate during its own SetPos, which asks for another pass. One that
  // does so each time is stopped after three, and the mark stays for the next call.
  for (int pass = 0; pass < 3 && m_bUpdateNeeded; ++pass) {
    // Cleared before SetPos, or a request made during the pass would be lost.
    m_bUpdateNeeded = false;
    m_bInLayout = true;
    UIGuard("CPaintManagerUI::UpdateLayout", [this] { m_pRoot->SetPos(RECT{0, 0, m_szClient.cx, m_szClient.cy}, false); });
    m_bInLayout = false;
  }
  if (!m_bFirstLayout)
    return;
  // Cleared before the notification, since its handlers and the call below come back here and
  // would send "windowinit" again.
  m_bFirstLayout = false;
  SendNotify(m_pRoot.get(), L"windowinit");
  // Handlers of "windowinit" often fill the tree, so it is laid out again before anyone paints or
  // hit-tests it.
  UpdateLayout();
}

void CPaintManagerUI::Paint(CRenderContext& rc, const RECT& rcPaint) {
  UpdateLayout();
  if (m_pRoot)
    UIGuard("CControlUI::DoPaint", [&] { m_pRoot->DoPaint(rc, rcPaint); });
  // Drawn last and over the tree, because the ring reaches three pixels beyond its control and
  // neighbours would cover it.
  if (m_bFocusVisible && m_pFocus && m_pFocus->IsVisible()) {
    rc.SetPen(2, m_dwFocusColor);
    rc.DrawRect(FocusRing(m_pFocus));
  }
}
