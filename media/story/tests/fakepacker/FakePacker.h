// What the stand-in packing library records of the calls it gets. A test
// hands it a record through the library's FakePacker_Attach export (bound
// by name on the handle the export thread loaded); the library's own state
// starts afresh with every load, as the real library's does.
#pragma once

#include <string>
#include <vector>

struct FakePackerRecord {
  // Set by the test.
  int startResult = 0;       // what AVEncodeStart returns
  int failAfterPictures = 0;  // IsAVEncodeing gives -1 once this many pictures came (0: never)
  // Called at each SetVideoFrame before the picture is recorded, with the
  // number of pictures recorded so far and the picture's 800 x 600 pixels
  // (blue, green, red; rows from the top; the last one again for null).
  void (*onPicture)(FakePackerRecord* record, int index, const unsigned char* bgr) = nullptr;
  void* user = nullptr;

  // Recorded.
  int starts = 0;
  int stops = 0;
  int callsBeforeStart = 0;  // exports other than the set-up ones called before a good start
  int callsAfterStop = 0;    // any export called after AVEncodeStop
  int startDecodes = 0;
  int decodeCalls = 0;
  int audioFrames = 0;
  bool staleFileAtStart = false;  // the output file existed when AVEncodeStart came
  char startPath[1024] = {};
  std::vector<std::string> audioSources;  // the music paths, as given
  // The library keeps the caller's pointers: at the stop they still read as
  // they did when given.
  bool sourcesIntactAtStop = false;
  // Per picture: 0xRRGGBB when every pixel has that colour, -1 when not.
  // A null picture stands for the last one again.
  std::vector<int> pictures;
  int keptPictures = 0;  // pictures given as null
};

extern "C" {
typedef void (*PFN_FakePacker_Attach)(FakePackerRecord*);
}
