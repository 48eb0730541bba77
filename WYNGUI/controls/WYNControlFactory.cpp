#include "WYNControlFactory.h"

#include "ControlRecord.h"
#include "WYNBumpFrameCtrl.h"
#include "WYNCheckBoxCtrl.h"
#include "WYNDialog.h"
#include "WYNEditCtrl.h"
#include "WYNFrameCtrl.h"
#include "WYNHSeparatorCtrl.h"
#include "WYNLabelCtrl.h"
#include "WYNPictureCtrl.h"
#include "WYNRadioButtonCtrl.h"
#include "WYNTextButtonCtrl.h"
#include "WYNUpDownEditCtrl.h"
#include "WYNVSeparatorCtrl.h"

WYNControl* CreateControlFromResource(WYNDialog* dialog, const ControlRecord& record)
{
    switch (record.kind) {
    case 1: return new WYNControl(dialog, record);
    case 2: return new WYNLabelCtrl(dialog, record);
    case 3: return new WYNFrameCtrl(dialog, record);
    case 4: return new WYNBumpFrameCtrl(dialog, record);
    case 5: return new WYNVSeparatorCtrl(dialog, record);
    case 6: return new WYNHSeparatorCtrl(dialog, record);
    case 7: return new WYNPictureCtrl(dialog, record);
    case 8: return new WYNTextButtonCtrl(dialog, record);
    case 15: return new WYNCheckBoxCtrl(dialog, record);
    case 17: return new WYNRadioButtonCtrl(dialog, record);
    case 19: return new WYNEditCtrl(dialog, record);
    case 21: return new WYNUpDownEditCtrl(dialog, record);
    default: return nullptr;
    }
}

void InstallControlFactory() { WYNDialog::SetControlFactory(&CreateControlFromResource); }
