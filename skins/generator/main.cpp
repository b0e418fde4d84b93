// skin_pictures OUTPUT_FOLDER: draws every registered picture into the skin folder, once at
// its size and once at double resolution ("name@2x.png"). A file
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

// The recipe paints in the picture's logical size; `scale` 2 draws the same strokes with
// twice the pixels for screens that scale (the toolkit picks "name@2x.png" there).
QByteArray Render(const PictureRecipe& recipe, int scale) {
  bool jpeg = QString::fromStdString(recipe.name).endsWith(".jpg");
  QImage image(recipe.size * scale, jpeg ? QImage::Format_RGB32 : QImage::Format_ARGB32_Premultiplied);
  image.fill(jpeg ? Qt::white : Qt::transparent);
  {
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.scale(scale, scale);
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
    QString name = QString::fromStdString(recipe.name);
    QString stem = QString::fromLocal8Bit(argv[1]) + "/" + name.left(name.lastIndexOf('.'));
    QString suffix = name.mid(name.lastIndexOf('.'));
    for (int scale : {1, 2}) {
      QString path = stem + (scale == 1 ? QString() : QStringLiteral("@2x")) + suffix;
      if (!WriteIfChanged(path, Render(recipe, scale))) {
        std::fprintf(stderr, "skin_pictures: cannot write %s\n", qPrintable(path));
        return 1;
      }
    }
  }
  std::printf("skin_pictures: %zu pictures, each also at double resolution\n", names.size());
  return 0;
}
