// Script lines that drive the sample product's English wizard, shared by the end-to-end
// suites: the pages' dialog ids and the centres of the controls clicked, in dialog content
// coordinates.
#pragma once

#include <initializer_list>
#include <string>

namespace wyne2e {

enum Page { kWelcome = 10, kLicence = 11, kUserInfo = 12, kSetupType = 13, kCustom = 14, kComplete = 15,
            kNextDisc = 18 };
inline constexpr char kNext[] = "358 357";
inline constexpr char kCancel[] = "454 357";
inline constexpr char kAccept[] = "320 304";
inline constexpr char kDecline[] = "320 324";
inline constexpr char kNameEdit[] = "316 123";
inline constexpr char kCompanyEdit[] = "316 181";
inline constexpr char kCustomType[] = "316 180";
inline constexpr char kExtrasBox[] = "146 122";  // the check box of the custom list's second line, under its 16-pixel titles
inline constexpr char kLaunchBox[] = "316 136";
inline constexpr char kLoginBox[] = "316 184";  // ticked when the page opens
inline constexpr char kFinish[] = "358 357";

// A page shown, then the clicks and keys the user gives it.
inline std::string On(Page page, std::initializer_list<std::string> acts)
{
    std::string s = "wait-dialog " + std::to_string(page) + " 60\n";
    for (const std::string& act : acts)
        s += act + "\n";
    return s;
}
inline std::string Click(Page page, const char* at)
{
    return "click-in-dialog " + std::to_string(page) + " " + at;
}
inline std::string Type(const std::string& text) { return "type \"" + text + "\""; }
// Cancel asks first, in the installer's own message box; Return answers its default, Yes,
// which ends the install.
inline std::string CancelOn(Page page)
{
    return Click(page, kCancel) + "\nwait-window \"Wyn installer\" 60\nkey Return";
}

inline std::string UpToSetupType(bool userInfoPage = true)
{
    // Next is disabled until a choice, and Return goes on only after agreeing: had either
    // ended the installer, nothing would be installed.
    std::string s = On(kWelcome, {Click(kWelcome, kNext)}) +
                    On(kLicence, {Click(kLicence, kNext), "key Return", Click(kLicence, kDecline), "key Return",
                                  Click(kLicence, kAccept), Click(kLicence, kNext)});
    if (userInfoPage)
        s += On(kUserInfo, {Click(kUserInfo, kNameEdit), Type("Ada Tester"), Click(kUserInfo, kCompanyEdit),
                            Type("Test Works"), Click(kUserInfo, kNext)});
    return s;
}
inline std::string Finish() { return On(kComplete, {Click(kComplete, kFinish)}); }
// The login item unticked, the application not opened.
inline std::string TypicalInstall()
{
    return UpToSetupType() + On(kSetupType, {Click(kSetupType, kNext)}) +
           On(kComplete, {Click(kComplete, kLoginBox), Click(kComplete, kFinish)});
}

}  // namespace wyne2e
