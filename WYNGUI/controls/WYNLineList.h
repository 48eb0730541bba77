// An owning list of tree lines, the children of its owner line (null for a tree's top
// level).
//
// Adding and removing go through InsertLine and RemoveLine only, which keep what the tree
// relies on: every line of the list has the owner as its parent, the last line alone has
// its last flag set, and the owner's selected or partial state follows its children.
// The tree's displayed lines are not touched here: WYNTreeListBox::InsertLine and
// RemoveLine wrap these and rebuild them.
#pragma once

#include <algorithm>
#include <vector>

template <class Line>
class WYNLineList {
public:
    WYNLineList() = default;
    explicit WYNLineList(Line* owner) : m_pOwner(owner) {}
    ~WYNLineList() { Clear(); }
    WYNLineList(const WYNLineList&) = delete;
    WYNLineList& operator=(const WYNLineList&) = delete;

    int CountLines() const { return int(m_aLines.size()); }
    // Not checked: callers keep the index in range.
    Line* LineAt(int index) const { return m_aLines[size_t(index)]; }
    Line* Owner() const { return m_pOwner; }
    int IndexOf(const Line* line) const
    {
        const auto it = std::find(m_aLines.begin(), m_aLines.end(), line);
        return it == m_aLines.end() ? -1 : int(it - m_aLines.begin());
    }

    // Deletes every line (each deletes its own children), first to last.
    void Clear()
    {
        for (Line* line : m_aLines)
            delete line;
        while (!m_aLines.empty())
            m_aLines.pop_back();
    }

    // Takes the line at the index (past the end or negative: at the end).
    void InsertLine(int index, Line* line)
    {
        if (index < 0 || index > CountLines())
            index = CountLines();
        m_aLines.insert(m_aLines.begin() + index, line);
        MarkLast();
        line->SetParent(m_pOwner);
    }

    // Gives the line at the index back to the caller, who then owns it; null when the index
    // is out of range.
    Line* RemoveLine(int index)
    {
        if (index < 0 || index >= CountLines())
            return nullptr;
        Line* line = m_aLines[size_t(index)];
        m_aLines.erase(m_aLines.begin() + index);
        MarkLast();
        line->Last(false);
        line->SetParent(nullptr);
        // A parent left without children keeps the state it had.
        if (m_pOwner && !m_aLines.empty())
            m_pOwner->UpdateSelection(false);
        return line;
    }

private:
    void MarkLast()
    {
        for (size_t i = 0; i < m_aLines.size(); ++i)
            m_aLines[i]->Last(i + 1 == m_aLines.size());
    }

    std::vector<Line*> m_aLines;
    Line* m_pOwner = nullptr;
};
