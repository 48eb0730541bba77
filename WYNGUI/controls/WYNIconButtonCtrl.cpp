/*
 * Paints an icon button in up to three layers. First, for a grouped button, a frame piece chosen
 * by group position. Then a state picture whose part and copy type follow the button state. Last,
 * the icon's part, possibly forced and faded. Layout picks the rectangles and the state picture,
 * and MeasureIcon counts the icon parts once. StatePart and IconPart map state, enabled, toggle
 * and hover onto parts. Flipping turns a row button into the matching column button and back.
 */
#include "WYNIconButtonCtrl.h"

#include "ControlRecord.h"
#include "WYNDialog.h"
#include "WYNPicture.h"
#include "WYNTrueColorDC.h"

namespace {

// Per group position 1..8: background offset, then icon offset, from the left and top.
const int kOffsets[8][4] = {
    {4, 2, 7, 3}, {0, 2, 1, 3}, {0, 2, 1, 3}, {4, 2, 7, 3},
    {2, 4, 4, 7}, {2, 0, 4, 1}, {2, 0, 4, 1}, {2, 4, 4, 7},
};

}  // namespace

WYNIconButtonCtrl::WYNIconButtonCtrl(WYNDialog* dialog, int id, const WYNRect& rect, int picture, int fontId,
                                     bool toggle, int partPicture, int forcedIconPart)
    : WYNButtonCtrl(dialog, id, rect, fontId, 2, toggle), m_nPicture(picture), m_nPartPicture(partPicture),
      m_nForcedIconPart(forcedIconPart)
{
}

WYNIconButtonCtrl::WYNIconButtonCtrl(WYNDialog* dialog, const ControlRecord& record)
    : WYNButtonCtrl(dialog, record), m_nPicture(record.extra.Int("picture")),
      m_nPartPicture(record.extra.Int("partpicture")), m_nForcedIconPart(record.extra.Int("iconpart"))
{
    // A grouped button takes its part picture from its position, 97 + k, not from the record.
    if (const int k = GetGroupPosition())
        m_nPartPicture = 97 + k;
}

WYNIconButtonCtrl::WYNIconButtonCtrl(WYNControl* templateControl) : WYNButtonCtrl(templateControl) {}

int WYNIconButtonCtrl::GetGroupPosition() const
{
    const int k = (m_nFlags & kGroupMask) >> kGroupShift;
    // Values 9 to 15 count as free-standing.
    return k <= 8 ? k : 0;
}

// Holds for last and alone, in a row (3, 4) or a column (7, 8).
bool WYNIconButtonCtrl::FindeGroupe() const
{
    const int k = GetGroupPosition();
    return k == 3 || k == 4 || k == 7 || k == 8;
}

void WYNIconButtonCtrl::ChangePicture(int picture, int partPicture)
{
    m_nPicture = picture;
    if (partPicture != -2)
        m_nPartPicture = partPicture;
    MarkForRedraw();
}

void WYNIconButtonCtrl::SetPart(int positionBits, int partPicture)
{
    // Only the group bits change; the other flag bits stay.
    m_nFlags = (m_nFlags & ~kGroupMask) | (positionBits & kGroupMask);
    ChangePicture(m_nPicture, partPicture);
}

void WYNIconButtonCtrl::FlipControl()
{
    const int k = GetGroupPosition();
    // Row positions 1..4 map to column positions 5..8 and back, with the part picture moved by the
    // same 4. For example k = 2 with part 99 becomes k = 6 with part 103, which is 97 + 6.
    if (k >= 1 && k <= 4)
        SetPart((k + 4) << kGroupShift, m_nPartPicture + 4);
    else if (k >= 5)
        SetPart((k - 4) << kGroupShift, m_nPartPicture - 4);
    // Transposes the rectangle: x and y swap, and so do width and height.
    SetControlPos(m_rect.top, m_rect.left, m_rect.Height(), m_rect.Width(), 0);
}

uint32_t WYNIconButtonCtrl::WriteControl(ControlRecord& record) const
{
    WYNControl::WriteControl(record);
    record.kind = 10;
    record.extra = ControlFields::For(record.Spec()->fields);
    record.extra.Find("picture")->word = uint32_t(m_nPicture);
    // Grouped buttons write -1, since loading derives their part picture from the position.
    const bool ownPart = GetGroupPosition() == 0 && m_nPartPicture != 0;
    record.extra.Find("partpicture")->word = uint32_t(ownPart ? m_nPartPicture : -1);
    record.extra.Find("iconpart")->word = uint32_t(m_nForcedIconPart);
    return record.kind;
}

int WYNIconButtonCtrl::Layout(WYNRect* background, WYNRect* icon) const
{
    *background = *icon = m_rect;
    // Both rectangles start as the control's; -1 means nothing is drawn behind the icon.
    if (m_nPartPicture == -1)
        return -1;
    const int k = GetGroupPosition();
    if (k == 0)
        return m_nPartPicture;
    // Example: k = 5 uses {2, 4, 4, 7}, moving the background by 2 and 4 and the icon by 4 and 7,
    // and returns state picture 94.
    const int* o = kOffsets[k - 1];
    background->left += o[0];
    background->top += o[1];
    icon->left += o[2];
    icon->top += o[3];
    return 89 + k;
}

