// The spin edit's value text: parsing typed values, variable steps and formatting.
#include "SpinValueText.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(SpinValueText, TypedTextIsParsedWithinBounds)
{
    const std::u16string longDigits(200, u'9');
    struct Case {
        std::u16string text;
        float low, high, want;
    } cases[] = {
        {u"1.25", -1e20f, 1e20f, 1.25f},
        {u"  -7.5kg", -1e20f, 1e20f, -7.5f},
        {u"abc", -1e20f, 1e20f, 0.0f},
        {u"", -1e20f, 1e20f, 0.0f},
        {u"3e25", -1e20f, 1e20f, 3e19f},    // the exponent is cut to 19
        {u"1e-25", -1e20f, 1e20f, 1e-19f},  // and to -19
        {u"2E3", -1e20f, 1e20f, 2000.0f},
        {u"5e99999999999", -1e20f, 1e20f, 5e19f},
        {u"-9e19", -1e20f, 1e20f, -9e19f},
        {u"50", 0.0f, 10.0f, 10.0f},
        {u"0", 0.0f, 10.0f, 0.0f},  // at the low bound gives the bound
        {u"-3", 0.0f, 10.0f, 0.0f},
        {longDigits, -1e20f, 1e20f, 1e20f},  // 103 nines: far above the bound
    };
    for (const Case& k : cases)
        EXPECT_FLOAT_EQ(Limite(k.text.c_str(), k.low, k.high), k.want) << std::string(k.text.begin(), k.text.end());
    EXPECT_FLOAT_EQ(Limite(nullptr, -1.0f, 1.0f), 0.0f);
}

TEST(SpinValueText, VariableStepFollowsTheDecade)
{
    struct Case {
        float v;
        bool up;
        float want;
    } cases[] = {
        {300, true, 20},    {300, false, 20},   {2, true, 0.2f}, {2, false, 0.1f},  {5, true, 0.5f},
        {5, false, 0.2f},   {0.5f, true, 0.1f}, {-300, true, 10}, {-300, false, 10}, {0, true, 7},
        {0.001f, true, 0.01f},  // never below the minimum
        {99, true, 10},     {100, false, 5},  // near a decade the step of the decade ahead
    };
    for (const Case& k : cases)
        EXPECT_FLOAT_EQ(SpinBaseIncrement(k.v, k.up, 7.0f, 0.01f), k.want) << k.v << (k.up ? " up" : " down");
}

TEST(SpinValueText, OnlyASingleFloatConversionFormats)
{
    struct Case {
        const char16_t* format;
        double value;
        const char16_t* want;
    } cases[] = {
        {u"%.1f", 2.0, u"2.0"},
        {u"%.0f %%", 50.0, u"50 %"},
        {u"x = %+08.3e", 1.5, u"x = +1.500e+00"},
        {u"%lg mm", 0.25, u"0.25 mm"},
        {u"%s", 3.0, u"3"},           // would read a string from a double
        {u"%n%f", 3.0, u"3"},         // would write through the argument
        {u"%f %f", 3.0, u"3"},        // a second conversion has no argument
        {u"%d", 3.0, u"3"},
        {u"%*f", 3.0, u"3"},
        {u"%999f", 3.0, u"3"},        // a width beyond two digits
        {u"%.500f", 3.0, u"3"},
        {u"no conversion", 3.0, u"3"},
        {u"%", 3.0, u"3"},
        {u"%Lf", 3.0, u"3"},
    };
    for (const Case& k : cases)
        EXPECT_EQ(std::u16string(static_cast<const WCHAR*>(FormatSpinValue(k.format, k.value))), k.want)
            << std::string(k.format, k.format + std::char_traits<char16_t>::length(k.format));
    // Long literal text is cut to the buffer.
    const std::u16string wide = std::u16string(600, u'a') + u"%f";
    EXPECT_EQ(FormatSpinValue(wide.c_str(), 1.0).GetLength(), kSpinTextUnits - 1);
    EXPECT_EQ(FormatSpinValue(u"%99.99f", 1e20).GetLength(), 99 + 22);
}

}  // namespace
