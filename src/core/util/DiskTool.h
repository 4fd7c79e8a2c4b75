// The storage-full warning while downloads are written, with the way out
// that fits where the reader is: back to the start scene from a chapter, the
// clear-cache window in the hall, else out of the app. Main thread.
#pragma once

class DiskTool {
  public:
    // True while the storage-full prompt is on screen.
    static inline bool isShow = false;

    // Shows the prompt, one at a time.
    static void LowDiskSpaceWarning();
    // The same prompt and way out for storage that cannot be written at all
    // (read-only, no access); one at a time with the storage-full prompt.
    static void UnwritableStorageWarning();
    // Opens the clear-cache window unless it is the current view.
    static void PopClearView();
};
