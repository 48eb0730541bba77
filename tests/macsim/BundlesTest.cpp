/*
 * Tests loading a plug-in bundle: a path becomes a URL and then a bundle; the executable is
 * loaded; and exported functions are looked up by name. The two helpers release the temporary
 * strings and URLs they create. Lookup is case-insensitive and yields one bundle per folder. A
 * missing folder gives no bundle, and a folder whose executable is not an object gives a bundle
 * that fails to load.
 */
#include "Bundles.h"
#include "TestRoot.h"

#include <gtest/gtest.h>

namespace {

// Returns the bundle for a folder path, or null when the folder is missing; the caller releases
// it.
CFBundleRef Bundle(const char* path)
{
    CFStringRef text = CFStringCreateWithCString(kCFAllocatorDefault, path, kCFStringEncodingUTF8);
    CFURLRef url = CFURLCreateWithFileSystemPath(kCFAllocatorDefault, text, kCFURLPOSIXPathStyle, true);
    CFBundleRef bundle = CFBundleCreate(kCFAllocatorDefault, url);
    CFRelease(url);
    CFRelease(text);
    return bundle;
}

// Returns the exported function's address, or null when the bundle is not loaded or has no such
// export.
void* Function(CFBundleRef bundle, const char* name)
{
    CFStringRef text = CFStringCreateWithCString(kCFAllocatorDefault, name, kCFStringEncodingASCII);
    void* address = CFBundleGetFunctionPointerForName(bundle, text);
    CFRelease(text);
    return address;
}

}  // namespace

TEST(Bundles, LoadsAPlugInAndFindsItsExports)
{
    wyntest::LayHostFile(WYN_TINY_PLUGIN, "/Library/Plug-ins/Tiny.wyn/Contents/MacOS/Tiny");

    // A lower-case path finds the bundle laid at a mixed-case path.
    CFBundleRef bundle = Bundle("/library/plug-ins/tiny.wyn");
    ASSERT_NE(nullptr, bundle);
    EXPECT_EQ(nullptr, Function(bundle, "WynTinyAdd"));  // not loaded yet
    ASSERT_TRUE(CFBundleLoadExecutable(bundle));
    auto add = reinterpret_cast<int (*)(int, int)>(Function(bundle, "WynTinyAdd"));
    ASSERT_NE(nullptr, add);
    EXPECT_EQ(5, add(2, 3));
    EXPECT_EQ(nullptr, Function(bundle, "NoSuchFunction"));
    // Asking again for the same folder, in different case, returns the same bundle object.
    EXPECT_EQ(bundle, Bundle("/Library/Plug-ins/Tiny.wyn"));  // one per folder
    CFRelease(bundle);

    EXPECT_EQ(nullptr, Bundle("/Library/Plug-ins/Missing.wyn"));
    wyntest::WriteFile("/Library/Plug-ins/Broken.wyn/Contents/MacOS/Broken", "not an object");
    CFBundleRef broken = Bundle("/Library/Plug-ins/Broken.wyn");
    ASSERT_NE(nullptr, broken);
    EXPECT_FALSE(CFBundleLoadExecutable(broken));
    EXPECT_EQ(nullptr, Function(broken, "WynTinyAdd"));
    // Converting a string with a non-ASCII byte to ASCII fails and yields null.
    EXPECT_EQ(nullptr, CFStringCreateWithCString(kCFAllocatorDefault, "caf\xc3\xa9", kCFStringEncodingASCII));
}
