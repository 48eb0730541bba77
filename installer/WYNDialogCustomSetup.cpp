#include "WYNDialogCustomSetup.h"

#include "DestinationCheck.h"
#include "WYNColumnListBoxLineBis.h"
#include "WYNFont.h"
#include "WYNInstallApp.h"

namespace {

enum : int { kNameTitle = 110, kSizeTitle = 111 };
constexpr int kContentAlignment = 1, kTitleAlignment = 2;
constexpr int kRowPadding = 4;

}  // namespace

BEGIN_WYN_MESSAGE_MAP(WYNDialogCustomSetup, WYNDialogConfirmCancel)
    ON_WYN_MESSAGE(eMsgChanged, kPageDestinationEdit, TextChange)
    ON_WYN_MESSAGE(eMsgCommand, kPageBrowseButton, browseFolder)
END_WYN_MESSAGE_MAP()

void WYNDialogCustomSetup::SetupWindow()
{
    WYNDialogConfirmCancel::SetupWindow();
    if (!application)
        return;
    WYNInstallApp& app = *application;
    UpdateFreeSpace();
    WYNControl* placeholder = GetControlFromID(kGroupList);
    if (!placeholder)
        return;
    // Built over the placeholder, which it replaces and deletes.
    list = new WYNColumnListBoxCtrl(placeholder, true);
    WYNString nameTitle, sizeTitle;
    nameTitle.LoadString(UINT(kNameTitle));
    sizeTitle.LoadString(UINT(kSizeTitle));
    list->AddColumn(nameTitle, kContentAlignment, kTitleAlignment);
    list->AddColumn(sizeTitle, kContentAlignment, kTitleAlignment);
    list->SetColumnWidth(0, kNameColumnWidth);
    list->SetColumnWidth(1, kSizeColumnWidth);
    nSelectedBytes = 0;
    customType = app.CustomType();
    if (customType) {
        int index = 0;
        for (int g = 0; g < customType->groups.GetSize(); ++g) {
            Groupe* group = customType->groups[g];
            if (!(group->languageMask & app.nLanguage))
                continue;
            const WYNString name(group->name.c_str());
            auto* line = new WYNColumnListBoxLineBis(list, name, true, group);
            const bool ticked = app.IsGroupChosen(customType, group);
            line->CheckLine(ticked);
            line->SetColumnText(0, name);
            group->sizeBytes = app.CalcGroupsSize(group, &app.config.parts);
            if (ticked)
                nSelectedBytes += group->sizeBytes;
            ShowGroupSize(*line, ticked);
            list->AddItem(line, WYNListBoxCtrl::eAddOnly);
            group->lineIndex = index++;
        }
    }
    UpdateTotalUsedSpace();
    if (list->GetFont())
        list->SetItemHeight(list->GetFont()->height + kRowPadding);
    SetDlgItemText(kPageDestinationEdit, app.strDestination);
}

void WYNDialogCustomSetup::ShowGroupSize(WYNColumnListBoxLineBis& line, bool ticked)
{
    const double bytes = ticked ? double(line.GetGroup()->sizeBytes) : 0.0;
    line.SetColumnText(1, FormatSizeText(*application, bytes));
}

void WYNDialogCustomSetup::GroupTicked(WYNColumnListBoxLineBis& line)
{
    if (!application)
        return;
    const bool ticked = line.m_bCheckState != 0;
    nSelectedBytes += ticked ? line.GetGroup()->sizeBytes : -line.GetGroup()->sizeBytes;
    ShowGroupSize(line, ticked);
    UpdateTotalUsedSpace();
}

void WYNDialogCustomSetup::browseFolder()
{
    browse();
    // A chosen folder changes the edit without a change report; the label follows it too.
    UpdateFreeSpace();
}

void WYNDialogCustomSetup::UpdateFreeSpace()
{
    if (!application)
        return;
    const WYNString& destination = application->strDestination;
    char text[kFolderBufferSize] = {};
    double bytes = 0;
    if (IsDestinationPath(destination) && application->GetFreeSpaceFromPath(destination, text, sizeof text, &bytes))
        SetDlgItemText(kFreeSpace, WYNString(text));
    else
        SetDlgItemText(kFreeSpace, u"?");
}

void WYNDialogCustomSetup::UpdateTotalUsedSpace()
{
    if (application)
        SetDlgItemText(kTotal, FormatSizeText(*application, double(nSelectedBytes)));
}

void WYNDialogCustomSetup::TextChange()
{
    if (!application)
        return;
    // Read whole: a path cut to a folder buffer would name another folder, so a longer one
    // is kept as typed and refused by the checks.
    application->strDestination = GetDlgItemText(kPageDestinationEdit);
    UpdateFreeSpace();
}

void WYNDialogCustomSetup::dump()
{
    if (!application)
        return;
    // The ticks stay with the custom type: the groups' own flags belong to every type.
    for (int i = 0; list && i < list->GetCount(); ++i)
        if (auto* line = dynamic_cast<WYNColumnListBoxLineBis*>(list->GetLine(i)))
            application->aCustomTicks[line->GetGroup()] = line->m_bCheckState ? 1 : 0;
    // Read whole: a path cut to a folder buffer would name another folder, so a longer one
    // is kept as typed and refused by the checks.
    application->strDestination = GetDlgItemText(kPageDestinationEdit);
}

void WYNDialogCustomSetup::OnNext()
{
    dump();
    if (!application)
        return;
    application->nSetupType = kSetupCustom;
    if (const int result = ConfirmDestination(*this, *application))
        EndDialog(result);
}

void WYNDialogCustomSetup::OnBack()
{
    dump();
    EndDialog(kPageBack);
}
