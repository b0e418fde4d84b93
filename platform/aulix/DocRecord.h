#pragma once
#include <string>

// One document of the class. A page count of kLocalDocPageCount marks a document the
// user opened from the local disk; its template is then a folder path.
struct DocRecord {
  static constexpr int kLocalDocPageCount = 100;

  std::string pageUrl;  // page address template holding "xxxx" where the 4-digit page number goes
  std::string number;   // "%04d"; "0001" is the whiteboard
  std::string name;     // file name shown to the user
  int pageCount = 0;
  int currentPage = 0;  // page shown last
};
