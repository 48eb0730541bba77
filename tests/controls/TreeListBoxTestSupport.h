// A small tree in a recording dialog: text lines that can be edited and take drops, a
// look that draws boxed expanders and dotted connectors, and helpers that press at the
// centre of a displayed line or on its expander.
#pragma once

#include "ControlInputSupport.h"
#include "WYNFont.h"
#include "WYNTreeListBox.h"

#include <functional>
#include <memory>
#include <string>

namespace treetest {

// A line showing its label in the first column.
class TextLine : public WYNTreeListBoxLine {
public:
    TextLine(WYNTreeListBox* tree, const std::u16string& label) : WYNTreeListBoxLine(tree), label(label) {}
    void DrawColumn(WYNTrueColorDC* dc, int column, WYNRect) override
    {
        if (column == 0)
            DrawLineText(dc, label.c_str(), nullptr, 0.0f, 1, nullptr, Indentation(), 2, 0);
    }
    WYNString LabelToEdit() const override { return WYNString(label.c_str()); }
    bool EditableLabel() const override { return editable; }
    void LabelChanged(WYNString text) override { label = std::u16string(text, size_t(text.GetLength())); }
    bool AcceptsDrop() override { return accepts; }
    // Moves the selected lines (each with its subtree) above or below this one, as a
    // program would.
    void Dropped(bool copy) override
    {
        ++drops;
        lastCopy = copy;
        WYNTreeListBox* tree = TreeList();
        const int below = tree->DropOffset();
        std::vector<WYNTreeListBoxLine*> moved;
        const std::function<void(const LineList&)> walk = [&](const LineList& lines) {
            for (int i = 0; i < lines.CountLines(); ++i) {
                if (lines.LineAt(i)->Selected())
                    moved.push_back(lines.LineAt(i));
                else
                    walk(lines.LineAt(i)->Lines());
            }
        };
        walk(*tree->Lines());
        for (WYNTreeListBoxLine* line : moved)
            tree->RemoveLine(line);
        const LineList& siblings = Parent() ? Parent()->Lines() : *tree->Lines();
        int at = siblings.IndexOf(this) + below;
        for (WYNTreeListBoxLine* line : moved)
            tree->InsertLine(Parent(), line, at++);
    }
    std::u16string label;
    bool editable = true;
    bool accepts = true;
    int drops = 0;
    bool lastCopy = false;
};

// Boxed plus and minus expanders and dotted connectors.
class BoxLook : public WYNTreeListLook {
protected:
    void DoDrawElement(WYNTrueColorDC* dc, TreeElement e, WYNRect cell, int, int) const override
    {
        const CLR line(150, 155, 180), box(90, 95, 125);
        const int cx = cell.left + cell.Width() / 2, cy = cell.top + cell.Height() / 2;
        const bool last = e >= eLastLeaf;
        const int kind = last ? e - eLastLeaf + eLeaf : e;
        for (int y = cell.top; y < (last ? cy : cell.bottom); y += 2)
            dc->DrawPixel(WYNPoint(cx, y), line);
        if (e == eVerticalLine)
            return;
        for (int x = cx; x < cell.right; x += 2)
            dc->DrawPixel(WYNPoint(x, cy), line);
        if (kind == eLeaf)
            return;
        const WYNRect r(cx - 4, cy - 4, cx + 5, cy + 5);
        dc->FillRect(&r, CLR(255, 255, 255));
        dc->DrawRect(r, box);
        dc->DrawHorizontalLine(WYNPoint(cx - 2, cy), 5, box);
        if (kind == eCollapsed)
            dc->DrawVerticalLine(WYNPoint(cx, cy - 2), 5, box);
    }
};

class TreeFixture {
public:
    // A (expanded): A1, A2 (expanded): A2a, A2b, A3; B (collapsed): B1, B2; C.
    explicit TreeFixture(apptest::TestApp* app, int shown = 10)
    {
        ih = app->GetFont(0)->height + 1;
        tree = new WYNTreeListBox(&d, 500, WYNRect(10, 10, 210, 10 + 3 + shown * ih), 0, 1,
                                  WYNListBoxCtrl::kMultipleSelection);
        d.AddControl(tree);
        tree->Columns().AddColumn(u"Name", 180);
        A = Add(nullptr, u"A");
        A1 = Add(A, u"A1");
        A2 = Add(A, u"A2");
        A2a = Add(A2, u"A2a");
        A2b = Add(A2, u"A2b");
        A3 = Add(A, u"A3");
        B = Add(nullptr, u"B");
        B1 = Add(B, u"B1");
        B2 = Add(B, u"B2");
        C = Add(nullptr, u"C");
        A->Expanded(true);
        A2->Expanded(true);
        d.UpdateWindow();
        d.Take();
    }
    TextLine* Add(WYNTreeListBoxLine* parent, const char16_t* label)
    {
        auto* line = new TextLine(tree, label);
        tree->InsertLine(parent, line);
        return line;
    }
    // Every line in tree order, expanded or not.
    std::vector<TextLine*> All() const { return {A, A1, A2, A2a, A2b, A3, B, B1, B2, C}; }
    // '.' normal, 's' selected, 'p' partially selected, for All().
    std::string States() const
    {
        std::string s;
        for (const TextLine* l : All())
            s += l->Selected() ? 's' : l->PartiallySelected() ? 'p' : '.';
        return s;
    }
    // The labels of the displayed lines, space-separated.
    std::string Shown() const
    {
        std::string s;
        for (int i = 0; i < tree->GetCount(); ++i) {
            for (char16_t c : static_cast<const TextLine*>(tree->GetItem(i))->label)
                s += char(c);
            s += ' ';
        }
        return s;
    }
    // The centre of displayed line i in dialog coordinates, on its label.
    WYNPoint Centre(int i) const
    {
        const WYNRect list = tree->GetListRect();
        return WYNPoint(list.left + 120, list.top + i * ih + ih / 2 - tree->Offset().y);
    }
    // A point dx pixels into the expander cell of displayed line i.
    WYNPoint Expander(int i, int dx = 8) const
    {
        const auto* line = tree->GetItem(i);
        const int left = line->Indentation() - tree->Look()->ExpanderWidth(line->Depth());
        return WYNPoint(tree->GetControlRect().left + 2 + left + dx, Centre(i).y);
    }
    void Click(const WYNPoint& p, UInt32 modifiers = 0) { d.Click(p.x, p.y, modifiers); }
    int Notes(int code) { return d.TakeCount(code); }

    ctltest::RecordingDialog d;
    WYNTreeListBox* tree = nullptr;
    int ih = 0;
    TextLine *A, *A1, *A2, *A2a, *A2b, *A3, *B, *B1, *B2, *C;
};

class TreeTest : public dlgtest::DialogTest {};

}  // namespace treetest
