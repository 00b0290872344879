// Every test executable keeps the files of an engine made without a user folder of its own
// (the local Steam store, crash reports) under the build folder, never in the home folder. A
// folder set by the caller or by a test's own environment wins.
#include <cstdlib>

namespace {

struct TestDocumentsFolder {
    TestDocumentsFolder() { setenv("XDG_DOCUMENTS_DIR", QDV_TEST_DOCUMENTS_DIR, 0); }
} g_testDocumentsFolder;

} // namespace
