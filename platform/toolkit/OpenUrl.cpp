/*
 * Parses the address strictly and passes it to the desktop only for the two accepted schemes.
 */
#include "OpenUrl.h"

#include <QDesktopServices>
#include <QUrl>

bool OpenUrl(const std::string& url) {
  QUrl address(QString::fromStdString(url), QUrl::StrictMode);
  if (!address.isValid() || (address.scheme() != "http" && address.scheme() != "https"))
    return false;
  return QDesktopServices::openUrl(address);
}
