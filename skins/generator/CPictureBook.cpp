/*
 * Gathers recipes in a function-local static, so Entry objects of other sources can register in
 * whatever order they are initialised.
 */
#include "CPictureBook.h"

std::vector<PictureRecipe>& CPictureBook::Recipes() {
  static std::vector<PictureRecipe> recipes;
  return recipes;
}

CPictureBook::Entry::Entry(std::vector<PictureRecipe> recipes) {
  auto& all = Recipes();
  all.insert(all.end(), std::make_move_iterator(recipes.begin()), std::make_move_iterator(recipes.end()));
}
