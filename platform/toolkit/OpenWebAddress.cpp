/*
 * Checks an address for validity, scheme and host before passing it to the desktop; a refused one
 * is logged at level 2.
 */
#include "OpenWebAddress.h"

#include "UILog.h"

#include <QDesktopServices>
#include <QUrl>

bool IsWebAddress(const std::string& url) {
  QUrl parsed(QString::fromStdString(url), QUrl::StrictMode);
  QString scheme = parsed.scheme().toLower();
  // The host test refuses an address such as "http:" that names no server.
  return parsed.isValid() && (scheme == "http" || scheme == "https") && !parsed.host().isEmpty();
}

bool OpenWebAddress(const std::string& url) {
  if (!IsWebAddress(url)) {
    UILog(2, "OpenWebAddress", "not a web address, not opened: %s", url.c_str());
    return false;
  }
  return QDesktopServices::openUrl(QUrl(QString::fromStdString(url), QUrl::StrictMode));
}
