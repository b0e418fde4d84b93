#pragma once
// Every picture of the skin folder is drawn by code: a recipe names the file, its size and
// the function that paints it. Each window family keeps its recipes in a source file of its
// own and registers them with a static CPictureBook::Entry.
#include <QPainter>
#include <QSize>

#include <functional>
#include <string>
#include <vector>

struct PictureRecipe {
  std::string name;  // file name inside the skin folder; ".png" or ".jpg" picks the format
  QSize size;
  std::function<void(QPainter&, const QSize&)> paint;
};

class CPictureBook {
public:
  static std::vector<PictureRecipe>& Recipes();

  struct Entry {
    explicit Entry(std::vector<PictureRecipe> recipes);
  };
};
