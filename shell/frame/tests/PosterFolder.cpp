// The posters the program starts, for every test of the frame's program: one
// folder of stand-ins that log their arguments (the diary's and the track
// page's shares read them back).
#include <gtest/gtest.h>

#include "testkit/FakePosters.h"

namespace {

::testing::Environment* const g_posters = ::testing::AddGlobalTestEnvironment(new testkit::PosterFolderEnvironment);

}  // namespace
