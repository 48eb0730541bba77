// The drag-and-drop part of a control: the formats it takes, the dialog window it makes a
// drop target, and whether a press becomes a drag. The control starts the drag with its
// data and takes the data of a drop.
#pragma once

#include "WYNPoint.h"
#include "WYNTypes.h"

#include <cstdint>

class WYNClipboardFormat;
class WYNControl;

struct FORMATETC {
    uint32_t cfFormat = 0;
    void* ptd = nullptr;
    uint32_t dwAspect = 1;
    int32_t lindex = -1;
    uint32_t tymed = 1;
};

class WYNDragDropHelper {
public:
    // The format, and a further format code the control takes too (-1: none).
    struct AcceptableFormat {
        FORMATETC format;
        int32_t second = -1;

        bool Names(UINT flavour) const
        {
            return flavour == format.cfFormat || (second != -1 && flavour == uint32_t(second));
        }
    };

    explicit WYNDragDropHelper(const WYNClipboardFormat& format);
    virtual ~WYNDragDropHelper() = default;

    virtual void StartDragging() = 0;
    // Non-zero accepts the drag over the control.
    virtual int OnDragEnter(const WYNPoint&, UINT) { return 1; }
    virtual int OnDragOver(const WYNPoint&, UINT) { return 1; }
    virtual void OnDragLeave(const WYNPoint&, UINT) {}
    virtual void OnDrop(const WYNPoint&, UINT) {}
    // Takes the dropped data; non-zero when it was taken.
    virtual int GetFromDragSource(void* data, int flavour) = 0;

    // Serves the control and lets its dialog's window take drops.
    void RegisterDragDrop(WYNControl* control);
    // After a press at the point (client coordinates of the control's dialog): whether the
    // press became a drag, which then was started.
    bool InitiateDrag(const WYNPoint& point);
    const AcceptableFormat& GetAcceptableFormat() const { return m_acceptable; }
    void SetAcceptableFormat(const AcceptableFormat& format) { m_acceptable = format; }
    WYNControl* GetControl() const { return m_pControl; }

private:
    AcceptableFormat m_acceptable;
    WYNControl* m_pControl = nullptr;
};
