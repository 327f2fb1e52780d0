#pragma once

#include "Processor/AppDataFolder.h"

#include <gtest/gtest.h>

// Gives every test an empty application-data folder inside the temporary home the test run uses.
class AppDataTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        const auto home = juce::File ("~").getFullPathName();
        ASSERT_TRUE (home.contains ("mivo-test-home-")) << "refusing to work in " << home;
        ASSERT_TRUE (getAppDataFolder().getFullPathName().startsWith (home));
        vendorFolder().deleteRecursively();
    }

    void TearDown() override { vendorFolder().deleteRecursively(); }

    static juce::File vendorFolder() { return getAppDataFolder().getParentDirectory(); }

    // A file where the vendor folder belongs: no folder can be made there, whoever runs the test.
    static void blockVendorFolder()
    {
        ASSERT_TRUE (vendorFolder().getParentDirectory().createDirectory().wasOk());
        ASSERT_TRUE (vendorFolder().replaceWithText ("in the way"));
    }
};
