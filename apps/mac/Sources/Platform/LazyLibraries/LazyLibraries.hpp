// The heavy libraries the studio needs only for its media work (FFmpeg's codecs, formats and
// filters, OpenCV's network for the person cutout) are loaded when first called rather than before
// the window opens: loading them with the program took longer than everything else its start does.
// The build gives each function they export a stub of the same name (cmake/LazyStubs.cmake), so
// the code calls them as it always did; a variable of theirs cannot wait for a load, and a program
// that uses one does not link. A library that cannot be loaded ends the program with its reason,
// as a missing library did at its start before. Any thread.
#pragma once

namespace ostrel::LazyLibraries {

// Loads every such library now (on the caller's thread), so that the first take or cutout does not
// wait for it. Calls made meanwhile from other threads wait for the load they need.
void preload();

// `prepare` runs once, before the first function of these libraries runs (the media log's routing,
// itself such a call, so it must come first); set once, before anything can call them.
void beforeFirstUse(void (*prepare)());

} // namespace ostrel::LazyLibraries
