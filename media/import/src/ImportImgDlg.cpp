#include "media/ImportImgDlg.h"

#include "media/LoadImgFromFolderThread.h"
