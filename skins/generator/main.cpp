// skin_pictures OUTPUT_FOLDER: draws every registered picture into the skin folder. A file
// whose bytes would not change is left alone, so a rebuild keeps the pictures' times.
#include "CPictureBook.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>

#include <cstdio>
#include <set>

namespace {

QByteArray Render(const PictureRecipe& recipe) {
  bool jpeg = QString::fromStdString(recipe.name).endsWith(".jpg");
  QImage image(recipe.size, jpeg ? QImage::Format_RGB32 : QImage::Format_ARGB32_Premultiplied);
  image.fill(jpeg ? Qt::white : Qt::transparent);
  {
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    recipe.paint(painter, recipe.size);
  }
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, jpeg ? "JPG" : "PNG", jpeg ? 92 : -1);
  return bytes;
}

bool WriteIfChanged(const QString& path, const QByteArray& bytes) {
  QFile existing(path);
  if (existing.open(QIODevice::ReadOnly) && existing.readAll() == bytes)
    return true;
  existing.close();
  QDir().mkpath(QFileInfo(path).path());
  QFile out(path);
  return out.open(QIODevice::WriteOnly | QIODevice::Truncate) && out.write(bytes) == bytes.size();
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: skin_pictures OUTPUT_FOLDER\n");
    return 2;
  }
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);
  std::set<std::string> names;
  for (const PictureRecipe& recipe : CPictureBook::Recipes()) {
    if (!names.insert(recipe.name).second) {
      std::fprintf(stderr, "skin_pictures: %s is drawn twice\n", recipe.name.c_str());
      return 1;
    }
    QString path = QString::fromLocal8Bit(argv[1]) + "/" + QString::fromStdString(recipe.name);
    if (!WriteIfChanged(path, Render(recipe))) {
      std::fprintf(stderr, "skin_pictures: cannot write %s\n", qPrintable(path));
      return 1;
    }
  }
  std::printf("skin_pictures: %zu pictures\n", names.size());
  return 0;
}
