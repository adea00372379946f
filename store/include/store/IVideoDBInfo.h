// The video store's interface. Day values are local midnights in seconds
// since 1970.
#pragma once

#include <vector>

#include "store/VideoRecord.h"

class IVideoDBInfo {
 public:
  virtual ~IVideoDBInfo() = default;

  // Stores the video (thumbnail bound from the record's pointer). 0, or −1.
  virtual int AddVideo(const VideoRecord& record) = 0;
  // Appends the whole rows of [from, to), ascending by day. Each appended record
  // with a stored thumbnail gets a new[] copy of it that the caller frees with
  // delete[]; a missing or short thumbnail reads as null. 0, or −1.
  virtual int QueryVideos(std::vector<VideoRecord>* out, int from, int to) = 0;
  // Deletes the row of the record's key. 0, or −1.
  virtual int DeleteVideo(const VideoRecord& record) = 0;
  // Stores the record as a new row in place of the row of its key (the row gets
  // a new key). 1 replaced; 0 nothing done (VideoDay 0); −1 failed, the old row
  // kept.
  virtual int ReplaceVideo(const VideoRecord* record) = 0;
  // The number of videos with from <= VideoDay <= to, or of all when from or to
  // is 0. 0, or −1 with the count untouched.
  virtual int CountVideos(int* count, int from, int to) = 0;
};
