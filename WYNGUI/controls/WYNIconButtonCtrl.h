// A push button that shows a picture, drawn from the parts of its state pictures. It can
// stand alone, sit on a background part picture, or be one member of a joined strip of
// buttons whose framed pictures follow its group position: bits 0x3C0000 of the flag
// word, k = 1..4 first, inside, last and alone in a row, 5..8 the same in a column.
#pragma once

#include "WYNButtonCtrl.h"

class WYNIconButtonCtrl : public WYNButtonCtrl {
public:
    static constexpr int kGroupMask = 0x3C0000;
    static constexpr int kGroupShift = 18;

    // A part of a picture and how it is copied.
    struct SPart {
        int part;
        int copyType;
        float opacity;
        bool operator==(const SPart& o) const
        {
            return part == o.part && copyType == o.copyType && opacity == o.opacity;
        }
    };

    WYNIconButtonCtrl(WYNDialog* dialog, int id, const WYNRect& rect, int picture, int fontId, bool toggle,
                      int partPicture, int forcedIconPart);
    WYNIconButtonCtrl(WYNDialog* dialog, const ControlRecord& record);
    // The caller sets the picture.
    explicit WYNIconButtonCtrl(WYNControl* templateControl);

    virtual void PaintIcon(WYNTrueColorDC* dc, EButtonState state, const WYNRect& icon);
    // True when the button ends its group (last or alone).
    virtual bool FindeGroupe() const;
    // A part picture of -2 keeps the current one.
    virtual void ChangePicture(int picture, int partPicture);
    virtual void SetPartPicID(int id) { m_nPartPicture = id; }
    virtual void SetPart(int positionBits, int partPicture);
    virtual void SetNeedsErase(bool erase) { m_bNeedsErase = erase; }
    void PaintButtonState(WYNTrueColorDC* dc, EButtonState state) override;
    void FlipControl() override;
    uint32_t WriteControl(ControlRecord& record) const override;

    // The group position k, 0 for a free-standing button (and for the unused 9..15).
    int GetGroupPosition() const;
    int GetPicture() const { return m_nPicture; }
    int GetPartPicture() const { return m_nPartPicture; }
    // Where the background and the icon go (the icon rectangle's top left only), and the
    // state picture drawn into the background: -1 without a part picture.
    int Layout(WYNRect* background, WYNRect* icon) const;
    // The part of a state picture of n parts for the state, and of the icon.
    SPart StatePart(EButtonState state, int n) const;
    SPart IconPart(EButtonState state) const;

protected:
    void MeasureIcon();

    int m_nPicture = -1;
    int m_nIconParts = -1;
    int m_nPartPicture = -1;
    int m_bNeedsErase = 0;
    int m_nForcedIconPart = -1;
};
