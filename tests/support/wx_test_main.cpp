#include <gtest/gtest.h>
#include <wx/image.h>
#include <wx/init.h>

#include "support/private_home.h"

// Test entry point: gtest takes its flags, the private home is set before wxWidgets starts, then
// every test runs.
int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    usePrivateHome();
    wxInitializer initializer;
    if (!initializer.IsOk()) return 1;
    wxInitAllImageHandlers();
    return RUN_ALL_TESTS();
}
