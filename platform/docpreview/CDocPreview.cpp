/*
 * Turns one page of a local file into a picture file and its pixel size, choosing the route by the
 * given extension. RenderPage first checks that the file can be read. Pictures are then decoded
 * only to check and measure them, PDFs are rendered, Office files go through soffice or fall back
 * to a thumbnail or icon, and other kinds get an icon. Each route returns a TDocPage, either ok
 * with a picture path or built by Failure with an error text. Nothing is kept in memory between
 * calls; what lasts is on disk, in outFile and workFolder.
 */
#include "CDocPreview.h"

#include <poppler-qt5.h>

#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QMimeDatabase>
#include <QStandardPaths>
#include <QUrl>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <csignal>
#include <memory>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace {

// A page larger than this (in pixels on either side) is rendered smaller: the board never
// shows more, and a hostile page size must not ask for gigabytes.
constexpr int kMaxSide = 4096;
constexpr int kIconSize = 256;

// Takes unsigned char because tolower is undefined for negative values, which a plain char can
// hold for non-ASCII bytes.
std::string Lower(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
  return text;
}

bool IsPicture(const std::string& ext) { return ext == "png" || ext == "jpg" || ext == "jpeg" || ext == "gif" || ext == "bmp"; }

// Expects lower case, like IsPicture; RenderPage passes the extension through Lower first.
bool IsOffice(const std::string& ext) {
  static const char* const kinds[] = {"doc", "docx", "ppt", "pptx", "xls", "xlsx", "odt", "odp"};
  return std::find(std::begin(kinds), std::end(kinds), ext) != std::end(kinds);
}

TDocPage Failure(const std::string& error) {
  TDocPage page;
  page.error = error;
  return page;
}

// Written beside the target first, so a reader never sees half a picture.
bool SavePng(const QImage& image, const std::string& outFile) {
  QString part = QString::fromStdString(outFile + ".part");
  // The format is named because the ".part" suffix does not tell Qt which one to write.
  if (!image.save(part, "PNG", 80))
    return false;
  // QFile::rename does not overwrite, so the picture of an earlier call must go first.
  QFile::remove(QString::fromStdString(outFile));
  return QFile::rename(part, QString::fromStdString(outFile));
}

// Reads the whole image, not just its header, so a file that does not decode is an error here and
// not later on the board. The result points at the original file, with its own size.
TDocPage Picture(const std::string& path) {
  QImageReader reader(QString::fromStdString(path));
  // Goes by the bytes, so a PNG named .jpg still loads.
  reader.setDecideFormatFromContent(true);
  QImage image = reader.read();
  if (image.isNull())
    return Failure("not a picture: " + reader.errorString().toStdString());
  TDocPage page;
  page.ok = true;
  page.pageCount = 1;
  page.width = image.width();
  page.height = image.height();
  page.picture = path;
  return page;
}

TDocPage PdfPage(const std::string& path, int index, int width, const std::string& outFile) {
  std::unique_ptr<Poppler::Document> document(Poppler::Document::load(QString::fromStdString(path)));
  if (!document)
    return Failure("not a PDF document");
  // A document that needs a password loads, but stays locked.
  if (document->isLocked())
    return Failure("the document is encrypted");
  int count = document->numPages();
  if (count <= 0)
    return Failure("the document has no pages");
  // The count check above keeps the clamp's range valid. Index 9 of a 3-page document gives index
  // 2, the last page.
  index = std::clamp(index, 0, count - 1);
  std::unique_ptr<Poppler::Page> pdfPage(document->page(index));
  if (!pdfPage)
    return Failure("the page cannot be read");
  QSizeF points = pdfPage->pageSizeF();
  // Written as a negated test so that NaN fails too; the sizes are divisors below.
  if (!(points.width() > 0 && points.height() > 0))
    return Failure("the page has no size");
  double target = std::clamp(width, 16, kMaxSide);
  // A point is 1/72 inch. A4 is about 595 points wide, so a width of 600 gives about 72.6 dpi.
  double dpi = 72.0 * target / points.width();
  // Caps the height, which a long narrow page could push far past the limit. A page of 100 x 10000
  // points at width 600 asks for 432 dpi; the cap gives about 29.5, so the picture is about 41 x
  // 4096.
  dpi = std::min(dpi, 72.0 * kMaxSide / points.height());
  document->setRenderHint(Poppler::Document::Antialiasing, true);
  document->setRenderHint(Poppler::Document::TextAntialiasing, true);
  QImage image = pdfPage->renderToImage(dpi, dpi);
  if (image.isNull())
    return Failure("the page cannot be rendered");
  if (!SavePng(image, outFile))
    return Failure("cannot write " + outFile);
  TDocPage page;
  page.ok = true;
  page.pageCount = count;
  page.width = image.width();
  page.height = image.height();
  page.picture = outFile;
  return page;
}

