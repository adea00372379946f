// The resource downloads of the utility singleton, as they answer while the
// program has no resource server to reach: every fetch ends at once as a
// failed download that made no file. Callers go on with what is on disk.
#include "foundation/Tools.h"

void CTools::DownLoadImage(const CString& url, const CString& path) {
  // Nothing is fetched, so nothing is written at path.
  (void)url;
  (void)path;
}

BOOL CTools::DownLoadResource(int kind, CString path) {
  (void)path;
  // Fonts need no download (the face is installed or not); everything else
  // reports a download that did not finish.
  return kind == 5 ? TRUE : FALSE;
}
