/*
 * Hands the edited text to the tree line that opened the editor.
 */
#include "TreeLabelEditor.h"

void WYNTreeListBoxLine::TreeLabelEditor::LabelChanged(WYNString text) { m_pLine->LabelChanged(text); }
