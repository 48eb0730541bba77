// What a line needs to know of the list that holds it: its parent line (null at the top
// level) and whether it is the last of its list, which decides the connector it draws.
#pragma once

template <class Line>
class WYNLineListElement {
public:
    virtual ~WYNLineListElement() = default;
    virtual void SetParent(Line* parent) { m_pParent = parent; }
    virtual void Last(bool last) { m_bLast = last ? 1 : 0; }
    Line* Parent() { return m_pParent; }
    const Line* Parent() const { return m_pParent; }
    bool Last() const { return m_bLast != 0; }

protected:
    Line* m_pParent = nullptr;
    int m_bLast = 0;
};
