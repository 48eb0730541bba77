// The label editor a tree line opens over itself; the edited text goes to that line.
#pragma once

#include "WYNLabelEditor.h"
#include "WYNTreeListBoxLine.h"

class WYNTreeListBoxLine::TreeLabelEditor : public WYNLabelEditor {
public:
    TreeLabelEditor(WYNDialog* parent, const WCHAR* label, const WYNRect& rect, WYNTreeListBoxLine* line)
        : WYNLabelEditor(parent, label, rect), m_pLine(line)
    {
    }
    void LabelChanged(WYNString text) override;

private:
    WYNTreeListBoxLine* m_pLine;
};
