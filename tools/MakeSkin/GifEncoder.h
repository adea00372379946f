// An animated GIF89a writer: one shared palette made from all frames, LZW
// compressed frames, a per-frame delay and endless looping. The progress
// dialog's busy animation is written with it.
#pragma once

#include <QImage>
#include <QString>
#include <vector>

class GifEncoder {
 public:
  // Frames must all have the same size; the delay is in hundredths of a second.
  void AddFrame(const QImage& frame, int delayCs);
  // False when there are no frames or the file cannot be written.
  bool Save(const QString& path) const;

 private:
  struct Frame {
    QImage image;
    int delayCs;
  };
  std::vector<Frame> m_frames;
};
