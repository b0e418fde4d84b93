#pragma once
// Makes Qt's list of the system's fonts on a worker thread while the program starts, a
// process-wide cost of its first text that the first window's messages then do not pay.
//
// Qt 5 keeps font engines and FreeType faces per thread: the window's thread opens its own
// fonts, in short steps of their own (CPaintManagerUI::OpenFontsAhead).
class CToolkitWarmup {
public:
  // Once, right after the application object exists; later calls do nothing.
  static void Start();
  // Returns once the worker has ended; at once when it has or never started. GUI thread.
  // Text waits here first, and so does the end of the toolkit: the worker uses Qt's
  // globals, which go at exit.
  static void Finish();
};
