#include "WYNLabelCtrl.h"

#include "ControlRecord.h"
#include "WYNDialog.h"
#include "WYNFont.h"
#include "WYNTrueColorDC.h"

#include <algorithm>
#include <cstring>

namespace {

// An opacity runs from 0 to 1; a damaged record's value (NaN, infinite, huge) would scale
// each pixel of the text past what an int holds.
float ValidOpacity(float opacity)
{
    return opacity >= 0.0f ? std::min(opacity, 1.0f) : 0.0f;
}

// Whether the whole of text fits on one line: GetMaxWordOffset answers 0 both for that and
// for a first unit wider than the line, so the two are told apart here.
bool FitsWhole(const WYNFont& font, int width, const WCHAR* text)
{
    int w = 0;
    for (const WCHAR* p = text; *p; ++p) {
        w += *p == u'\t' ? font.TabAdvance(w) : font.GetCharWidth(*p);
        if (w > width)
            return false;
    }
    return true;
}

}  // namespace

WYNLabelCtrl::WYNLabelCtrl(WYNDialog* dialog, const ControlRecord& record) : WYNControl(dialog, record)
{
    m_fOpacity = ValidOpacity(record.extra.Float("opacity"));
    m_clr = CLR(uint8_t(record.extra.Unsigned("red")), uint8_t(record.extra.Unsigned("green")),
                uint8_t(record.extra.Unsigned("blue")));
}

WYNLabelCtrl::WYNLabelCtrl(WYNControl* templateControl) : WYNControl(templateControl) {}

void WYNLabelCtrl::SetText(const WCHAR* text)
{
    WYNControl::SetText(text);
    MarkForRedraw();
}

void WYNLabelCtrl::FlipControl() { WYNControl::SetControlPos(m_rect.top, m_rect.left, m_rect.Width(), m_rect.Height(), 0); }

std::vector<std::u16string> WYNLabelCtrl::WrapLines(const WYNFont& font, int width, const WCHAR* text)
{
    std::vector<std::u16string> lines;
    const WCHAR* p = text ? text : u"";
    while (*p) {
        int n = font.GetMaxWordOffset(width, p, 0);
        const bool whole = n == 0 && FitsWhole(font, width, p);
        if (whole)
            n = int(std::char_traits<char16_t>::length(p));
        else if (n == 0)
            n = 1;  // nothing fits: the unit goes alone and the surface clips it
        // A line ended by a line feed keeps it: the font draws it as it draws the text of
        // a label too short to wrap.
        std::u16string line(p, size_t(n));
        if (line.size() >= size_t(kLineUnits))
            line.resize(size_t(kLineUnits - 1));
        lines.push_back(line);
        p += n;
        if (whole)
            break;
        while (*p == u' ' || *p == u'\t')
            ++p;
    }
    return lines;
}

void WYNLabelCtrl::PaintControl(WYNTrueColorDC* dc)
{
    WYNControl::PaintControl(dc);
    if (!m_pDialog || IsOutsideDialog(dc))
        return;
    m_pDialog->EraseBackground(dc, &m_rect);
    if (!m_pFont)
        return;
    const float opacity = m_bEnabled ? m_fOpacity : (m_fOpacity == 0.0f ? 0.4f : m_fOpacity * 0.4f);
    const int h = m_pFont->height;
    if (m_rect.Height() < 2 * h) {
        dc->TextOut(m_pFont, &m_rect, m_sText, m_nStyle, m_clr, opacity);
        return;
    }
    WYNRect line(m_rect.left, m_rect.top, m_rect.right, m_rect.top + h);
    for (const std::u16string& text : WrapLines(*m_pFont, m_rect.Width(), m_sText)) {
        if (line.bottom >= m_rect.bottom)
            break;
        dc->TextOut(m_pFont, &line, text.c_str(), m_nStyle, m_clr, opacity);
        line.Offset(0, h);
    }
}

uint32_t WYNLabelCtrl::WriteControl(ControlRecord& record) const
{
    WYNControl::WriteControl(record);
    record.kind = 2;
    record.extra = ControlFields::For(record.Spec()->fields);
    std::memcpy(&record.extra.Find("opacity")->word, &m_fOpacity, sizeof m_fOpacity);
    record.extra.Find("red")->word = m_clr.r;
    record.extra.Find("green")->word = m_clr.g;
    record.extra.Find("blue")->word = m_clr.b;
    return record.kind;
}