// Runs soffice with its own profile folder (a user's running LibreOffice would otherwise
// take the job over or block it) and waits, within the time-out.
bool Convert(const std::string& path, const std::string& workFolder) {
  std::string profile = "-env:UserInstallation=" + QUrl::fromLocalFile(QString::fromStdString(workFolder + "/lo-profile"))
                                                       .toString()
                                                       .toStdString();
  std::vector<std::string> args = {"soffice", profile, "--headless", "--convert-to", "pdf", "--outdir", workFolder, path};
  // These pointers lead into the strings of args, so args must stay unchanged until the spawn. The
  // list ends with a null pointer, as exec requires.
  std::vector<char*> argv;
  for (std::string& arg : args)
    argv.push_back(arg.data());
  argv.push_back(nullptr);
  pid_t pid = 0;
  if (posix_spawnp(&pid, "soffice", nullptr, nullptr, argv.data(), environ) != 0)
    return false;
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(CDocPreview::kConvertTimeoutSeconds);
  int status = 0;
  // With WNOHANG, waitpid returns 0 while the child still runs, so the loop polls every 50 ms.
  while (waitpid(pid, &status, WNOHANG) == 0) {
    if (std::chrono::steady_clock::now() > deadline) {
      kill(pid, SIGKILL);
      // Collects the killed child, which would otherwise stay as a zombie process.
      waitpid(pid, &status, 0);
      return false;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// Returns the PDF's path, or an empty string on failure. The PDF is named after the source without
// its last suffix, so a.b.docx gives a.b.pdf, and one already in workFolder is used without
// converting again.
std::string ConvertedPdf(const std::string& path, const std::string& workFolder) {
  QFileInfo info(QString::fromStdString(path));
  std::string pdf = workFolder + "/" + info.completeBaseName().toStdString() + ".pdf";
  if (QFileInfo::exists(QString::fromStdString(pdf)))
    return pdf;
  QDir().mkpath(QString::fromStdString(workFolder));
  // A zero exit code is not enough; the PDF must also be there.
  return Convert(path, workFolder) && QFileInfo::exists(QString::fromStdString(pdf)) ? pdf : std::string();
}

// The freedesktop rule names a thumbnail after the MD5 of the file's URI, so the path must be
// absolute and URL-encoded to give the same name. Larger sizes are tried first.
std::string FreedesktopThumbnail(const std::string& path) {
  QByteArray uri = QUrl::fromLocalFile(QFileInfo(QString::fromStdString(path)).absoluteFilePath()).toEncoded();
  QString name = QString::fromLatin1(QCryptographicHash::hash(uri, QCryptographicHash::Md5).toHex()) + ".png";
  QString cache = QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation) + "/thumbnails/";
  for (const char* size : {"x-large/", "large/", "normal/"}) {
    QString file = cache + size + name;
    if (QFileInfo::exists(file))
      return file.toStdString();
  }
  return {};
}

// Tries both folder layouts, theme/size/mimetypes and theme/mimetypes/size. The theme loop is
// outside the size loop, so a 48x48 icon of an earlier theme wins over a 256x256 one of a later
// theme.
QString FindIcon(const QString& name) {
  QStringList bases = QStandardPaths::locateAll(QStandardPaths::GenericDataLocation, "icons", QStandardPaths::LocateDirectory);
  static const char* const sizes[] = {"256x256", "512x512", "128x128", "96x96", "64x64", "48x48"};
  for (const QString& base : bases)
    for (const QString& theme : QDir(base).entryList(QDir::Dirs | QDir::NoDotAndDotDot))
      for (const char* size : sizes)
        for (const QString& file : {base + "/" + theme + "/" + size + "/mimetypes/" + name + ".png",
                                    base + "/" + theme + "/mimetypes/" + size + "/" + name + ".png"})
          if (QFileInfo::exists(file))
            return file;
  return {};
}

TDocPage TypeIcon(const std::string& path, const std::string& outFile) {
  QMimeType type = QMimeDatabase().mimeTypeForFile(QString::fromStdString(path));
  // The exact type's icon comes first, then the generic one of its family. A missing or unreadable
  // icon just moves on to the next name.
  for (const QString& name : {type.iconName(), type.genericIconName()}) {
    QString file = FindIcon(name);
    QImage icon = file.isEmpty() ? QImage() : QImage(file);
    if (icon.isNull())
      continue;
    icon = icon.scaled(kIconSize, kIconSize, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    if (!SavePng(icon, outFile))
      return Failure("cannot write " + outFile);
    TDocPage page;
    page.ok = true;
    page.pageCount = 1;
    page.width = icon.width();
    page.height = icon.height();
    page.picture = outFile;
    return page;
  }
  return Failure("no icon for " + type.name().toStdString());
}

TDocPage OfficePage(const std::string& path, int index, int width, const std::string& outFile,
                    const std::string& workFolder) {
  if (CDocPreview::HasOfficeConverter()) {
    std::string pdf = ConvertedPdf(path, workFolder);
    // A converter that cannot read the file means the file is not what its name says.
    return pdf.empty() ? Failure("LibreOffice could not convert the document") : PdfPage(pdf, index, width, outFile);
  }
  std::string thumbnail = FreedesktopThumbnail(path);
  if (!thumbnail.empty()) {
    // A thumbnail that does not decode falls through to the icon.
    TDocPage page = Picture(thumbnail);
    if (page.ok)
      return page;
  }
  return TypeIcon(path, outFile);
}

}  // namespace

// Searches PATH on each call, so a newly installed converter is noticed without a restart.
bool CDocPreview::HasOfficeConverter() {
  return !QStandardPaths::findExecutable("soffice").isEmpty();
}

TDocPage CDocPreview::RenderPage(const std::string& path, const std::string& ext, int index, int width,
                                 const std::string& outFile, const std::string& workFolder) {
  if (!QFileInfo(QString::fromStdString(path)).isReadable())
    return Failure("cannot read " + path);
  std::string kind = Lower(ext);
  if (IsPicture(kind))
    return Picture(path);
  if (kind == "pdf")
    return PdfPage(path, index, width, outFile);
  if (IsOffice(kind))
    return OfficePage(path, index, width, outFile, workFolder);
  return TypeIcon(path, outFile);
}

void CDocPreview::RenderPageAsync(const std::string& path, const std::string& ext, int index, int width,
                                  const std::string& outFile, const std::string& workFolder,
                                  std::function<void(const TDocPage&)> done) {
  // The lambda holds its own copies of the strings, since the caller's may be gone before the
  // detached thread reads them.
  std::thread([=, done = std::move(done)] { done(RenderPage(path, ext, index, width, outFile, workFolder)); }).detach();
}
