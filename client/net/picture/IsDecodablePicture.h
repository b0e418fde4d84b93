#pragma once
// Whether a file holds a picture the window toolkit can show. The toolkit's picture
// decoder answers; until the toolkit exports it, this one function reads with Qt.
#include <string>

bool IsDecodablePicture(const std::string& path);