WYNIconButtonCtrl::SPart WYNIconButtonCtrl::StatePart(EButtonState state, int n) const
{
    const int normal = WYNTrueColorDC::kNormal, highlight = WYNTrueColorDC::kHighlight,
              disabled = WYNTrueColorDC::kDisabled;
    // Disabled buttons use part 4 when the state picture has more than 4 parts. A toggled state
    // with 4 parts uses part 3. Otherwise part 0 is used, and any part but 4 is copied disabled.
    if (!IsEnabled()) {
        if (n > 4)
            return {4, normal, 1.0f};
        if (state == eToggled && n > 3)
            return {3, disabled, 1.0f};
        return {0, disabled, 1.0f};
    }
    const bool over = m_bHovering != 0;
    switch (state) {
    case eNormal: return {0, normal, 1.0f};
    case eOver: return n > 1 ? SPart{1, normal, 1.0f} : SPart{0, highlight, 1.0f};
    case ePressed: return {n > 2 ? 2 : 0, normal, 1.0f};
    case eToggled:
    default:
        // The toggled state without a toggle held down shows part 3, or part 0 highlighted.
        if (!(m_bToggle && m_bToggleDown))
            return n > 3 ? SPart{3, normal, 1.0f} : SPart{0, highlight, 1.0f};
        // A held-down toggle whose icon has at most one part uses the state picture's part 3 to
        // show it is down.
        if (m_nIconParts <= 1 && n > 3)
            return {3, over ? highlight : normal, 1.0f};
        // Otherwise uses part 1 while hovering when it exists, highlighted while hovering.
        return {over && n > 1 ? 1 : 0, over ? highlight : normal, 1.0f};
    }
}

WYNIconButtonCtrl::SPart WYNIconButtonCtrl::IconPart(EButtonState state) const
{
    const int n = m_nIconParts;
    const int normal = WYNTrueColorDC::kNormal, highlight = WYNTrueColorDC::kHighlight,
              disabled = WYNTrueColorDC::kDisabled;
    if (!IsEnabled()) {
        if (n > 4 && m_nPartPicture == -1)
            return {4, normal, 1.0f};
        // Down toggles pick 3, 1 or 0 by how many parts exist; icons on a part picture fade to
        // 0.4.
        const int part = m_bToggleDown ? (n > 3 ? 3 : n > 1 ? 1 : 0) : 0;
        return {part, disabled, m_nPartPicture != -1 ? 0.4f : 1.0f};
    }
    // A forced part replaces every part chosen while enabled.
    auto x = [&](int part) { return m_nForcedIconPart != -1 ? m_nForcedIconPart : part; };
    // Any group bits, also those a bar button sets while it paints its icon.
    if (m_nFlags & kGroupMask) {
        // Grouped icons use only parts 0 and 1. They fade to 0.8 unless over, pressed, or held
        // down while hovering.
        const int part = n > 1 && (m_bToggleDown || state == eToggled) ? x(1) : x(0);
        const bool full = state == eOver || state == ePressed || (m_bToggleDown && m_bHovering);
        return {part, normal, full ? 1.0f : 0.8f};
    }
    switch (state) {
    case eNormal: return {x(0), normal, 1.0f};
    case eOver: return n > 1 ? SPart{x(1), normal, 1.0f} : SPart{x(0), highlight, 1.0f};
    case ePressed: return {n > 2 ? x(2) : x(0), normal, 1.0f};
    case eToggled:
    default: return {n > 3 ? x(3) : x(0), normal, 1.0f};
    }
}

void WYNIconButtonCtrl::MeasureIcon()
{
    // -1 marks an icon not yet measured, so pictures are read once; a later change of picture
    // keeps the old count.
    if (m_nIconParts != -1)
        return;
    const WYNPicture icon(unsigned(m_nPicture), 0);
    m_nIconParts = icon.firstWord;
    // Erasing is needed when either picture has one of its two low flag bits set.
    bool erase = (icon.flags & 3) != 0;
    if (m_nPartPicture != -1) {
        const WYNPicture part(unsigned(m_nPartPicture), 0);
        erase = erase || (part.flags & 3) != 0;
    }
    m_bNeedsErase = erase;
}

void WYNIconButtonCtrl::PaintButtonState(WYNTrueColorDC* dc, EButtonState state)
{
    MeasureIcon();
    if (m_bNeedsErase && m_pDialog)
        m_pDialog->EraseBackground(dc, &m_rect);
    WYNRect background, icon;
    const int statePicture = Layout(&background, &icon);
    if (statePicture != -1) {
        // Grouped buttons get the frame piece for their position beneath the state picture.
        if (const int k = GetGroupPosition()) {
            const WYNPicture part(unsigned(97 + k), 0);
            dc->CopyPicture(&part, &background);
        }
        // The count of parts of the state picture feeds StatePart.
        const int n = WYNPicture(unsigned(statePicture), 0).firstWord;
        const SPart s = StatePart(state, n);
        const WYNPicture look(unsigned(statePicture), unsigned(s.part));
        dc->CopyPicture(&look, &background, s.copyType);
    }
    PaintIcon(dc, state, icon);
}

void WYNIconButtonCtrl::PaintIcon(WYNTrueColorDC* dc, EButtonState state, const WYNRect& at)
{
    const SPart s = IconPart(state);
    const WYNPicture icon(unsigned(m_nPicture), unsigned(s.part));
    // Only the top left of the given rectangle is used; the size is the icon's own.
    const WYNRect r(at.left, at.top, at.left + icon.width, at.top + icon.height);
    dc->CopyPictureAlpha(&icon, &r, s.opacity, s.copyType);
}
