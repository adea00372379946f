// The exports of the packing library (libReelmint.so). A caller loads the
// library by file name, binds these names and calls them from one thread:
// AVEncodeStart, AddAudioSource per music file, StartDecode, GetAudioFrameSize,
// then per pass SetVideoFrame / Mp3Decoding + SetAudioFrame when the fill
// status asks for it and IsAVEncodeing, and AVEncodeStop; then it unloads.
// One encoding per load: once AVEncodeStop has ended it, a new start works.
//
// AVEncodeStart results: 0 ready; -2 no output format or context (also for a
// null path, one of 260 bytes or more, FFmpeg missing, or a start while an
// encoding is open, which goes on untouched); -3 video stream
// not created; -4 audio stream not created; -5 encoders, picture or output
// file cannot be opened. StartDecode: 0; -1 no MP3 decoder; -2 decoder not
// opened; -3 first music file not opened. Mp3Decoding: 0 a frame is in the
// buffer (or there was nothing to decode); 1 input consumed without a frame;
// -1 error (the frame is skipped). SetVideoFrame(NULL) keeps the last
// picture, which is then written again as it is. IsAVEncodeing: 0, or -1
// once a write of the file has failed (a full disk): the caller stops. AVEncodeStop: 0, or -1 when
// any write of the file failed, so a cut-off file is never taken for a whole one.
#pragma once

#ifdef __cplusplus
extern "C" {
#endif

#if defined(REELMINT_BUILDING)
#define REELMINT_API __attribute__((visibility("default")))
#else
#define REELMINT_API
#endif

// Samples per channel of one audio frame when there is no audio encoder.
#define REELMINT_DEFAULT_AUDIO_FRAME_SIZE 4608
// One picture: 800 x 600 pixels of blue, green, red, rows top first.
#define REELMINT_PICTURE_WIDTH 800
#define REELMINT_PICTURE_HEIGHT 600
#define REELMINT_PICTURE_BYTES 1440000

REELMINT_API int AVEncodeStart(const char* path);
REELMINT_API int IsAVEncodeing(void);
REELMINT_API int AVEncodeStop(void);
REELMINT_API int AddAudioSource(const char* path);
REELMINT_API int SetAudioSource(const char* path);
REELMINT_API int StartDecode(void);
REELMINT_API int GetAudioFrameSize(void);
REELMINT_API int GetAudioFillStatus(void);
REELMINT_API int Mp3Decoding(char* pcm);
REELMINT_API int SetAudioFrame(const char* pcm);
REELMINT_API int GetVideoFillStatus(void);
REELMINT_API int SetVideoFrame(const char* picture);

// Pointer types for callers that bind the exports by name.
typedef int (*PFN_AVEncodeStart)(const char*);
typedef int (*PFN_IsAVEncodeing)(void);
typedef int (*PFN_AVEncodeStop)(void);
typedef int (*PFN_AddAudioSource)(const char*);
typedef int (*PFN_SetAudioSource)(const char*);
typedef int (*PFN_StartDecode)(void);
typedef int (*PFN_GetAudioFrameSize)(void);
typedef int (*PFN_GetAudioFillStatus)(void);
typedef int (*PFN_Mp3Decoding)(char*);
typedef int (*PFN_SetAudioFrame)(const char*);
typedef int (*PFN_GetVideoFillStatus)(void);
typedef int (*PFN_SetVideoFrame)(const char*);

#ifdef __cplusplus
}
#endif
