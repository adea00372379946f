#include "media/DirectShowGraph.h"

CComInitial::CComInitial() { CoInitialize(nullptr); }
CComInitial::~CComInitial() { CoUninitialize(); }
